// The rings and the central tick on the in-memory link and the virtual clock.
#include <gtest/gtest.h>

#include "engine/frames.h"
#include "link/dispatch.h"
#include "tests/link/link_fixture.h"

namespace {

// A frame from the server whose echo bytes name it.
WireFrame ServerFrame(std::uint8_t command, std::uint8_t tag) {
    // Only the command and echo bytes are set; the second echo byte is always 0xEE, so the tests
    // below tell frames apart by the first echo byte, which dispatch copies into
    // link.echoBytes[0].
    WireFrame f;
    f[FrameAt::command] = command;
    f[FrameAt::echo] = tag;
    f[FrameAt::echo + 1] = 0xEE;
    return f;
}

// Joins the frames' bytes back to back, as they would arrive on the stream, so a test can split
// them at any byte offset.
std::vector<std::uint8_t> Concat(const std::vector<WireFrame>& frames) {
    std::vector<std::uint8_t> out;
    for (const WireFrame& f : frames)
        out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    return out;
}

// Combines the gtest base with LinkFixture, which supplies the client c(), the recording peer and
// hall, Write, Connect and RunTicks on the virtual clock.
class RingsTest : public ::testing::Test, public LinkFixture {};

TEST_F(RingsTest, LoginFrameGoesFirstAndQueuedFramesFollowOnePerTick) {
    WireFrame early;
    early[FrameAt::command] = CmdPlayerStatus;
    c().QueueFrame(early);
    c().QueueFrame(early);
    // Three ticks before Connect must send nothing, so the two queued frames wait in the send
    // ring.
    RunTicks(3);
    EXPECT_TRUE(peer.bytes.empty()); // nothing goes before the connection
    Connect();
    const auto frames = peer.Frames();
    ASSERT_GE(frames.size(), 1u);
    // The login frame leads even though two frames were queued before it.
    EXPECT_EQ(frames[0].command(), CmdLogin);
    const std::size_t before = frames.size();
    RunTicks(1);
    // One tick may add at most one frame, so sending is paced at one frame per tick.
    EXPECT_LE(peer.Frames().size(), before + 1);
    RunTicks(3);
    // Three more ticks drain the queue: the login frame plus the two early frames makes 3.
    ASSERT_EQ(peer.Frames().size(), 3u);
    EXPECT_EQ(peer.Frames()[1].command(), CmdPlayerStatus);
    EXPECT_EQ(peer.Frames()[2].command(), CmdPlayerStatus);
    EXPECT_EQ(hall.posts, (std::vector<std::uint32_t>{22, 771}));
    EXPECT_EQ(c().link.awaitingVerification, -1);
}

// The echo is stamped when a frame is queued, so changing echoBytes between the two QueueFrame
// calls must not alter the first frame.
TEST_F(RingsTest, FramesCarryTheEchoKeptWhenQueued) {
    Connect();
    c().link.echoBytes = {1, 2};
    WireFrame f;
    f[FrameAt::command] = CmdMoves;
    c().QueueFrame(f);
    c().link.echoBytes = {3, 4};
    c().QueueFrame(f);
    // Four ticks cover the login frame and the two queued frames at one per tick.
    RunTicks(4);
    const auto frames = peer.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(ReadEcho(frames[1]), (std::array<std::uint8_t, 2>{1, 2}));
    EXPECT_EQ(ReadEcho(frames[2]), (std::array<std::uint8_t, 2>{3, 4}));
}

TEST_F(RingsTest, ChatTextIsCutToOneHundredCharacters) {
    struct Case {
        std::string text;
        std::size_t bytes;
    };
    // 120 two-byte pairs make 240 bytes, and the cut keeps 100 pairs, the 200 bytes this case
    // expects; the 150 single bytes are cut to 100.
    std::string doubleByte;
    for (int i = 0; i < 120; ++i)
        doubleByte += "\xB0\xA1";
    for (const Case& k : {Case{std::string(150, 'a'), 100}, Case{doubleByte, 200}}) {
        // Each case starts from an empty ring, so Used and TakeFrame see only the frame queued
        // here.
        c().link.sendRing.Empty();
        c().link.echoBytes = {7, 8};
        c().engine.screen.chatOutText = k.text;
        WireFrame f;
        f[FrameAt::command] = CmdChat;
        for (std::size_t i = FrameAt::payload; i < FrameSize; ++i)
            f[i] = 0x55; // stale bytes are cleared
        c().QueueFrame(f);
        // QueueFrame stores the chat frame at once, without a connection, as exactly one frame.
        ASSERT_EQ(c().link.sendRing.Used(), static_cast<std::int32_t>(FrameSize));
        const WireFrame sent = c().link.sendRing.TakeFrame();
        for (std::size_t i = 0; i < k.bytes; ++i)
            EXPECT_EQ(sent[FrameAt::payload + i], static_cast<std::uint8_t>(k.text[i]));
        // Every byte from the end of the text up to the echo bytes must be zero, so the 0x55 fill
        // has been cleared, not left behind the shorter text.
        for (std::size_t i = FrameAt::payload + k.bytes; i < FrameAt::echo; ++i)
            ASSERT_EQ(sent[i], 0) << i;
        for (std::size_t i = FrameAt::echo + 2; i < FrameSize; ++i)
            ASSERT_EQ(sent[i], 0) << i;
        EXPECT_EQ(ReadEcho(sent), (std::array<std::uint8_t, 2>{7, 8}));
        // Queuing consumes the text and leaves chatOutText empty.
        EXPECT_TRUE(c().engine.screen.chatOutText.empty());
    }
}

TEST_F(RingsTest, ChatWithoutTextQueuesNothing) {
    WireFrame f;
    f[FrameAt::command] = CmdChat;
    c().QueueFrame(f);
    // With chatOutText empty the chat frame is dropped and the send gate is not raised.
    EXPECT_EQ(c().link.sendRing.Used(), 0);
    EXPECT_FALSE(c().link.gates.sendPending);
}

TEST_F(RingsTest, FullSendRingRefusesTheFrameAndKeepsTheQueue) {
    WireFrame f;
    f[FrameAt::command] = CmdMoves;
    // 127 frames fill the ring; each carries its index in the first payload byte so that order can
    // be checked after sending.
    for (int i = 0; i < 127; ++i) {
        f[FrameAt::payload] = static_cast<std::uint8_t>(i);
        c().QueueFrame(f);
    }
    EXPECT_EQ(c().link.refusedFrames, 0u);
    // The 128th frame is counted as refused, and the ring still holds exactly the 127 before it.
    c().QueueFrame(f);
    EXPECT_EQ(c().link.refusedFrames, 1u);
    EXPECT_EQ(c().link.sendRing.Used(), 127 * static_cast<std::int32_t>(FrameSize));
    Connect();
    // 130 ticks are more than the 128 sends needed at one frame per tick.
    RunTicks(130);
    const auto frames = peer.Frames();
    ASSERT_EQ(frames.size(), 128u); // the login frame and the 127 queued
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(frames[static_cast<std::size_t>(i + 1)][FrameAt::payload], i);
}

TEST_F(RingsTest, PartialFramesWaitForTheRest) {
    Connect();
    std::vector<std::uint8_t> two = Concat({ServerFrame(CmdNotice + 50, 1), ServerFrame(0, 2)});
    // 300 bytes are one whole frame plus the first bytes of the next.
    Write(std::vector<std::uint8_t>(two.begin(), two.begin() + 300));
    RunTicks(2);
    EXPECT_EQ(c().link.echoBytes[0], 1);
    // 300 - 28 shows that a frame is 272 bytes: the first frame has left the ring, and the 28-byte
    // fragment stays until the rest arrives.
    EXPECT_EQ(c().link.receiveRing.Used(), 28);
    Write(std::vector<std::uint8_t>(two.begin() + 300, two.end()));
    RunTicks(1);
    // The tick that brings in the remaining bytes does not yet dispatch the second frame; the next
    // tick does.
    EXPECT_EQ(c().link.echoBytes[0], 1);
    RunTicks(1);
    EXPECT_EQ(c().link.echoBytes[0], 2);
}

TEST_F(RingsTest, TwoWholeFramesDispatchOnConsecutiveTicks) {
    Connect();
    const auto two = Concat({ServerFrame(0, 1), ServerFrame(0, 2)});
    Write(std::vector<std::uint8_t>(two.begin(), two.begin() + 300));
    Write(std::vector<std::uint8_t>(two.begin() + 300, two.end()));
    // Both frames are already written, yet two ticks dispatch only the first, which shows one
    // dispatched frame per tick.
    RunTicks(2);
    EXPECT_EQ(c().link.echoBytes[0], 1);
    RunTicks(1);
    EXPECT_EQ(c().link.echoBytes[0], 2);
}

TEST_F(RingsTest, FiveHundredFramesAtOnceAreAllDispatchedInOrder) {
    Connect();
    std::vector<WireFrame> frames;
    for (int i = 0; i < 500; ++i) {
        WireFrame f = ServerFrame(CmdNextPair, static_cast<std::uint8_t>(i));
        f[FrameAt::payload] = static_cast<std::uint8_t>(i);
        // The index goes in two payload bytes because the one-byte echo tag wraps after 255.
        f[FrameAt::payload + 1] = static_cast<std::uint8_t>(i >> 8);
        frames.push_back(f);
    }
    Write(Concat(frames));
    std::vector<int> seen;
    OtherEvent e;
    // Up to 600 ticks are allowed for 500 frames, and the loop ends as soon as all of them have
    // been seen.
    for (int t = 0; t < 600 && seen.size() < 500; ++t) {
        RunTicks(1);
        // CmdNextPair frames reach the engine as OtherEvents whose first two bytes carry the
        // payload index, read back little-endian.
        while (DequeueOtherEvent(c().engine.otherEventQueue, e))
            seen.push_back(e.bytes[0] | (e.bytes[1] << 8));
    }
    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
    // Nothing is left over once all 500 frames, 136000 bytes, have been dispatched.
    EXPECT_EQ(c().link.receiveRing.Used(), 0);
}

TEST_F(RingsTest, ANewConnectionStartsWithAnEmptyReceiveRing) {
    Connect();
    Write(std::vector<std::uint8_t>(100, 9));
    // Pumping events alone fills the receive ring; 100 bytes are less than a frame, so nothing is
    // dispatched.
    loop.PumpEvents();
    EXPECT_EQ(c().link.receiveRing.Used(), 100);
    // Reconnecting discards the old bytes, so a new connection never parses a stale fragment.
    ConnectDirect(c());
    EXPECT_EQ(c().link.receiveRing.Used(), 0);
}

TEST_F(RingsTest, GameClockCarriesAndWraps) {
    // 9,5,9,5 is the largest value the digits take before they wrap, so one step carries through
    // all four digits and returns them to zeros.
    c().engine.link.clockDigits = {9, 5, 9, 5};
    c().engine.link.clockRunning = -1;
    c().link.clockBase = clock.Now();
    loop.SetTimerEnabled(c().timerBong, true);
    // The expected zeros show that the value advanced once within these 20 ticks and wrapped.
    RunTicks(20);
    EXPECT_EQ(c().engine.link.clockDigits, (std::array<std::int16_t, 4>{0, 0, 0, 0}));
    c().engine.link.clockRunning = 0;
    c().engine.link.clockDigits = {3, 2, 1, 0};
    // With clockRunning 0 the digits stay as set through 40 ticks.
    RunTicks(40);
    EXPECT_EQ(c().engine.link.clockDigits, (std::array<std::int16_t, 4>{3, 2, 1, 0}));
}

} // namespace
