// hall --bus DIR [--arg OPTION]... --launch PROGRAM LINE: the hall's window on
// a bus, a client started with the options (a bot seat's) and the launch
// line, orders read from stdin.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tools/hall/hall.h"

namespace {

// Writes the usage text to stderr and returns 2, which main returns as its exit code for any bad
// argument.
int Usage() {
    std::fprintf(stderr, "usage: hall [--bus DIR] [--arg OPTION]... [--launch PROGRAM LINE]\n"
                         "orders on stdin: 22, 771, 1024, 1125, mute, quit\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string bus, program, line;
    std::vector<std::string> options;
    bool launch = false;
    // A flag takes the arguments right after it; an unknown argument or a flag short of its values
    // ends the run with usage. A repeated --bus or --launch keeps the last one, while each --arg
    // is added in order.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bus") == 0 && i + 1 < argc) {
            bus = argv[++i];
        } else if (std::strcmp(argv[i], "--arg") == 0 && i + 1 < argc) {
            options.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--launch") == 0 && i + 2 < argc) {
            program = argv[++i];
            line = argv[++i];
            launch = true;
        } else {
            return Usage();
        }
    }
    std::string error;
    // Without --bus the folder comes from BusDir, and an empty result means it failed with its
    // reason in error.
    if (bus.empty()) {
        bus = BusDir(error);
        if (bus.empty()) {
            std::fprintf(stderr, "hall: %s\n", error.c_str());
            return 1;
        }
    }
    RealClock clock;
    EventLoop loop(clock);
    Hall hall(loop, bus, stdout);
    if (!hall.Open(error)) {
        std::fprintf(stderr, "hall: %s\n", error.c_str());
        return 1;
    }
    if (launch && !hall.Launch(program, options, line, error)) {
        std::fprintf(stderr, "hall: %s\n", error.c_str());
        return 1;
    }

    std::string pending;
    WatchId input = 0;
    // Reads at most 256 bytes at a time; pending keeps an unfinished line across reads, so an
    // order split over two reads is joined before it runs, and empty lines are skipped.
    input = loop.WatchFd(STDIN_FILENO, FdRead, [&](unsigned) {
        char buf[256];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            loop.Unwatch(input); // stdin closed: keep running until the client ends
            return;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string order = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (!order.empty() && !hall.Order(order)) {
                std::fprintf(stderr, "hall: unknown order\n");
            }
            // A quit order ends the loop with exit code 0.
            if (hall.Quit()) {
                loop.Quit(0);
            }
        }
    });
    // Every 50 ms the client is checked; once it has ended, its exit code becomes the loop's and
    // so the program's.
    TimerId watch = loop.AddTimer(50, [&] {
        if (auto code = hall.PollClient()) {
            loop.Quit(*code);
        }
    });
    // The timer runs only when a client was launched, as there is otherwise nothing to poll.
    loop.SetTimerEnabled(watch, launch);
    return loop.Run();
}
