// The game commands of the dispatcher.
#include <gtest/gtest.h>

#include "engine/frames.h"
#include "engine/other_events.h"
#include "engine/pair_moves.h"
#include "link/dispatch.h"
#include "tests/link/link_fixture.h"

namespace {

// Tests how DispatchServerFrame handles game-phase commands for a client seated as seat 2 against
// seat 4. Each test builds a WireFrame and dispatches it into the fixture's client. It then checks
// engine scene fields, link fields and the opponent event queue. Events drains that queue, so each
// call sees only what was queued since the previous call. Attack writes raw frame bytes, so a test
// can set seat, sub-kind, subject, value and end mark independently of each other.
constexpr std::uint8_t Own = 2;
constexpr std::uint8_t Other = 4;

class DispatchGameTest : public ::testing::Test, public LinkFixture {
protected:
    // Seating in the constructor gives every test the own seat 2 and opponent seat 4; a test that
    // needs other seats calls Seat again, as the seat-zero test does.
    DispatchGameTest() { Seat(Own, Other); }

    void Dispatch(WireFrame f) { DispatchServerFrame(c(), f); }

    // Dequeues until the queue reports empty, keeping dispatch order (the next-pair event
    // dispatched first comes out at index 0), and leaves the queue empty for the next check.
    std::vector<OtherEvent> Events() {
        std::vector<OtherEvent> out;
        OtherEvent e;
        while (DequeueOtherEvent(c().engine.otherEventQueue, e))
            out.push_back(e);
        return out;
    }

    // Every byte not written here stays zero; end defaults to 0, which the cases treat as no end
    // mark, while 100 is the end mark they use.
    static WireFrame Attack(std::uint8_t sub, std::uint8_t seat, std::uint8_t subject,
                            std::uint8_t value, std::uint8_t end = 0) {
        WireFrame f;
        f[FrameAt::command] = CmdAttack;
        f[FrameAt::seat] = seat;
        f[FrameAt::subKind] = sub;
        f[FrameAt::subjectSeat] = subject;
        f[FrameAt::value] = value;
        f[FrameAt::endMark] = end;
        return f;
    }
};

// Every frame's echo bytes are copied, even for command 0 and the unknown command 200. The
// reconnect reply is the exception: after it, echoBytes[0] still holds 200 from the last loop
// frame rather than the reply's 77.
TEST_F(DispatchGameTest, EchoBytesAreKeptFromEveryFrameButTheReconnectReply) {
    for (std::uint8_t command : {std::uint8_t{0}, std::uint8_t{CmdNextPair}, std::uint8_t{200}}) {
        WireFrame f;
        f[FrameAt::command] = command;
        f[FrameAt::echo] = command;
        f[FrameAt::echo + 1] = 9;
        Dispatch(f);
        EXPECT_EQ(c().link.echoBytes, (std::array<std::uint8_t, 2>{command, 9}));
    }
    WireFrame reply = BuildReconnectReply(1);
    reply[FrameAt::echo] = 77;
    Dispatch(reply);
    EXPECT_EQ(c().link.echoBytes[0], 200);
}

TEST_F(DispatchGameTest, GameStartStartsTheGame) {
    std::array<std::uint8_t, PairSequenceSize> seq{};
    for (std::size_t i = 0; i < seq.size(); ++i)
        seq[i] = static_cast<std::uint8_t>(0x11 + i % 4);
    // pairIndex is set to 40 first so that the expected 1 proves game start resets it.
    c().engine.pairIndex = 40;
    // Moving the clock before dispatch shows that clockBase is taken at the moment of dispatch,
    // not left over from setup.
    clock.Advance(1234);
    Dispatch(BuildGameStart(seq));
    const EngineState& e = c().engine;
    EXPECT_EQ(e.scene.ownReadyBanner, 2);
    EXPECT_EQ(e.scene.otherReadyBanner, 2);
    EXPECT_EQ(e.link.clockRunning, -1);
    EXPECT_EQ(e.screen.patternChoiceLocked, -1);
    EXPECT_TRUE(loop.TimerEnabled(c().timerKeepAlive));
    EXPECT_EQ(c().link.inGame, -1);
    EXPECT_EQ(e.pairState, PairStateSettle);
    EXPECT_EQ(e.pairIndex, 1);
    EXPECT_TRUE(std::equal(seq.begin(), seq.end(), e.pairSequence.bytes.begin()));
    EXPECT_TRUE(timers.on);
    EXPECT_EQ(c().link.clockBase, clock.Now());
    EXPECT_EQ(e.roundOver, 2);
    EXPECT_EQ(e.roundState, 2);
    EXPECT_EQ(e.scene.ownResultShown, 2);
    EXPECT_EQ(e.scene.winTick, 1);
    EXPECT_EQ(e.scene.lossFrame, 1);
    EXPECT_EQ(sound.plays, (std::vector<RecordingSound::Play>{{"\\sound\\game.wav", 4}}));

    sound.plays.clear();
    // With music off a second start plays nothing, yet inGame is still set, so the sound switch
    // does not gate the start itself.
    sound.musicOn = false;
    Dispatch(BuildGameStart(seq));
    EXPECT_TRUE(sound.plays.empty());
    EXPECT_EQ(c().link.inGame, -1);
}

// The relay frame's payload byte becomes the event's count (3) and its eventTag byte the event's
// tag. Both commands land in the same queue in dispatch order.
TEST_F(DispatchGameTest, NextPairAndRelayEventAreQueuedForTheMirror) {
    Dispatch(BuildNextPair({Other, 0x12, 0x23}));
    WireFrame relay;
    relay[FrameAt::command] = CmdRelayEvent;
    relay[FrameAt::payload] = 3;
    relay[FrameAt::eventTag] = TagMoves;
    Dispatch(relay);
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].tag(), TagNextPair);
    EXPECT_EQ(events[0].bytes[0], 0x12);
    EXPECT_EQ(events[1].tag(), TagMoves);
    EXPECT_EQ(events[1].count(), 3);
}

// The frame is all zeros apart from the command. Sending OtherEventSlots plus 2 fills the queue,
// and the two extra events are counted in otherEventsRefused instead of being queued.
TEST_F(DispatchGameTest, AFullOpponentQueueRefusesAndCountsTheEvent) {
    WireFrame relay;
    relay[FrameAt::command] = CmdRelayEvent;
    for (std::size_t i = 0; i < OtherEventSlots + 2; ++i)
        Dispatch(relay);
    EXPECT_EQ(c().engine.otherEventQueue.count, OtherEventSlots);
    EXPECT_EQ(c().link.otherEventsRefused, 2u);
}

TEST_F(DispatchGameTest, AttackCases) {
    struct Case {
        const char* name;
        WireFrame frame;
        std::uint8_t ownIncoming, ownState, otherState;
        std::int16_t awaiting; // awaitingReply after the frame, starting from 1
        std::uint8_t eventTag; // 0 = nothing queued
    };
    // The rows show the rules. An own count of 150 is shown as 99. A value of 0 is an end.
    // Opponent counts and ends queue an event and clear awaitingReply. An end mark sets
    // otherIncomingState to 2 on an own count. Unknown sub-kind 9 only resets keepAliveSeconds,
    // and does so only for an own-seat frame.
    const std::vector<Case> cases = {
        {"own count 150 shows 99", Attack(SubIncomingCount, 0, Own, 150), 99, 1, 0, 1, 0},
        {"own count with end mark", Attack(SubIncomingCount, 0, Own, 5, 100), 5, 1, 2, 1, 0},
        {"opponent count", Attack(SubIncomingCount, 0, Other, 7, 100), 0, 2, 0, 0,
         TagIncomingCount},
        {"own end", Attack(SubIncomingCount, 0, Own, 0), 0, 2, 0, 0, 0},
        {"opponent end", Attack(SubIncomingCount, 0, Other, 0), 0, 0, 0, 0, TagIncomingEnd},
        {"end for nobody from the own seat", Attack(SubIncomingCount, Own, 8, 0), 0, 0, 0, 0, 0},
        {"end for nobody from elsewhere", Attack(SubIncomingCount, Own | 0x10, 8, 0), 0, 0, 0, 1,
         0},
        {"drop for the opponent with end mark", Attack(SubCounterDrop, 0, Other, 0, 100), 0, 2, 0,
         1, TagCounterDrop},
        {"unknown sub-kind", Attack(9, 0, Own, 5), 0, 0, 0, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The client persists across loop iterations, so every field under test is reset before
        // each row.
        c().engine.awaitingReply = 1;
        c().engine.scene.ownIncoming = 0;
        c().engine.scene.ownIncomingState = 0;
        c().engine.scene.otherIncomingState = 0;
        c().link.keepAliveSeconds = 9;
        Dispatch(k.frame);
        EXPECT_EQ(c().engine.scene.ownIncoming, k.ownIncoming);
        EXPECT_EQ(c().engine.scene.ownIncomingState, k.ownState);
        EXPECT_EQ(c().engine.scene.otherIncomingState, k.otherState);
        EXPECT_EQ(c().engine.awaitingReply, k.awaiting);
        // Only the seat byte's low nibble is compared here. Both 2 and Own|0x10 = 0x12 give 2 and
        // expect 0. Yet the rows give different awaitingReply values (0 for 2, 1 for 0x12), so the
        // full seat byte matters there.
        EXPECT_EQ(c().link.keepAliveSeconds, (k.frame[FrameAt::seat] & 0x0F) == Own ? 0 : 9);
        const auto events = Events();
        if (k.eventTag == 0) {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].tag(), k.eventTag);
        }
    }
}

// A counter drop for the own seat fills ownCrystalQueue, clears awaitingReply, marks the drop
// pending and sets ownIncomingState to 1.
TEST_F(DispatchGameTest, OwnCounterDropOfMoreThanOneHundredTakesNinetyNine) {
    AttackFrame a;
    a.seat = Own;
    a.subKind = SubCounterDrop;
    for (int i = 0; i < 100; ++i)
        a.gems.push_back(static_cast<std::uint8_t>(0x11 + i % 6));
    WireFrame f = BuildAttack(a);
    // The count byte is overwritten after building, so the frame claims 101 gems while 100 were
    // written. The cap of 99 keeps every read within the written gems.
    f[FrameAt::payload] = 101;
    c().engine.awaitingReply = 1;
    Dispatch(f);
    const EngineState& e = c().engine;
    EXPECT_EQ(e.awaitingReply, 0);
    EXPECT_EQ(e.ownCrystalQueue.count, 99);
    // The count sits at payload byte 0 and gem i at payload byte i, so entry 99 is read from
    // payload offset 99.
    EXPECT_EQ(e.ownCrystalQueue.Entry(99), f[FrameAt::payload + 99]);
    EXPECT_EQ(e.ownDropState, DropPending);
    EXPECT_EQ(e.scene.ownIncomingState, 1);
}

// For PlayAction, subject Other with value 0 sets otherIncomingState to 2 and leaves the own state
// at 1. A value of 120 for the own seat is stored whole.
TEST_F(DispatchGameTest, PlayActionShowsOrHidesTheCounts) {
    WireFrame f = BuildPlayAction({0, 0, SubIncomingCount, Other, 0});
    c().engine.scene.ownIncomingState = 1;
    c().engine.scene.otherIncomingState = 1;
    Dispatch(f);
    EXPECT_EQ(c().engine.scene.otherIncomingState, 2);
    EXPECT_EQ(c().engine.scene.ownIncomingState, 1);
    Dispatch(BuildPlayAction({0, 0, SubIncomingCount, Own, 120}));
    EXPECT_EQ(c().engine.scene.ownIncoming, 120); // not capped here
    // A sub-kind of 2 leaves the own count as it was.
    Dispatch(BuildPlayAction({0, 0, 2, Own, 3}));
    EXPECT_EQ(c().engine.scene.ownIncoming, 120);
}

// When seatA is the own seat, a goes to the own pattern and b to the other's; otherwise they swap.
// Each load is (slot, pattern + 7): 0 for own, 1 for other. For example 3 and 16 give {0, 10} and
// {1, 23}.
TEST_F(DispatchGameTest, PatternChoiceByTheSeatOfPlayerA) {
    struct Case {
        std::uint8_t seatA, a, b;
        std::uint8_t own, other;
        std::vector<RecordingScene::Load> loads;
    };
    const std::vector<Case> cases = {
        {Own, 3, 16, 3, 16, {{0, 10}, {1, 23}}},
        {Other, 3, 5, 5, 3, {{1, 10}, {0, 12}}},
        {Own, 0, 17, 0, 17, {}}, // 0 and numbers beyond 16 load no picture
    };
    for (const Case& k : cases) {
        scene.loads.clear();
        // The display is set to 1 so the dispatch's change to 2 can be seen.
        c().engine.scene.countdownDisplay[1] = 1;
        Dispatch(BuildPatternChoice({k.seatA, k.a, k.b}));
        EXPECT_EQ(c().engine.scene.ownPatternNumber, k.own);
        EXPECT_EQ(c().engine.scene.otherPatternNumber, k.other);
        EXPECT_EQ(c().engine.scene.ownPatternSet, 1);
        EXPECT_EQ(scene.loads, k.loads);
        EXPECT_EQ(c().engine.scene.countdownDisplay[1], 2);
    }
}

// Only sub-kind 1 from a seat other than the own seat sets ResultWon and queues TagOtherLost.
// Seats 8 and 0 count as other seats here.
TEST_F(DispatchGameTest, ToppedOutCountsOnlyFromAnotherSeatWithSubKindOne) {
    struct Case {
        std::uint8_t seat, sub;
        bool wins;
    };
    for (const Case& k : {Case{Own, 1, false}, Case{Other, 2, false}, Case{Other, 1, true},
                          Case{8, 1, true}, Case{0, 1, true}}) {
        // gameResult is reset each row because a win from an earlier row would otherwise carry
        // over.
        c().engine.gameResult = ResultNone;
        WireFrame f = BuildToppedOut(k.seat);
        f[FrameAt::subKind] = k.sub;
        Dispatch(f);
        EXPECT_EQ(c().engine.gameResult, k.wins ? ResultWon : ResultNone) << int(k.seat);
        const auto events = Events();
        EXPECT_EQ(events.size(), k.wins ? 1u : 0u);
        if (k.wins) {
            EXPECT_EQ(events[0].tag(), TagOtherLost);
        }
    }
}

// With both seats 0, a subject of 0 matches own and other alike, so the single count of 4 lands in
// both counters.
TEST_F(DispatchGameTest, BeforeSeatingASeatOfZeroIsBothPlayers) {
    Seat(0, 0);
    Dispatch(BuildPlayAction({0, 0, SubIncomingCount, 0, 4}));
    EXPECT_EQ(c().engine.scene.ownIncoming, 4);
    EXPECT_EQ(c().engine.scene.otherIncoming, 4);
}

} // namespace
