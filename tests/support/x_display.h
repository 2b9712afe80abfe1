// An X display for tests that need one.
#pragma once

#include <string>

// Makes DISPLAY name a server: the one already named, else an Xvfb of this
// process's own (gone when the process ends). False with the reason when none
// can be had.
bool EnsureXDisplay(std::string& why);

// An Xvfb of this process's own (1280 x 1024) in DISPLAY, whatever DISPLAY
// named before, so a test can start a window manager without touching the
// desktop it runs on. Once per process.
bool StartOwnXServer(std::string& why);

// Starts openbox on DISPLAY (ending with the process) and waits until it
// manages the screen. False with the reason when it cannot.
bool StartOpenbox(std::string& why);

// Runs xdotool with the arguments on DISPLAY and waits for it; false when it
// is missing or fails.
bool RunXdotool(const std::string& arguments);
