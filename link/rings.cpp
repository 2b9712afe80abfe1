/*
 * Append writes bytes at write and TakeFrame copies FrameSize bytes from read, each index wrapping
 * modulo RingSize.
 */
#include "link/rings.h"

void ByteRing::Append(std::span<const std::uint8_t> data) {
    for (std::uint8_t b : data) {
        bytes[static_cast<std::size_t>(write)] = b;
        write = (write + 1) % RingSize;
    }
}

WireFrame ByteRing::TakeFrame() {
    WireFrame f;
    for (std::size_t i = 0; i < FrameSize; ++i) {
        f.bytes[i] = bytes[static_cast<std::size_t>(read)];
        read = (read + 1) % RingSize;
    }
    return f;
}
