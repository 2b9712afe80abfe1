// SDL events into the form toolkit: the virtual-key table and the event feed.
#pragma once

#include <functional>

#include "platform/ui/ui.h"

// The Windows virtual-key code of an SDL scancode number; 0 for a key without one.
int VirtualKeyFromSdlScancode(int sdlScancode);
// The SDL scancode number of a virtual key (the first in the table); 0 for none.
int SdlScancodeFromVirtualKey(int virtualKey);

// Routes every pending SDL event to ui; onQuit runs for a quit request.
// Needs SDL's event subsystem (InitSdlEvents).
void FeedSdlEvents(Ui& ui, const std::function<void()>& onQuit = {});

// Starts SDL's event subsystem once; false when SDL cannot start it.
bool InitSdlEvents();
