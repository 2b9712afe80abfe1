/*
 * Reads the steady clock as milliseconds truncated to 32 bits, so the counter wraps, and sleeps
 * the calling thread.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

std::uint32_t RealClock::Now() const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

void RealClock::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
