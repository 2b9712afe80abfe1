// An X display for tests that need one.
#pragma once

#include <functional>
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

// Whether a window manager has announced itself on DISPLAY's root window.
bool WindowManagerRunning();

// Runs xdotool with the arguments on DISPLAY and waits for it; false when it
// is missing or fails.
bool RunXdotool(const std::string& arguments);

// Runs a test's body in a child process and fails when it fails. The media
// library waits without limit for a window manager to map a new window; when
// the body has not ended after `seconds`, it is killed and the test skipped
// instead of hanging.
void RunInChildWithin(int seconds, const std::function<void()>& body);

// What the server and the window manager say of a top-level X window.
struct XWindowState {
    bool viewable = false; // mapped, and its parents too
    long wmState = 0;      // WM_STATE: 0 none (withdrawn), 1 normal, 3 iconic
};
XWindowState QueryXWindow(unsigned long window);
