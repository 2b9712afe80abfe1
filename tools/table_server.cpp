// table-server: one table of the game server on 127.0.0.1, for trying the
// client and for the end-to-end tests.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tools/table_server/tcp_listener.h"

namespace {

// Written only by OnSignal and read by the main loop between slices. A volatile sig_atomic_t is
// the object type a signal handler may portably write.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

// Returns 2, the same exit code given for a bad --orders or a non-numeric value.
int Usage() {
    std::fprintf(stderr,
                 "usage: table-server [--port N] [--seed S] [--stake N] [--games N] [--log FILE]\n"
                 "                    [--level N] [--login-reply N] [--orders last|each|air]\n"
                 "                    [--reconnect-reply N] [--withhold-attack SECONDS]\n"
                 "  --port 0 (the default) picks a free port; the port is printed on stdout.\n"
                 "  --games N ends the server after N results (0: never).\n"
                 "  --reconnect-reply N answers a lost seat's reconnection with N (1 takes\n"
                 "    the game over, 0 refuses); --withhold-attack S sends no keep-alive\n"
                 "    answer for S seconds after each game start.\n");
    return 2;
}

// Rejects empty text and a leading minus, which strtoul would otherwise wrap to a huge value. It
// also rejects trailing characters such as "12x", overflow reported through errno, and anything
// above max.
bool Number(const char* text, unsigned long max, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoul(text, &end, 10);
    return *text != '\0' && *text != '-' && *end == '\0' && errno == 0 && out <= max;
}

} // namespace

int main(int argc, char** argv) {
    TableOptions options;
    unsigned long port = 0;
    unsigned long games = 0;
    std::string logPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a flag given last with nothing after it ends in the usage
        // text.
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        unsigned long n = 0;
        if (arg == "--log") {
            logPath = value;
        } else if (arg == "--orders") {
            const auto rule = ParseOrderRule(value);
            if (!rule) {
                std::fprintf(stderr, "table-server: --orders is last, each or air, not \"%s\"\n",
                             value);
                return 2;
            }
            options.orders = *rule;
        } else if (!Number(value, 0xFFFFFFFFul, n)) {
            std::fprintf(stderr, "table-server: %s needs a whole number, not \"%s\"\n", arg.c_str(),
                         value);
            return 2;
        } else if (arg == "--port" && n <= 65535) {
            port = n;
        } else if (arg == "--seed") {
            options.seed = static_cast<std::uint32_t>(n);
        } else if (arg == "--stake") {
            options.stake = static_cast<std::uint32_t>(n);
        } else if (arg == "--games") {
            games = n;
        } else if (arg == "--level" && n <= 255) {
            options.level = static_cast<std::uint8_t>(n);
        } else if (arg == "--login-reply" && n <= 255) {
            options.loginReply = static_cast<std::uint8_t>(n);
        } else if (arg == "--reconnect-reply" && n <= 255) {
            options.reconnectReply = static_cast<std::uint8_t>(n);
        } else if (arg == "--withhold-attack" && n <= 86400) {
            // n is at most 86400, so n * 1000 is at most 86,400,000 and fits in 32 bits.
            options.withholdAttackMs = static_cast<std::uint32_t>(n * 1000);
        } else {
            return Usage();
        }
    }
    // options.log stays unset unless the file opens, and the file is closed only after the loop
    // ends.
    std::FILE* log = nullptr;
    if (!logPath.empty()) {
        log = std::fopen(logPath.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "table-server: cannot write %s: %s\n", logPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
        options.log = log;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // With SIGPIPE ignored, a write to a client that has gone returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    RealClock clock;
    EventLoop loop(clock);
    TableServer server(loop, options);
    TcpTableListener listener(loop, server, static_cast<std::uint16_t>(port));
    if (!listener.Listening()) {
        std::fprintf(stderr, "table-server: cannot listen on 127.0.0.1:%lu: %s\n", port,
                     listener.Error().c_str());
        return 1;
    }
    // The port is the only line on stdout and is flushed at once, because a pipe is fully
    // buffered. A parent that passed --port 0 can then read the chosen port before any game
    // starts.
    std::printf("%u\n", listener.Port());
    std::fflush(stdout);

    bool finishing = false;
    std::uint32_t finishAt = 0;
    // The first time the result count reaches games, the end is set 3000 ms ahead. The finishing
    // flag keeps later results from pushing that end back, and games 0 never schedules an end.
    server.onResult = [&](int results) {
        if (games != 0 && static_cast<unsigned long>(results) >= games && !finishing) {
            finishing = true;
            finishAt = loop.Now() + 3000; // let the clients read the result
        }
    };
    // Comparing the signed difference keeps the deadline right across wraparound of the 32-bit
    // millisecond clock. For example, finishAt 2 and Now 0xFFFFFFFF give -3, so the loop keeps
    // running. The stop flag is checked after each RunFor(100).
    while (!stopRequested && !(finishing && static_cast<std::int32_t>(loop.Now() - finishAt) >= 0))
        loop.RunFor(100);
    if (log)
        std::fclose(log);
    return 0;
}
