// The opponent event queue: frames about the opponent waiting for the mirror well.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/wire_frame.h"

// The tags (TagMoves .. TagIncomingEnd) are in wire_frame.h.

inline constexpr std::size_t OtherEventSize = 101;
inline constexpr std::size_t OtherEventSlots = 100;

// Bytes 16..116 of a received frame: byte 0 a count, 1..99 the body, 100 the tag.
struct OtherEvent {
    std::array<std::uint8_t, OtherEventSize> bytes{};

    std::uint8_t count() const { return bytes[0]; }
    std::uint8_t tag() const { return bytes[OtherEventSize - 1]; }

    bool operator==(const OtherEvent&) const = default;
};

struct OtherEventQueue {
    std::uint8_t writeIndex = 0;
    std::uint8_t readIndex = 0;
    std::uint8_t count = 0;
    std::array<OtherEvent, OtherEventSlots> slots{};

    bool operator==(const OtherEventQueue&) const = default;
};

// Stores frame bytes 16..116 in the next slot; false when the queue is full.
bool EnqueueOtherEvent(OtherEventQueue& queue, const WireFrame& frame);

// Copies the oldest event into `entry`; false (entry unchanged) when empty.
bool DequeueOtherEvent(OtherEventQueue& queue, OtherEvent& entry);

// Indices and count 0, every slot byte and every byte of currentEvent 0.
void EmptyOtherEventQueue(OtherEventQueue& queue, OtherEvent& currentEvent);
