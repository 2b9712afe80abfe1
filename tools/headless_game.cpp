// headless-game: one client without a screen plays a seeded game against the
// scripted server and prints the frames it sends and its well at each deal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/harness/headless_game.h"

int main(int argc, char** argv) {
    HeadlessGameOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0') {
                std::fprintf(stderr, "headless-game: --seed needs a whole number, not '%s'\n",
                             argv[i]);
                return 2;
            }
            options.seed = static_cast<std::uint32_t>(v);
        } else if (arg == "--small") {
            options.layout = SceneLayout::Small();
        } else {
            std::fprintf(stderr, "usage: headless-game [--seed N] [--small]\n");
            return 2;
        }
    }
    options.print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    const HeadlessGameResult r = RunHeadlessGame(options);
    return r.toppedOut && r.reset ? 0 : 1;
}
