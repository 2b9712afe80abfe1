// mirror-check: seeded games of two clients at the table server library; at
// every landing the sender's own well and the receiver's mirror well must
// agree, the mirror must replay every landing and the loss notice must
// follow the loser's last one.
//
//   mirror-check [--games N] [--first-seed S] [--latency F] [--layout large|small]
//                [--orders last|each|air]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/harness/server_mirror.h"

namespace {

// Exit code 2 separates bad arguments from failed games, which return 1.
int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "mirror-check: %s\n"
                 "usage: mirror-check [--games N] [--first-seed S] [--latency F]"
                 " [--layout large|small] [--orders last|each|air]\n",
                 why.c_str());
    return 2;
}

// Accepts only text that is entirely a base-10 integer from min to max. Text like "12x", an empty
// string or an out-of-range value leaves out unchanged and returns false.
bool ParseNumber(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long games = 1;
    long firstSeed = 1;
    long latency = 0;
    bool small = false;
    OrderRule orders = OrderRule::Last;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a final option with nothing after it is refused before
        // its name is checked.
        if (i + 1 >= argc)
            return Usage("missing value after " + arg);
        const char* value = argv[++i];
        if (arg == "--games") {
            if (!ParseNumber(value, 1, 100000, games))
                return Usage("--games wants a number from 1 to 100000");
        } else if (arg == "--first-seed") {
            if (!ParseNumber(value, 0, 0xFFFFFFFFL, firstSeed))
                return Usage("--first-seed wants a number from 0 to 4294967295");
        } else if (arg == "--latency") {
            if (!ParseNumber(value, 0, 1000, latency))
                return Usage("--latency wants a number of frames from 0 to 1000");
        } else if (arg == "--layout") {
            const std::string v = value;
            if (v != "large" && v != "small")
                return Usage("--layout is large or small");
            small = v == "small";
        } else if (arg == "--orders") {
            const auto rule = ParseOrderRule(value);
            if (!rule)
                return Usage("--orders is last, each or air");
            orders = *rule;
        } else {
            return Usage("unknown option " + arg);
        }
    }

    // Totals across all games, which decide the exit status.
    int compared = 0;
    int mismatches = 0;
    int unfinished = 0;
    int faulty = 0;
    for (long g = 0; g < games; ++g) {
        MirrorTableOptions o;
        // Seeds run in sequence and wrap at 32 bits; for example, first seed 4294967295 with 2
        // games plays 4294967295 and then 0.
        o.seed = static_cast<std::uint32_t>(firstSeed + g);
        o.latencyFrames = static_cast<int>(latency);
        o.layout = small ? SceneLayout::Small() : SceneLayout{};
        o.orders = orders;
        const MirrorGameResult r = RunServerMirrorGame(o);
        compared += r.compared;
        mismatches += static_cast<int>(r.mismatches.size());
        unfinished += r.finished ? 0 : 1;
        // A game counts once here, however many faults it has.
        faulty += r.faults.empty() ? 0 : 1;
        std::printf("game seed %u: %d landings compared (%d + %d own), %zu mismatches, "
                    "%d counter-gem orders, %d counts, %d ends, longest chain %d%s\n",
                    o.seed, r.compared, r.ownLandings[0], r.ownLandings[1], r.mismatches.size(),
                    r.counterOrders, r.incomingCounts, r.incomingEnds, r.maxChainStep,
                    r.finished ? "" : ", NOT FINISHED");
        for (const std::string& f : r.faults)
            std::printf("  %s\n", f.c_str());
        for (const MirrorMismatch& m : r.mismatches)
            std::printf("  client %d, landing %d:\n%s", m.client + 1, m.landing,
                        m.difference.c_str());
    }
    std::printf("total: %ld games, %d landings compared, %d mismatches, %d unfinished, "
                "%d with faults\n",
                games, compared, mismatches, unfinished, faulty);
    // Exits 0 only when every game finished with no mismatch and no fault.
    return mismatches == 0 && unfinished == 0 && faulty == 0 ? 0 : 1;
}
