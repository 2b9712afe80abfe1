// The waits of the connection code: one blocks, two keep the events flowing.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/event_loop.h"

// Blocks the thread for seconds × 1000 ms, rounded to an integer; no events run.
void SleepSeconds(Clock& clock, float seconds);

// Runs the loop until more than seconds have passed since the call.
void WaitSeconds(EventLoop& loop, float seconds);

// Runs the loop until at least ms milliseconds have passed since the call.
void WaitMilliseconds(EventLoop& loop, std::int16_t ms);
