#pragma once

#include <chrono>
#include <stop_token>

// Waits `duration` on the steady clock unless a stop request comes first;
// true when the whole duration passed, false when a stop ended the wait (or
// was requested already).
//
// The wait is a plain condition variable woken by a stop callback. The
// stop-token waits of condition_variable_any lose the wake-up now and then
// with the mingw runtime under Wine (measured: a wait that misses a stop
// request made after it began), and their result is the predicate's, which
// cannot tell a stop from a wait that ran out.
[[nodiscard]] bool waitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop);
