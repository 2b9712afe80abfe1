// The one-thread event loop: timers, descriptor readiness, posted callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/clock.h"

using TimerId = std::uint32_t; // 0 is never a timer
using WatchId = std::uint32_t; // 0 is never a watch

// Readiness bits of a watched descriptor.
enum : unsigned {
    FdRead = 1,
    FdWrite = 2,
    FdError = 4, // error or hang-up; always reported, need not be asked for
};

// Pass as a wait limit to wait until something happens.
inline constexpr std::uint32_t WaitForever = 0xFFFFFFFFu;

// Timers behave as the toolkit's timer: an interval in ms and an on/off
// switch; an interval of 0 never fires. Ticks lie on the interval's grid from
// the moment the timer was switched on; a late timer fires once and skips the
// ticks it missed. Switching on (from off) or setting the interval restarts
// the interval from now. A timer whose handler is running is not fired from a
// pump nested inside it. Timers due together fire in order of their
// deadlines, then of their creation.
//
// A turn of the loop runs, in this order: the poll hook, the callbacks posted
// before the turn, ready descriptors (in order of their watches), due timers.
// On a virtual clock the loop never sleeps: it advances the clock to the next
// deadline or to the end of the wait.
//
// Not thread-safe: everything is called from the loop's thread.
class EventLoop {
public:
    explicit EventLoop(Clock& clock);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    Clock& GetClock() const;
    std::uint32_t Now() const; // the clock's millisecond counter

    // A new timer, switched off.
    TimerId AddTimer(std::uint32_t intervalMs, std::function<void()> handler);
    void SetTimerEnabled(TimerId timer, bool on);
    void SetTimerInterval(TimerId timer, std::uint32_t intervalMs);
    bool TimerEnabled(TimerId timer) const;
    // Safe from the timer's own handler.
    void RemoveTimer(TimerId timer);

    // Calls handler with the ready bits while fd is ready for one of events.
    WatchId WatchFd(int fd, unsigned events, std::function<void(unsigned ready)> handler);
    void SetWatchEvents(WatchId watch, unsigned events);
    // Safe from the watch's own handler.
    void Unwatch(WatchId watch);

    // Runs fn on the next turn, after the callbacks posted before it.
    void Post(std::function<void()> fn);

    // Called at the start of every turn (the video layer feeds its events from
    // here). On the real clock the loop waits at most maxWaitMs between calls.
    void SetPollHook(std::function<void()> hook, std::uint32_t maxWaitMs);

    // One turn of the loop, waiting at most maxWaitMs for the first event;
    // may be called from inside any handler. Returns false when nothing could
    // ever happen (no timer on, no watch, nothing posted, no hook). Does
    // nothing after Quit.
    bool PumpEvents(std::uint32_t maxWaitMs = 0);

    // Turns until Quit; returns the code given to Quit, or -1 when the loop
    // runs out of anything to wait for.
    int Run();
    // Turns until ms have passed on the clock, or until Quit.
    void RunFor(std::uint32_t ms);

    // Ends Run and makes every pump return at once.
    void Quit(int code = 0);
    bool QuitRequested() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
