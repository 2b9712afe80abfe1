// qvrn LINE: the table client, started by the hall with its launch line.
#include <cstdlib>

#include "app/screen_app.h"
#include "link/launch_line.h"

int main(int argc, char** argv) {
    // SIGTERM and SIGINT end the client as any program; the media library
    // would turn them into a quit event for a window loop.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    std::string line = LaunchLineFromArguments(argc, argv);
    HideSecretArguments(argc, argv);
    ScreenApp app;
    // Tests read the window's content from this file.
    if (const char* shot = std::getenv("QVRN_SCREENSHOT")) {
        app.screenshotPath = shot;
    }
    bool started = app.Start(line);
    WipeText(line);
    if (started) {
        app.Run();
    }
    return app.ExitCode();
}
