/*
 * Looks up an SDL window's X11 window id through SDL's window-manager info, returning 0 for
 * anything else.
 */
#include "tests/app/x_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

unsigned long XWindowOf(void* sdlWindow) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version in info.version before it will fill the
    // rest.
    SDL_VERSION(&info.version);
    if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.window;
}
