// The mirror property: one client's own well at each landing equals the other
// client's mirror well after it has replayed and resolved that landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frames.h"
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

// Nobody presses a key, so every pair falls in column 4; the first is a
// normal gem of colour 4 over a crash gem of `crashColour`, the rest normal.
MirrorGameOptions ChainStart(std::uint32_t seed, int crashColour) {
    MirrorGameOptions o;
    o.keys = MirrorGameOptions::Keys::Idle;
    o.sequence = Sequence(seed, [crashColour](int i, SeededRandom& r) {
        return i == 0   ? Gem(KindNormal, 4)
               : i == 1 ? Gem(KindCrash, crashColour)
                        : Gem(KindNormal, 1 + r.Below(4));
    });
    return o;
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
    // The rectangle counts for a power gem's cells only.
    Board rect = base;
    rect.Cell(15, 6).powerWidth = 3;
    EXPECT_NE(MirrorDifference(base, rect).find("15 *"), std::string::npos);
    Board loose = base;
    loose.Cell(15, 1).powerWidth = 3;
    EXPECT_EQ(MirrorDifference(base, loose), "");
}

struct Scenario {
    const char* name;
    MirrorGameOptions options;
    // Whether a game reached what the scenario aims at.
    std::function<bool(const MirrorGameResult&)> reached;
    int minCompared = 8;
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
        MirrorGameOptions o = ChainStart(12, 1);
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
    {
        // The first pair, a crash gem of colour 2 under a 4, sets off a chain
        // of eight steps, as many as the snapshot queue holds.
        MirrorGameOptions o = ChainStart(15, 2);
        const char* chain = R"(
            3 . 4 . x2 4
            x2 . 1 . 1 x2
            4 4 4 . 4 4
            4 3 3 . x3 4
            3 4 3 1 2 2
            4 4 1 1 x4 2
            x2 4 4 4 1 4
            x4 2 1 2 3 4
            2 2 x1 3 4 x2
            4 x4 2 1 3 x4
            4 2 x1 3 x2 x3)";
        o.setup = Wells(chain, chain);
        // The tall wells top out after a few pairs.
        scenarios.push_back({"chain of eight", o,
                             [](const MirrorGameResult& r) { return r.maxChainStep >= 8; }, 4});
    }
    {
        // Left and right held together while the move timer runs late: the
        // records fill up to 19 moves and the 20th sends them early.
        MirrorGameOptions o;
        o.pressKeys = [](int, HeadlessClient& c) {
            c.keyboard.ReleaseAll();
            c.keyboard.Press(ScanLeft);
            c.keyboard.Press(ScanRight);
        };
        o.moveTimerMs = {150, 150};
        scenarios.push_back(
            {"full records", o, [](const MirrorGameResult& r) { return r.longestRecord == 19; }});
    }
    for (const Scenario& s : scenarios) {
        for (const bool small : {false, true}) {
            for (const int latency : {0, 3}) {
                MirrorGameOptions o = s.options;
                o.layout = small ? SceneLayout::Small() : SceneLayout{};
                o.latencyFrames = latency;
                const MirrorGameResult r = RunMirrorGame(o);
                EXPECT_TRUE(r.finished) << s.name;
                EXPECT_GE(r.compared, s.minCompared) << s.name;
                EXPECT_TRUE(r.faults.empty()) << s.name << ": " << r.faults.front();
                EXPECT_TRUE(r.mismatches.empty()) << s.name << " small " << small << " latency "
                                                  << latency << ": " << Describe(r);
                EXPECT_TRUE(s.reached(r)) << s.name << " small " << small;
            }
        }
    }
}

// `n` counter gems of all colours and columns.
std::vector<std::uint8_t> Gems(int n, int first) {
    std::vector<std::uint8_t> gems;
    for (int k = first; k < first + n; ++k)
        gems.push_back(static_cast<std::uint8_t>((1 + k % 4) << 4 | (1 + k % 6)));
    return gems;
}

// Where a scripted run of orders for client 1 stands.
struct OrderScript {
    int stage = 0;
    bool reached = false;
};
using OrderMoment = std::function<void(RelayTable&, const HeadlessClient&, OrderScript&)>;

TEST(Mirror, OrdersAtAnyMomentDropTheSameGemsOnBothWells) {
    struct Case {
        const char* name;
        OrderMoment act;
        std::vector<int> latencies;
    };
    const Case cases[] = {
        {"two orders while the pair is in the air",
         [](RelayTable& t, const HeadlessClient& c, OrderScript& s) {
             const EngineState& e = c.engine;
             if (s.stage == 0 && c.pairsDealt >= 3 && t.rules.PairInTheAir(0) &&
                 e.ownDropState == DropIdle) {
                 t.Order(0, Gems(3, 0));
                 t.Order(0, Gems(5, 1));
                 s.stage = 1;
             }
             // The second order replaced the first before the landing.
             if (s.stage == 1 && e.ownDropState == DropPending && e.pairState == PairStateFalling &&
                 e.ownCrystalQueue.count == 5)
                 s.reached = true;
         },
         {0}},
        {"three orders during one drop",
         [](RelayTable& t, const HeadlessClient& c, OrderScript& s) {
             const EngineState& e = c.engine;
             if (s.stage == 0 && c.pairsDealt >= 3 && e.pairState == PairStateSettle &&
                 e.ownDropState == DropIdle) {
                 t.Order(0, Gems(4, 2));
                 s.stage = 1;
             } else if (s.stage == 1 && e.ownDropState == DropFalling) {
                 t.Order(0, Gems(2, 3));
                 t.Order(0, Gems(3, 4));
                 t.Order(0, Gems(1, 5));
                 s.stage = 2;
             }
             if (s.stage == 2 && e.ownHeldDrops.count == 3)
                 s.reached = true;
         },
         {0, 3}},
        {"an order while a drop is pending after the commit",
         [](RelayTable& t, const HeadlessClient& c, OrderScript& s) {
             const EngineState& e = c.engine;
             if (s.stage == 0 && c.pairsDealt >= 3 && e.pairState == PairStateSettle &&
                 e.scene.ownResolved == 0 && e.ownDropState == DropIdle) {
                 t.Order(0, Gems(3, 1));
                 s.stage = 1;
             } else if (s.stage == 1 && e.ownDropState == DropPending &&
                        e.pairState == PairStateSettle) {
                 t.Order(0, Gems(2, 2));
                 s.stage = 2;
             } else if (s.stage == 2 && e.ownDropState == DropPending &&
                        e.ownHeldDrops.count == 1) {
                 s.reached = true;
             } else if (s.stage == 2 && e.ownDropState == DropIdle && !s.reached) {
                 s.stage = 0; // the second order came after the drop started: again
             }
         },
         {0}},
    };
    for (const Case& k : cases) {
        for (const bool small : {false, true}) {
            for (const int latency : k.latencies) {
                SCOPED_TRACE(std::string(k.name) + (small ? ", small" : ", large") + ", latency " +
                             std::to_string(latency));
                auto script = std::make_shared<OrderScript>();
                MirrorGameOptions o;
                o.seed = 21;
                o.layout = small ? SceneLayout::Small() : SceneLayout{};
                o.latencyFrames = latency;
                o.afterFrame = [&k, script](RelayTable& t, int i, HeadlessClient& c) {
                    if (i == 0)
                        k.act(t, c, *script);
                };
                const MirrorGameResult r = RunMirrorGame(o);
                EXPECT_TRUE(script->reached);
                EXPECT_TRUE(r.finished);
                EXPECT_TRUE(r.faults.empty()) << r.faults.front();
                EXPECT_TRUE(r.mismatches.empty()) << Describe(r);
            }
        }
    }
}

TEST(TableRules, EveryReportGetsOneAnswer) {
    // A second answer would clear awaitingReply for a later report of the
    // same landing and let the next pair come before its order.
    for (const OrderRule rule : {OrderRule::Last, OrderRule::Each, OrderRule::Air}) {
        TableRules rules({1, 2}, 5, rule, 24);
        int ordersBeforeTheLast = 0;
        for (int landing = 0; landing < 40; ++landing) {
            const int from = landing % 2;
            for (std::uint8_t step = 1; step <= 3; ++step) {
                ChainReportFrame report;
                report.seat = static_cast<std::uint8_t>(from + 1);
                report.step = step;
                report.removed = 6;
                report.last = step == 3;
                const auto out = rules.OnClientFrame(from, BuildChainReport(report));
                const auto answers = std::count_if(
                    out.begin(), out.end(), [&](const TableFrame& f) { return f.to == from; });
                EXPECT_EQ(answers, 1) << static_cast<int>(rule) << " landing " << landing;
                for (const TableFrame& f : out)
                    ordersBeforeTheLast +=
                        f.to == from && f.frame.subKind() == SubCounterDrop && !report.last;
            }
        }
        EXPECT_GT(rules.counterOrders, 0);
        EXPECT_GT(rules.incomingCounts, 0);
        EXPECT_EQ(ordersBeforeTheLast > 0, rule != OrderRule::Last);
    }
}

TEST(Mirror, AGameThatComparesNothingIsAFault) {
    MirrorGameOptions o;
    o.keys = MirrorGameOptions::Keys::Idle; // the first pair needs seconds to land
    o.maxVirtualMs = 3000;
    const MirrorGameResult r = RunMirrorGame(o);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.compared, 0);
    EXPECT_NE(std::find(r.faults.begin(), r.faults.end(), "no landing was compared"),
              r.faults.end());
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
