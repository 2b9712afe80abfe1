/*
 * Reads the first display's desktop size, starting SDL video only when it is not already running
 * and stopping it again afterwards.
 */
#include "platform/display.h"

#include <SDL.h>

DisplaySize DesktopDisplaySize() {
    DisplaySize size;
    bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return size;
    }
    SDL_DisplayMode mode;
    // A failed query or a zero size keeps the 1024 x 768 default.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        size.width = mode.w;
        size.height = mode.h;
    }
    if (!started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return size;
}
