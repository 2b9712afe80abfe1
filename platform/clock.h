// The 32-bit millisecond counter (timeGetTime) on the real or a virtual clock.
#pragma once

#include <cstdint>

// Milliseconds from one reading of the counter to a later one; stays right
// across the wrap of the counter after 49.7 days.
inline std::uint32_t ElapsedMs(std::uint32_t since, std::uint32_t now) {
    return now - since;
}

class Clock {
public:
    virtual ~Clock() = default;
    // The millisecond counter; it wraps from 0xFFFFFFFF to 0.
    virtual std::uint32_t Now() const = 0;
    // Blocks the thread for ms milliseconds; no events run meanwhile.
    virtual void Sleep(std::uint32_t ms) = 0;
    // A virtual clock moves only when slept or advanced.
    virtual bool IsVirtual() const = 0;
};

// The system's monotonic clock.
class RealClock final : public Clock {
public:
    std::uint32_t Now() const override;
    void Sleep(std::uint32_t ms) override;
    bool IsVirtual() const override { return false; }
};

// A clock that tests drive: Sleep and Advance move it at once.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::uint32_t start = 0) : now(start) {}
    std::uint32_t Now() const override { return now; }
    void Sleep(std::uint32_t ms) override { now += ms; }
    bool IsVirtual() const override { return true; }
    void Advance(std::uint32_t ms) { now += ms; }

private:
    std::uint32_t now;
};
