// An X display for tests that need one.
#pragma once

#include <string>

// Makes DISPLAY name a server: the one already named, else an Xvfb of this
// process's own (gone when the process ends). False with the reason when none
// can be had.
bool EnsureXDisplay(std::string& why);
