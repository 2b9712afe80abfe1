/*
 * Exercises OtherEventQueue, a ring of 100 slots that keeps, for each relayed frame, the 101 bytes
 * from 16 to 116, with the tag as the last one. writeIndex, readIndex and count keep (readIndex +
 * count) % 100 == writeIndex. A push to a full ring and a pop from an empty one both return false
 * and leave their data alone. EmptyOtherEventQueue zeros the ring and the current event.
 */
#include <gtest/gtest.h>

#include "engine/other_events.h"

namespace {

// A frame whose bytes 16..116 carry `n` and whose byte 116 is `tag`.
WireFrame EventFrame(std::uint8_t n, std::uint8_t tag = TagMoves) {
    WireFrame f;
    f[FrameAt::command] = CmdRelayEvent;
    f[FrameAt::payload] = n;
    f[FrameAt::payload + 1] = static_cast<std::uint8_t>(n ^ 0x5A);
    f[FrameAt::eventTag] = tag;
    return f;
}

TEST(OtherEventQueue, KeepsExactlyFrameBytes16To116) {
    WireFrame f;
    for (std::size_t i = 0; i < FrameSize; ++i)
        f[i] = static_cast<std::uint8_t>(i);
    OtherEventQueue q;
    ASSERT_TRUE(EnqueueOtherEvent(q, f));
    OtherEvent e;
    ASSERT_TRUE(DequeueOtherEvent(q, e));
    for (std::size_t k = 0; k < OtherEventSize; ++k)
        EXPECT_EQ(e.bytes[k], 16 + k) << k;
    EXPECT_EQ(e.tag(), 116);
}

TEST(OtherEventQueue, FullQueueRefusesAndKeepsOrder) {
    OtherEventQueue q;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(EnqueueOtherEvent(q, EventFrame(static_cast<std::uint8_t>(i))));
    EXPECT_FALSE(EnqueueOtherEvent(q, EventFrame(200)));
    EXPECT_EQ(q.count, 100);
    // 100 pushes wrap writeIndex back to slot 0.
    EXPECT_EQ(q.writeIndex, 0);

    OtherEvent e;
    ASSERT_TRUE(DequeueOtherEvent(q, e));
    EXPECT_EQ(e.count(), 0);
    // The freed slot takes the next push.
    ASSERT_TRUE(EnqueueOtherEvent(q, EventFrame(150)));
    // The pop freed slot 0, the oldest, so the next push lands there while entries 1 to 99 still
    // come out first.
    EXPECT_EQ(q.slots[0].count(), 150);
    for (int i = 1; i < 100; ++i) {
        ASSERT_TRUE(DequeueOtherEvent(q, e));
        EXPECT_EQ(e.count(), i);
    }
    ASSERT_TRUE(DequeueOtherEvent(q, e));
    EXPECT_EQ(e.count(), 150);
    EXPECT_EQ(q.count, 0);
}

TEST(OtherEventQueue, WrapsOver150PushesAndPops) {
    OtherEventQueue q;
    OtherEvent e;
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(EnqueueOtherEvent(q, EventFrame(static_cast<std::uint8_t>(i))));
        ASSERT_TRUE(DequeueOtherEvent(q, e));
        ASSERT_EQ(e.count(), i);
        ASSERT_EQ((q.readIndex + q.count) % 100, q.writeIndex);
    }
    // 150 pushes and pops leave both indices at 150 % 100 = 50.
    EXPECT_EQ(q.writeIndex, 50);
    EXPECT_EQ(q.readIndex, 50);
    EXPECT_EQ(q.count, 0);
}

TEST(OtherEventQueue, PopFromEmptyLeavesEntry) {
    OtherEventQueue q;
    OtherEvent e;
    e.bytes[0] = 7;
    e.bytes[100] = TagNextPair;
    EXPECT_FALSE(DequeueOtherEvent(q, e));
    EXPECT_EQ(e.bytes[0], 7);
    EXPECT_EQ(e.tag(), TagNextPair);
}

TEST(OtherEventQueue, EmptyingClearsQueueAndCurrentEvent) {
    OtherEventQueue q;
    OtherEvent current;
    for (int i = 0; i < 3; ++i)
        EnqueueOtherEvent(q, EventFrame(9, TagCounterDrop));
    DequeueOtherEvent(q, current);
    EmptyOtherEventQueue(q, current);
    EXPECT_EQ(q.writeIndex, 0);
    EXPECT_EQ(q.readIndex, 0);
    EXPECT_EQ(q.count, 0);
    for (const OtherEvent& slot : q.slots)
        EXPECT_EQ(slot.bytes, OtherEvent{}.bytes);
    EXPECT_EQ(current.bytes, OtherEvent{}.bytes);
}

} // namespace
