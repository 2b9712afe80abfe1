/*
 * Plays two headless clients against an in-process RelayTable on one virtual clock, and checks
 * that each client's mirror of the other's well matches that well at every landing. Client frames
 * enter the table through OnClientFrame, and the table's answers go back through Send. With
 * latency, frames in both directions wait in per-client pipes that a timer drains once their due
 * time passes. MirrorRecorder is fed from each client's spawn-tick and frame hooks, keeps one well
 * snapshot per landing, and compares a landing's two snapshots as soon as both exist.
 * RunMirrorGame wires this up, seats both clients, starts the game and runs until both reset or
 * time runs out.
 */
#include "tools/harness/two_client.h"

#include <algorithm>

#include "engine/frames.h"
#include "engine/pair_moves.h"
#include "scene/other_well_step.h"
#include "scene/render_frame.h"
#include "tools/harness/bot_keyboard.h"
#include "tools/harness/headless_game.h"
#include "tools/harness/landings.h"

namespace {

// How often the pipes are checked, so a delayed frame arrives at the first check at or after its
// due time.
constexpr std::uint32_t PipeTickMs = 5;

// Counts toward powerGemLandings: any occupied cell that belongs to a power gem.
bool HasPowerGem(const Board& b) {
    return std::any_of(b.cells.begin(), b.cells.end(),
                       [](const BoardCell& c) { return c.occupied == 1 && c.inPowerGem == 1; });
}

} // namespace

std::string MirrorDifference(const Board& own, const Board& mirror) {
    bool differ = false;
    // The first pass only asks whether any cell differs in the shared fields, and stops at the
    // first one; equal wells return an empty string without building the table.
    for (int i = 0; i < BoardCells && !differ; ++i)
        differ = !SameSharedFields(own.cells[static_cast<std::size_t>(i)],
                                   mirror.cells[static_cast<std::size_t>(i)]);
    if (!differ)
        return {};
    std::string out = "row  own well                      mirror well\n";
    for (int r = 1; r <= BoardRows; ++r) {
        std::string left;
        std::string right;
        bool rowDiffers = false;
        for (int c = 1; c <= BoardCols; ++c) {
            std::string a = CellText(own.Cell(r, c));
            std::string b = CellText(mirror.Cell(r, c));
            rowDiffers = rowDiffers || !SameSharedFields(own.Cell(r, c), mirror.Cell(r, c));
            // resize pads a short cell text and cuts a long one to exactly five characters, so the
            // two wells' columns line up.
            a.resize(5, ' ');
            b.resize(5, ' ');
            left += a;
            right += b;
        }
        std::string num = std::to_string(r);
        num.resize(3, ' ');
        // Rows are 1-based and padded to three characters; for example, a differing row 7 starts
        // "7  * ".
        out += num + (rowDiffers ? "* " : "  ") + left + right + "\n";
    }
    return out;
}

void RandomKeyboard::BeforeTick(ScriptedKeyboard& keyboard) {
    // Each tick starts from no keys, so a held key is pressed again on every tick until heldTicks
    // reaches zero.
    keyboard.ReleaseAll();
    if (heldTicks > 0) {
        --heldTicks;
        keyboard.Press(heldKey);
        return;
    }
    const int roll = random.Below(100);
    // Rolls under 45 press nothing at all this tick.
    if (roll < 45)
        return;
    const int keys[] = {ScanLeft, ScanRight, ScanSpace, ScanUp, ScanDown};
    const int weights[] = {14, 14, 8, 7, 12}; // sums to 55
    // pick is matched against the running weights: 0–13 Left, 14–27 Right, 28–35 Space, 36–42 Up,
    // 43–54 Down. For example, roll 75 gives pick 30; taking away 14 and 14 leaves 2, which is
    // under 8, so Space is pressed.
    int pick = roll - 45;
    for (int k = 0; k < 5; ++k) {
        if (pick < weights[k]) {
            keyboard.Press(keys[k]);
            // One time in six, the key is also kept for 2 plus Below(10) further ticks through the
            // held branch above.
            if (random.Below(6) == 0) {
                heldKey = keys[k];
                heldTicks = 2 + random.Below(10);
            }
            return;
        }
        pick -= weights[k];
    }
}

// A negative latency counts as zero; otherwise latencyMs is the number of frames times
// FramePeriodMs.
RelayTable::RelayTable(EventLoop& l, HeadlessClient& first, HeadlessClient& second,
                       std::uint32_t seed, int latencyFrames, int maxGems, OrderRule orders)
    : sequence(SeededPairSequence(seed)), rules({first.seat, second.seat}, seed, orders, maxGems),
      loop(l), clients{&first, &second},
      latencyMs(static_cast<std::uint32_t>(std::max(0, latencyFrames)) * FramePeriodMs) {
    pipeTimer = loop.AddTimer(PipeTickMs, [this] {
        const auto due = [this](Pipe& pipe) {
            // The subtraction is done modulo 32 bits, so a frame is due once Now is at or past its
            // due time, even across a clock wrap. With due 10 and now 12 the result is 2, so the
            // frame is due; with now 8 the result is above half the range, so it waits.
            return !pipe.empty() && loop.Now() - pipe.front().first < 0x80000000u;
        };
        // Up pipes are drained before down pipes, so frames the rules produce during this tick are
        // queued with a fresh due time rather than delivered now.
        for (int from = 0; from < 2; ++from) {
            Pipe& pipe = up[static_cast<std::size_t>(from)];
            for (; due(pipe); pipe.pop_front())
                FromClient(from, pipe.front().second);
        }
        for (int to = 0; to < 2; ++to) {
            Pipe& pipe = down[static_cast<std::size_t>(to)];
            for (; due(pipe); pipe.pop_front())
                clients[static_cast<std::size_t>(to)]->Deliver(pipe.front().second);
        }
    });
    // With zero latency, Send and OnClientFrame deliver directly, so the pipe timer stays off.
    loop.SetTimerEnabled(pipeTimer, latencyMs > 0);
}

RelayTable::~RelayTable() {
    // The timer's callback captures this, so the timer must be removed before the table is
    // destroyed.
    loop.RemoveTimer(pipeTimer);
}

void RelayTable::Send(const std::vector<TableFrame>& frames) {
    for (const TableFrame& f : frames) {
        // f.to picks client 0 or 1.
        if (latencyMs == 0)
            clients[static_cast<std::size_t>(f.to)]->Deliver(f.frame);
        else
            down[static_cast<std::size_t>(f.to)].emplace_back(loop.Now() + latencyMs, f.frame);
    }
}

void RelayTable::StartGame() {
    // Remembered so that a login arriving later in FromClient starts the game. The start frame is
    // built from sequence only when it is sent, so changes to sequence made before then take
    // effect.
    startWanted = true;
    if (!seated[0] || !seated[1])
        return;
    const WireFrame start = BuildGameStart(sequence);
    Send({{0, start}, {1, start}});
}

void RelayTable::OnClientFrame(int from, const WireFrame& frame) {
    if (latencyMs == 0)
        FromClient(from, frame);
    else
        up[static_cast<std::size_t>(from)].emplace_back(loop.Now() + latencyMs, frame);
}

void RelayTable::FromClient(int from, const WireFrame& frame) {
    const auto si = static_cast<std::size_t>(from);
    const HeadlessClient& c = *clients[si];
    // TableAnswer replies go only to the sender, before any seating or rules handling.
    for (const WireFrame& f : TableAnswer(frame, c.seat, c.otherSeat))
        Send({{from, f}});
    if (frame.command() == CmdLogin) {
        // Only a seat's first login counts; a later login still gets its answers but neither
        // reseats nor restarts. Login frames never reach rules.
        if (!seated[si]) {
            seated[si] = true;
            if (startWanted)
                StartGame();
        }
        return;
    }
    Send(rules.OnClientFrame(from, frame));
}

void RelayTable::Order(int to, const std::vector<std::uint8_t>& gems) {
    // These frames go through Send, so they take the same latency as any other table frame.
    Send(rules.Order(to, gems));
}

void MirrorRecorder::Check(int owner, std::size_t landing) {
    const auto& own = ownWells[static_cast<std::size_t>(owner)];
    const auto& mirror = mirrorWells[static_cast<std::size_t>(1 - owner)];
    // A landing's two snapshots come from different hooks at different times; whichever arrives
    // second finds both, so each landing is compared once.
    if (landing >= own.size() || landing >= mirror.size())
        return;
    ++result.compared;
    std::string diff = MirrorDifference(own[landing], mirror[landing]);
    if (!diff.empty())
        result.mismatches.push_back({owner, static_cast<int>(landing) + 1, diff});
}

void MirrorRecorder::AfterSpawnTick(int i, const EngineState& e) {
    const auto si = static_cast<std::size_t>(i);
    // Latched by any tick or frame with a drop under way since this client's last own landing.
    if (e.ownDropState != DropIdle)
        dropSince[si] = true;
    if (!landings[si].OwnLanded(e))
        return;
    ownWells[si].push_back(e.ownBoard);
    ++result.ownLandings[si];
    if (HasPowerGem(e.ownBoard))
        ++result.powerGemLandings;
    if (e.fallingGemA.kind == KindDiamond || e.fallingGemB.kind == KindDiamond)
        ++result.diamondLandings;
    if (e.ownCountdown == 2)
        ++result.expiryLandings;
    if (dropSince[si])
        ++result.dropLandings;
    // Cleared at each landing, so dropLandings counts only landings that had a drop since the
    // previous one.
    dropSince[si] = false;
    Check(i, ownWells[si].size() - 1);
}

void MirrorRecorder::AfterFrame(int i, const EngineState& e) {
    const auto si = static_cast<std::size_t>(i);
    if (e.ownDropState != DropIdle)
        dropSince[si] = true;
    // A landing of the other client's well as replayed here; it pairs with that client's own well
    // at the same index.
    if (landings[si].MirrorLanded(e)) {
        mirrorWells[si].push_back(e.otherBoard);
        ++result.mirrorLandings[si];
        Check(1 - i, mirrorWells[si].size() - 1);
    }
    // The loss notice follows every landing of the pair before the top-out
    // on the mirror.
    const auto loser = static_cast<std::size_t>(1 - i);
    // Fires only on the frame where roundOver first becomes 1 with a win. The winner's replayed
    // count must then equal the loser's own landings.
    if (roundOver[si] != 1 && e.roundOver == 1 && e.gameResult == ResultWon &&
        result.mirrorLandings[si] != result.ownLandings[loser])
        result.faults.push_back("client " + std::to_string(i + 1) + " took the loss notice after " +
                                std::to_string(result.mirrorLandings[si]) +
                                " replayed landings of " +
                                std::to_string(result.ownLandings[loser]));
    roundOver[si] = e.roundOver;
}

void MirrorRecorder::Finish(const std::array<const std::vector<WireFrame>*, 2>& sent,
                            std::array<bool, 2> toppedOut) {
    // Counts every move marked MoveLanded in each CmdMoves record the client sent.
    std::array<int, 2> committed{}; // landings sent, resolved or not
    for (std::size_t i = 0; i < 2; ++i) {
        for (const WireFrame& f : *sent[i]) {
            if (IsChainReport(f)) {
                result.maxChainStep = std::max<int>(result.maxChainStep, ReadChainReport(f).step);
            } else if (f.command() == CmdMoves) {
                const MovesFrame m = ReadMoves(f);
                result.longestRecord = std::max<int>(result.longestRecord, m.count);
                for (const auto& move : m.moves)
                    committed[i] += move[4] == MoveLanded ? 1 : 0;
            }
        }
    }
    if (result.compared == 0)
        result.faults.push_back("no landing was compared");
    for (std::size_t i = 0; i < 2; ++i) {
        // The loser's mirror stops at its top-out, and the winner's last
        // landing may be sent but left unresolved by the win; every other
        // landing is replayed.
        const int own = result.ownLandings[i];
        const int mirror = result.mirrorLandings[1 - i];
        const bool lostAlone = toppedOut[i] && !toppedOut[1 - i];
        // A mirror may trail the committed landings, since a win can leave the last one
        // unresolved, but it must never exceed them. A client that topped out alone must be
        // replayed exactly. If both or neither topped out, only the upper bound is checked.
        if (mirror > committed[i] || (lostAlone && mirror != own))
            result.faults.push_back("client " + std::to_string(i + 1) + " landed " +
                                    std::to_string(own) + " pairs, its mirror replayed " +
                                    std::to_string(mirror));
    }
}

MirrorGameResult RunMirrorGame(const MirrorGameOptions& o) {
    VirtualClock clock;
    EventLoop loop(clock);
    HeadlessClient a(loop, 1, 2, o.layout);
    HeadlessClient b(loop, 2, 1, o.layout);
    std::array<HeadlessClient*, 2> clients{&a, &b};
    RelayTable table(loop, a, b, o.seed, o.latencyFrames, o.maxCounterGems, o.orders);
    // The override is used only when it is exactly PairSequenceSize bytes long; otherwise the
    // seeded sequence stays.
    if (o.sequence.size() == PairSequenceSize)
        std::copy(o.sequence.begin(), o.sequence.end(), table.sequence.begin());

    MirrorGameResult result;
    MirrorRecorder recorder(result);
    // Each player gets a different seed, so the two keyboards do not press the same keys.
    std::array<RandomKeyboard, 2> randomKeys{RandomKeyboard(o.seed * 747796405u + 1),
                                             RandomKeyboard(o.seed * 2891336453u + 3)};
    std::array<BotKeyboard, 2> bots{BotKeyboard(o.seed, 1000), BotKeyboard(o.seed + 1, 1000)};
    for (int i = 0; i < 2; ++i) {
        HeadlessClient& c = *clients[static_cast<std::size_t>(i)];
        const auto si = static_cast<std::size_t>(i);
        c.stepOtherBoard = StepOtherBoardSection;
        // The hooks capture locals by reference, which holds because the loop runs entirely inside
        // this function.
        c.onFrame = [&table, i](const WireFrame& f) { table.OnClientFrame(i, f); };
        c.SetMoveTimerPeriod(o.moveTimerMs[si]);
        // pressKeys takes priority over keys; Idle installs no keyboard hook.
        if (o.pressKeys) {
            c.beforeKeyboardTick = [&o, i](HeadlessClient& cl) { o.pressKeys(i, cl); };
        } else if (o.keys == MirrorGameOptions::Keys::Greedy) {
            c.afterDeal = [&bots, si](HeadlessClient& cl) {
                bots[si].OnDeal(cl.engine, cl.pairsDealt);
            };
            c.beforeKeyboardTick = [&bots, si](HeadlessClient& cl) {
                bots[si].BeforeTick(cl.engine, cl.keyboard);
            };
        } else if (o.keys == MirrorGameOptions::Keys::Random) {
            c.beforeKeyboardTick = [&randomKeys, si](HeadlessClient& cl) {
                randomKeys[si].BeforeTick(cl.keyboard);
            };
        }
        c.afterSpawnTick = [&recorder, i](HeadlessClient& cl) {
            recorder.AfterSpawnTick(i, cl.engine);
        };
        c.afterFrame = [&, i](HeadlessClient& cl) {
            recorder.AfterFrame(i, cl.engine);
            if (o.afterFrame)
                o.afterFrame(table, i, cl);
        };
    }
    // Both sit down before the wells are set up: seating resets the game.
    while ((!a.Seated() || !b.Seated()) && clock.Now() < o.maxVirtualMs)
        loop.RunFor(100);
    if (!a.Seated() || !b.Seated())
        result.faults.push_back("the clients were not seated");
    if (o.setup)
        o.setup(a, b);

    table.StartGame();
    // The loop runs in one-second steps, so the game may end up to a second past maxVirtualMs.
    while ((a.engine.resetPending != 2 || b.engine.resetPending != 2) &&
           clock.Now() < o.maxVirtualMs)
        loop.RunFor(1000);
    result.finished = a.engine.resetPending == 2 && b.engine.resetPending == 2;
    const TableRules& rules = table.rules;
    // The rules' toppedOut decides which landing counts must match exactly.
    recorder.Finish({&a.sent, &b.sent}, rules.toppedOut);
    result.reports = rules.reports;
    result.counterOrders = rules.counterOrders;
    result.incomingCounts = rules.incomingCounts;
    result.incomingEnds = rules.incomingEnds;
    result.virtualMs = clock.Now();
    return result;
}
