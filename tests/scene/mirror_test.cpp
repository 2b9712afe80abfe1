// The mirror property: one client's own well at each landing equals the other
// client's mirror well after it has replayed and resolved that landing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/board_text.h"
#include "tools/harness/scripted_server.h"
#include "tools/harness/two_client.h"

namespace {

std::string Describe(const MirrorGameResult& r) {
    std::string out = std::to_string(r.compared) + " compared, " +
                      std::to_string(r.mismatches.size()) + " mismatches";
    if (!r.mismatches.empty())
        out += "; client " + std::to_string(r.mismatches[0].client + 1) + " landing " +
               std::to_string(r.mismatches[0].landing) + ":\n" + r.mismatches[0].difference;
    return out;
}

// A sequence whose gem i (0 to 199) is gem(i, random).
std::vector<std::uint8_t> Sequence(std::uint32_t seed,
                                   const std::function<std::uint8_t(int, SeededRandom&)>& gem) {
    SeededRandom r(seed);
    std::vector<std::uint8_t> seq(PairSequenceSize);
    for (int i = 0; i < PairSequenceSize; ++i)
        seq[static_cast<std::size_t>(i)] = gem(i, r);
    return seq;
}

std::uint8_t Gem(std::uint8_t kind, int colour) {
    return static_cast<std::uint8_t>(kind << 4 | colour);
}

// Both clients start from these wells, each mirror holding the other's well.
std::function<void(HeadlessClient&, HeadlessClient&)> Wells(std::string_view first,
                                                            std::string_view second) {
    const Board a = BoardFromText(first);
    const Board b = BoardFromText(second);
    return [a, b](HeadlessClient& ca, HeadlessClient& cb) {
        ca.engine.ownBoard = a;
        cb.engine.otherBoard = a;
        cb.engine.ownBoard = b;
        ca.engine.otherBoard = b;
    };
}

TEST(Mirror, DifferenceLooksAtTheSharedFieldsOnly) {
    const Board base = BoardFromText(". . . . 4a 4a\n1 x2 k33 d 4a 4a");
    EXPECT_EQ(MirrorDifference(base, base), "");
    Board drawn = base;
    for (BoardCell& c : drawn.cells) {
        c.animFrame = 7;
        c.spriteCol = 3;
        c.fallRows = 1;
    }
    drawn.Cell(1, 1).colour = 3; // an empty cell's leftovers do not count
    EXPECT_EQ(MirrorDifference(base, drawn), "");
    const std::vector<std::function<void(BoardCell&)>> changes = {
        [](BoardCell& c) { c.occupied = 0; }, [](BoardCell& c) { c.kind = KindCrash; },
        [](BoardCell& c) { c.colour = 4; }, [](BoardCell& c) { c.counter = 2; },
        [](BoardCell& c) { c.inPowerGem = 1; }};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Board other = base;
        changes[i](other.Cell(15, 1));
        const std::string diff = MirrorDifference(base, other);
        EXPECT_NE(diff.find("15 *"), std::string::npos) << i << "\n" << diff;
    }
}

struct Scenario {
    const char* name;
    MirrorGameOptions options;
    // Whether a game reached what the scenario aims at.
    std::function<bool(const MirrorGameResult&)> reached;
};

TEST(Mirror, FixedScenarios) {
    std::vector<Scenario> scenarios;
    {
        // Two colours of normal gems, placed by colour: power gems.
        MirrorGameOptions o;
        o.keys = MirrorGameOptions::Keys::Greedy;
        o.sequence =
            Sequence(11, [](int, SeededRandom& r) { return Gem(KindNormal, 1 + r.Below(2)); });
        scenarios.push_back(
            {"power gems", o, [](const MirrorGameResult& r) { return r.powerGemLandings > 0; }});
    }
    {
        // The first pair, a crash gem of colour 1 under a 4, falls in column 4
        // and sets off a chain of three steps; then both wells stack up.
        MirrorGameOptions o;
        o.keys = MirrorGameOptions::Keys::Idle;
        o.sequence = Sequence(12, [](int i, SeededRandom& r) {
            return i == 0   ? Gem(KindNormal, 4)
                   : i == 1 ? Gem(KindCrash, 1)
                            : Gem(KindNormal, 1 + r.Below(4));
        });
        const char* chain = R"(
            . . . . 3 .
            . . . . x2 .
            . . . 1 1 x3
            . . . 2 2 2)";
        o.setup = Wells(chain, chain);
        scenarios.push_back(
            {"chain of three", o, [](const MirrorGameResult& r) { return r.maxChainStep >= 3; }});
    }
    {
        // A diamond in every third pair.
        MirrorGameOptions o;
        o.sequence = Sequence(13, [](int i, SeededRandom& r) {
            return i % 6 == 0 ? Gem(KindDiamond, 0) : Gem(KindNormal, 1 + r.Below(4));
        });
        o.seed = 13;
        scenarios.push_back(
            {"diamonds", o, [](const MirrorGameResult& r) { return r.diamondLandings > 0; }});
    }
    {
        // Counter gems close to expiry and large drops.
        MirrorGameOptions o;
        o.keys = MirrorGameOptions::Keys::Greedy;
        o.maxCounterGems = 40;
        o.seed = 14;
        const char* counters = R"(
            k11 . . . k21 .
            k31 k42 . . k12 k43
            1 2 3 4 1 2)";
        o.setup = Wells(counters, counters);
        scenarios.push_back({"counter gems", o, [](const MirrorGameResult& r) {
                                 return r.expiryLandings > 0 && r.dropLandings > 0;
                             }});
    }
    for (const Scenario& s : scenarios) {
        for (const bool small : {false, true}) {
            for (const int latency : {0, 3}) {
                MirrorGameOptions o = s.options;
                o.layout = small ? SceneLayout::Small() : SceneLayout{};
                o.latencyFrames = latency;
                const MirrorGameResult r = RunMirrorGame(o);
                EXPECT_TRUE(r.finished) << s.name;
                EXPECT_GE(r.compared, 8) << s.name;
                EXPECT_TRUE(r.mismatches.empty()) << s.name << " small " << small << " latency "
                                                  << latency << ": " << Describe(r);
                EXPECT_TRUE(s.reached(r)) << s.name << " small " << small;
            }
        }
    }
}

TEST(Mirror, SeededGamesAgreeAtEveryLatency) {
    for (const bool small : {false, true})
        for (const int latency : {0, 1, 5})
            for (std::uint32_t seed = 1; seed <= 4; ++seed) {
                MirrorGameOptions o;
                o.seed = seed;
                o.latencyFrames = latency;
                o.layout = small ? SceneLayout::Small() : SceneLayout{};
                const MirrorGameResult r = RunMirrorGame(o);
                EXPECT_TRUE(r.finished) << seed;
                EXPECT_EQ(r.compared, r.mirrorLandings[0] + r.mirrorLandings[1]) << seed;
                EXPECT_TRUE(r.mismatches.empty()) << "seed " << seed << " latency " << latency
                                                  << " small " << small << ": " << Describe(r);
            }
}

} // namespace
