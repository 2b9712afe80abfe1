// The X window under an SDL window, kept apart from the tests: Xlib's macros
// (None, Status, Font) clash with the project's and GoogleTest's names.
#pragma once

// 0 when the window is not an X11 one.
unsigned long XWindowOf(void* sdlWindow);
