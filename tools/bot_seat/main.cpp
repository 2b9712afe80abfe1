// bot-seat [--seed S] [--stack-from K] [--folder DIR] [--wells FILE] LINE:
// a bot at the table, started by the hall as the client is, with the
// client's launch line. It needs no display: the media library runs on its
// dummy drivers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "link/launch_line.h"
#include "tools/bot_seat/bot_seat.h"

namespace {

// Returns 2 for any error on the command line. A wells file that fails to open returns 1 instead.
int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "bot-seat: %s\n"
                 "usage: bot-seat [--seed S] [--stack-from K] [--folder DIR] [--wells FILE] LINE\n",
                 why.c_str());
    return 2;
}

// Accepts only a complete decimal number from 0 to max. Empty or partly numeric text such as
// "12x", a value out of range, and a leading '-' are rejected; without that last check, strtoul
// would accept "-1" as a very large value.
bool ParseNumber(const char* text, unsigned long max, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v > max || text[0] == '-')
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The third argument of 0 keeps an existing SDL_NO_SIGNAL_HANDLERS setting. The video and
    // audio drivers are always forced to dummy.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    BotSeatOptions options;
    std::optional<ProgramFolder> folder;
    int i = 1;
    // Options are read while arguments start with "--". Every option takes a value, so an option
    // in the last place is a usage error.
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage("missing value after " + arg);
        const char* value = argv[++i];
        unsigned long n = 0;
        if (arg == "--seed") {
            if (!ParseNumber(value, 0xFFFFFFFFul, n))
                return Usage("--seed wants a number from 0 to 4294967295");
            options.seed = static_cast<std::uint32_t>(n);
        } else if (arg == "--stack-from") {
            if (!ParseNumber(value, 1000000, n))
                return Usage("--stack-from wants a number from 0 to 1000000");
            options.stackFrom = static_cast<int>(n);
        } else if (arg == "--folder") {
            std::error_code ec;
            if (!std::filesystem::is_directory(value, ec))
                return Usage(std::string("--folder: no folder ") + value);
            folder = ProgramFolder{std::filesystem::absolute(value).string()};
        } else if (arg == "--wells") {
            options.wellsPath = value;
        } else {
            return Usage("unknown option " + arg);
        }
    }
    // Options alone, with no launch line, are a usage error.
    if (i >= argc)
        return Usage("no launch line");
    // The launch line is what follows the options, as the client takes it.
    std::vector<char*> lineArgs{argv[0]};
    lineArgs.insert(lineArgs.end(), argv + i, argv + argc);
    std::string line = LaunchLineFromArguments(static_cast<int>(lineArgs.size()), lineArgs.data());
    // The secret arguments are hidden only after the line has been built from them.
    HideSecretArguments(static_cast<int>(lineArgs.size()), lineArgs.data());

    ClientApp app(folder);
    BotSeat seat(app, options);
    // The seat is checked before start-up, so a wells file that cannot be opened stops the program
    // before it joins the table.
    if (!seat.Ready()) {
        std::fprintf(stderr, "bot-seat: %s\n", seat.Error().c_str());
        return 1;
    }
    bool started = app.Start(line);
    // The line is wiped whether or not Start succeeded, and the loop runs only after a successful
    // start.
    WipeText(line);
    if (started)
        app.Run();
    // The exit code comes from the app, including when Start failed.
    return app.ExitCode();
}
