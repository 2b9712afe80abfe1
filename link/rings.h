// The send and receive rings of whole frames.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/wire_frame.h"

inline constexpr std::int32_t RingSize = 34816; // 128 frames

// A byte ring; empty when both indices are equal, so it holds at most
// RingSize - 1 bytes.
struct ByteRing {
    std::array<std::uint8_t, RingSize> bytes{};
    std::int32_t read = 0;
    std::int32_t write = 0;

    std::int32_t Used() const { return (write - read + RingSize) % RingSize; }
    std::int32_t Free() const { return RingSize - 1 - Used(); }
    void Empty() { read = write = 0; }

    // Appends bytes at write; the caller has checked the room.
    void Append(std::span<const std::uint8_t> data);
    // Takes one whole frame at read (frames never straddle the end).
    WireFrame TakeFrame();
};
