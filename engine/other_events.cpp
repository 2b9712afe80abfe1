/*
 * Keeps opponent events in a ring of 100 fixed slots. Enqueue copies a frame's 101 payload bytes
 * into the write slot, dequeue copies the oldest out, and both advance their index modulo 100
 * while count tracks fullness.
 */
#include "engine/other_events.h"

bool EnqueueOtherEvent(OtherEventQueue& queue, const WireFrame& frame) {
    // Both tests must pass, and the index test keeps the slot access inside the array.
    if (queue.count >= OtherEventSlots || queue.writeIndex >= OtherEventSlots)
        return false;
    OtherEvent& slot = queue.slots[queue.writeIndex];
    for (std::size_t k = 0; k < OtherEventSize; ++k)
        slot.bytes[k] = frame[FrameAt::payload + k];
    ++queue.count;
    queue.writeIndex = static_cast<std::uint8_t>((queue.writeIndex + 1) % OtherEventSlots);
    return true;
}

bool DequeueOtherEvent(OtherEventQueue& queue, OtherEvent& entry) {
    if (queue.count == 0)
        return false;
    entry = queue.slots[queue.readIndex % OtherEventSlots];
    --queue.count;
    queue.readIndex = static_cast<std::uint8_t>((queue.readIndex + 1) % OtherEventSlots);
    return true;
}

void EmptyOtherEventQueue(OtherEventQueue& queue, OtherEvent& currentEvent) {
    queue = OtherEventQueue{};
    currentEvent = OtherEvent{};
}
