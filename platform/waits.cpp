/*
 * Three waits: SleepSeconds blocks on the clock for a rounded number of milliseconds, while
 * WaitSeconds and WaitMilliseconds pump the event loop until enough time has passed on its
 * millisecond counter or a quit is requested.
 */
#include "platform/waits.h"

#include <algorithm>
#include <cmath>

void SleepSeconds(Clock& clock, float seconds) {
    // Repaired: a negative or NaN time slept forever; it sleeps 0 ms here.
    double ms = std::nearbyint(static_cast<double>(seconds * 1000.0f));
    // Also true for NaN, since every comparison with NaN is false; 0.0004 s rounds to 0 ms and
    // returns at once.
    if (!(ms > 0)) {
        return;
    }
    clock.Sleep(ms >= 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<std::uint32_t>(ms));
}

void WaitSeconds(EventLoop& loop, float seconds) {
    if (std::isnan(seconds)) {
        return;
    }
    // Repaired: measured on the millisecond counter, so a wait across midnight ends.
    double target = std::floor(static_cast<double>(seconds) * 1000.0) + 1.0;
    std::uint32_t start = loop.Now();
    while (!loop.QuitRequested()) {
        std::uint32_t elapsed = ElapsedMs(start, loop.Now());
        if (static_cast<float>(elapsed) / 1000.0f > seconds) {
            return;
        }
        double left = target - static_cast<double>(elapsed);
        // Waits for the milliseconds still to go, at least 1 and capped so the value fits in 32
        // bits.
        loop.PumpEvents(left >= 1.0 ? static_cast<std::uint32_t>(std::min(left, 4.0e9)) : 1u);
    }
}

void WaitMilliseconds(EventLoop& loop, std::int16_t ms) {
    std::uint32_t start = loop.Now();
    while (!loop.QuitRequested()) {
        std::uint32_t elapsed = ElapsedMs(start, loop.Now());
        if (ms <= 0 || elapsed >= static_cast<std::uint32_t>(ms)) {
            return;
        }
        loop.PumpEvents(static_cast<std::uint32_t>(ms) - elapsed);
    }
}
