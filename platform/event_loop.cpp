/*
 * Implements the single-threaded loop: timers and descriptor watches live in id-keyed maps inside
 * Impl. Each Turn runs the hook, then the posted callbacks, then polls descriptors, then fires due
 * timers. Time is kept as a 64-bit count built from wrapping 32-bit clock readings, so deadlines
 * compare without wrapping. An entry whose handler is running is only marked removed, and the
 * dispatcher erases it after the handler returns; this lets handlers remove themselves and lets
 * nested pumps skip them. On a virtual clock the loop advances the clock instead of blocking in
 * poll.
 */
#include "platform/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace {

struct Timer {
    std::uint32_t interval = 0;
    bool enabled = false;
    bool running = false;
    bool removed = false;
    std::uint64_t deadline = 0;
    std::function<void()> handler;
};

struct Watch {
    int fd = -1;
    unsigned events = 0;
    bool running = false;
    bool removed = false;
    std::function<void(unsigned)> handler;
};

int PollTimeout(std::uint64_t ms) {
    // Waits too long for poll's int timeout, WaitForever among them, become -1, poll's endless
    // wait.
    return ms >= 0x7FFFFFFF ? -1 : static_cast<int>(ms);
}

bool Armed(const Timer& t) {
    // A timer fires only when it is on, has a nonzero interval, is not inside its own handler and
    // is not pending removal.
    return t.enabled && t.interval > 0 && !t.running && !t.removed;
}

} // namespace

struct EventLoop::Impl {
    // lastRaw starts at the reading taken at construction, so now counts milliseconds since the
    // loop was created.
    explicit Impl(Clock& c) : clock(c), lastRaw(c.Now()) {}

    Clock& clock;
    // The clock extended to 64 bits, so deadlines never wrap.
    std::uint32_t lastRaw;
    std::uint64_t now = 0;

    std::map<TimerId, Timer> timers;
    std::map<WatchId, Watch> watches;
    std::deque<std::function<void()>> posted;
    std::function<void()> hook;
    std::uint32_t hookMaxWait = WaitForever;
    TimerId nextTimer = 1;
    WatchId nextWatch = 1;
    bool quit = false;
    int quitCode = 0;

    std::uint64_t Update() {
        std::uint32_t raw = clock.Now();
        // Example: with lastRaw 0xFFFFFFF0 and raw 0x10, the unsigned difference is 0x20 ms, so
        // now keeps growing across the wrap.
        now += ElapsedMs(lastRaw, raw);
        lastRaw = raw;
        return now;
    }

    Timer* FindTimer(TimerId id) {
        auto it = timers.find(id);
        // An entry marked removed counts as gone, though it stays in the map until its handler
        // returns.
        return it == timers.end() || it->second.removed ? nullptr : &it->second;
    }

    // The earliest deadline of a timer that may fire now, if any.
    bool NextDeadline(std::uint64_t& deadline) const {
        bool found = false;
        for (const auto& [id, t] : timers) {
            // On equal deadlines the first one met, the lowest id, is kept.
            if (Armed(t) && (!found || t.deadline < deadline)) {
                deadline = t.deadline;
                found = true;
            }
        }
        return found;
    }

    void RunPosted() {
        // Later posts wait for the next turn; a nested pump takes from the same
        // queue, so the order holds across nesting.
        std::size_t count = posted.size();
        while (count-- > 0 && !posted.empty() && !quit) {
            // Moved out and popped before the call, so a pump nested inside fn does not run it
            // again.
            auto fn = std::move(posted.front());
            posted.pop_front();
            fn();
        }
    }

    // Polls the descriptors; returns the ready ones as (watch, bits).
    std::vector<std::pair<WatchId, unsigned>> PollFds(int timeoutMs) {
        std::vector<pollfd> fds;
        std::vector<WatchId> ids;
        for (const auto& [id, w] : watches) {
            // Skipping running watches keeps a nested pump from dispatching a watch inside its own
            // handler.
            if (w.running || w.removed || w.events == 0) {
                continue;
            }
            short ev = 0;
            if (w.events & FdRead) {
                ev |= POLLIN;
            }
            if (w.events & FdWrite) {
                ev |= POLLOUT;
            }
            fds.push_back({w.fd, ev, 0});
            ids.push_back(id);
        }
        std::vector<std::pair<WatchId, unsigned>> ready;
        if (fds.empty()) {
            // With no descriptor, an endless wait could never end.
            if (timeoutMs > 0) {
                // Here poll only sleeps; a zero or endless timeout skips the call and returns at
                // once.
                poll(nullptr, 0, timeoutMs);
            }
            return ready;
        }
        int n = poll(fds.data(), fds.size(), timeoutMs);
        if (n < 0) {
            // An interrupted poll (EINTR) reports nothing ready and prints no message.
            if (errno != EINTR) {
                std::fprintf(stderr, "event loop: poll failed: %s\n", std::strerror(errno));
            }
            return ready;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            short r = fds[i].revents;
            if (r == 0) {
                continue;
            }
            unsigned bits = 0;
            if (r & POLLIN) {
                bits |= FdRead;
            }
            if (r & POLLOUT) {
                bits |= FdWrite;
            }
            // Error and hang-up are reported even when not asked for, as FdError promises.
            if (r & (POLLERR | POLLHUP | POLLNVAL)) {
                bits |= FdError;
            }
            if (r & POLLNVAL) {
                // A closed descriptor would be reported on every turn.
                std::fprintf(stderr, "event loop: descriptor %d is not open\n", fds[i].fd);
                // Clearing events stops further polling of this descriptor; the watch stays and
                // its handler still gets this FdError once.
                watches[ids[i]].events = 0;
            }
            // Ready watches come out in map order, which is watch id order.
            ready.emplace_back(ids[i], bits);
        }
        return ready;
    }

    void DispatchFds(const std::vector<std::pair<WatchId, unsigned>>& ready) {
        for (auto [id, bits] : ready) {
            if (quit) {
                return;
            }
            auto it = watches.find(id);
            // An earlier handler in this batch may have unwatched it, or this may be a pump nested
            // inside its own handler.
            if (it == watches.end() || it->second.removed || it->second.running) {
                continue;
            }
            it->second.running = true;
            it->second.handler(bits);
            // The entry is looked up again after the handler; its running flag kept Unwatch from
            // erasing it, so it is still present.
            it = watches.find(id);
            it->second.running = false;
            if (it->second.removed) {
                watches.erase(it);
            }
        }
    }

    void FireDueTimers() {
        std::uint64_t t = Update();
        std::vector<std::pair<std::uint64_t, TimerId>> due;
        for (const auto& [id, timer] : timers) {
            // The due set is fixed against one reading t, so timers made or restarted by these
            // handlers wait at least until the next pass.
            if (Armed(timer) && timer.deadline <= t) {
                due.emplace_back(timer.deadline, id);
            }
        }
        // Sorting the (deadline, id) pairs gives deadline order, then creation order, because ids
        // only grow.
        std::sort(due.begin(), due.end());
        for (auto [deadline, id] : due) {
            if (quit) {
                return;
            }
            Timer* timer = FindTimer(id);
            // An earlier handler may have switched it off or restarted it.
            if (timer == nullptr || !Armed(*timer) || timer->deadline != deadline) {
                continue;
            }
            // Next tick on the grid, skipping the ticks missed; the handler may
            // still change it.
            std::uint64_t late = t - deadline;
            // Example: interval 100, deadline 1000, t 1250: late is 250, so the deadline becomes
            // 1000 + (2 + 1) * 100 = 1300; the ticks at 1100 and 1200 are skipped.
            timer->deadline = deadline + (late / timer->interval + 1) * timer->interval;
            timer->running = true;
            timer->handler();
            auto it = timers.find(id);
            it->second.running = false;
            // The timer is erased here only when its handler removed it.
            if (it->second.removed) {
                timers.erase(it);
            }
        }
    }

    bool Turn(std::uint32_t maxWaitMs) {
        if (quit) {
            return true;
        }
        if (hook) {
            // The hook runs at the start of every turn, even when nothing else is pending.
            hook();
        }
        RunPosted();
        if (quit) {
            return true;
        }

        std::uint64_t t = Update();
        bool anyWatch = std::any_of(watches.begin(), watches.end(), [](const auto& w) {
            return !w.second.removed && w.second.events != 0 && !w.second.running;
        });
        std::uint64_t deadline = 0;
        bool hasDeadline = NextDeadline(deadline);
        // Callbacks still queued, such as those posted during RunPosted, make this turn not wait.
        std::uint64_t wait = posted.empty() ? maxWaitMs : 0;
        if (hasDeadline) {
            // The wait is capped at the time left to the nearest armed deadline; a deadline
            // already past gives 0.
            wait = std::min<std::uint64_t>(wait, deadline > t ? deadline - t : 0);
        }
        bool forever = wait == WaitForever;
        bool idle = !anyWatch && !hook && !hasDeadline && posted.empty();
        // Only an endless wait with nothing to wake it returns at once; an idle finite wait still
        // waits and then returns false below.
        if (forever && idle) {
            return false;
        }

        std::vector<std::pair<WatchId, unsigned>> ready;
        // Polls without blocking; with nothing ready, it advances the clock by the wait, so timers
        // due by then fire in this turn.
        if (clock.IsVirtual()) {
            ready = PollFds(0);
            if (ready.empty() && wait > 0) {
                if (forever) {
                    // No deadline to advance to: only a descriptor or the hook can wake us.
                    ready = PollFds(PollTimeout(hook ? hookMaxWait : WaitForever));
                } else {
                    clock.Sleep(static_cast<std::uint32_t>(wait));
                }
            }
        } else {
            if (hook) {
                // The hook's limit caps the real wait, so the hook runs again in time.
                wait = std::min<std::uint64_t>(wait, hookMaxWait);
            }
            ready = PollFds(PollTimeout(wait));
        }
        DispatchFds(ready);
        // Timers fire after descriptors, against the time read again after the wait.
        FireDueTimers();
        return !idle;
    }
};

EventLoop::EventLoop(Clock& clock) : impl(std::make_unique<Impl>(clock)) {}
EventLoop::~EventLoop() = default;

Clock& EventLoop::GetClock() const {
    return impl->clock;
}
std::uint32_t EventLoop::Now() const {
    return impl->clock.Now();
}

TimerId EventLoop::AddTimer(std::uint32_t intervalMs, std::function<void()> handler) {
    TimerId id = impl->nextTimer++;
    // operator[] creates the entry with enabled false, so a new timer starts off.
    Timer& t = impl->timers[id];
    t.interval = intervalMs;
    t.handler = std::move(handler);
    return id;
}

void EventLoop::SetTimerEnabled(TimerId timer, bool on) {
    Timer* t = impl->FindTimer(timer);
    // Switching on an already-on timer does nothing, so its grid is kept.
    if (t == nullptr || t->enabled == on) {
        return;
    }
    t->enabled = on;
    if (on) {
        // Switching off keeps the old deadline; the next switch on replaces it.
        t->deadline = impl->Update() + t->interval;
    }
}

void EventLoop::SetTimerInterval(TimerId timer, std::uint32_t intervalMs) {
    Timer* t = impl->FindTimer(timer);
    if (t == nullptr) {
        return;
    }
    t->interval = intervalMs;
    // Restarts the interval from now, even when the value is unchanged or the timer is off.
    t->deadline = impl->Update() + intervalMs;
}

bool EventLoop::TimerEnabled(TimerId timer) const {
    const Timer* t = impl->FindTimer(timer);
    return t != nullptr && t->enabled;
}

void EventLoop::RemoveTimer(TimerId timer) {
    auto it = impl->timers.find(timer);
    if (it == impl->timers.end()) {
        return;
    }
    if (it->second.running) {
        // Only marked, because FireDueTimers erases it once its handler returns; FindTimer hides
        // it until then.
        it->second.removed = true;
        it->second.enabled = false;
    } else {
        impl->timers.erase(it);
    }
}

WatchId EventLoop::WatchFd(int fd, unsigned events, std::function<void(unsigned)> handler) {
    WatchId id = impl->nextWatch++;
    Watch& w = impl->watches[id];
    w.fd = fd;
    // FdError is dropped from the request because errors are always reported.
    w.events = events & (FdRead | FdWrite);
    w.handler = std::move(handler);
    return id;
}

void EventLoop::SetWatchEvents(WatchId watch, unsigned events) {
    auto it = impl->watches.find(watch);
    // A watch pending removal cannot be re-armed.
    if (it != impl->watches.end() && !it->second.removed) {
        it->second.events = events & (FdRead | FdWrite);
    }
}

void EventLoop::Unwatch(WatchId watch) {
    auto it = impl->watches.find(watch);
    if (it == impl->watches.end()) {
        return;
    }
    if (it->second.running) {
        // Only marked, because DispatchFds erases it once its handler returns.
        it->second.removed = true;
    } else {
        impl->watches.erase(it);
    }
}

void EventLoop::Post(std::function<void()> fn) {
    impl->posted.push_back(std::move(fn));
}

void EventLoop::SetPollHook(std::function<void()> hook, std::uint32_t maxWaitMs) {
    impl->hook = std::move(hook);
    impl->hookMaxWait = maxWaitMs;
}

bool EventLoop::PumpEvents(std::uint32_t maxWaitMs) {
    return impl->Turn(maxWaitMs);
}

int EventLoop::Run() {
    while (!impl->quit) {
        // A turn that could never be woken ends Run with -1 instead of blocking forever.
        if (!impl->Turn(WaitForever)) {
            std::fprintf(stderr, "event loop: nothing left to wait for\n");
            return -1;
        }
    }
    return impl->quitCode;
}

void EventLoop::RunFor(std::uint32_t ms) {
    std::uint32_t start = Now();
    while (!impl->quit) {
        // ElapsedMs keeps this right across the counter's wrap.
        std::uint32_t elapsed = ElapsedMs(start, Now());
        if (elapsed >= ms) {
            return;
        }
        // Each turn waits at most the time remaining, so a virtual clock is advanced exactly to
        // the end.
        impl->Turn(ms - elapsed);
    }
}

void EventLoop::Quit(int code) {
    // Only the first Quit's code is kept; later calls change nothing.
    if (!impl->quit) {
        impl->quit = true;
        impl->quitCode = code;
    }
}

bool EventLoop::QuitRequested() const {
    return impl->quit;
}
