#pragma once

#include <functional>

// Runs `stop` (which stops and joins a background thread) on a helper thread
// while this, the user-interface thread, goes on carrying out the messages
// that other threads send it, and calls `nudge` now and then (to close a box
// the stopping thread has open). Returns when `stop` is done.
//
// A plain join here could wait forever: a thread that is ending may still be
// inside a call that sends to this thread's windows.
void stopWhilePumping(const std::function<void()>& stop, const std::function<void()>& nudge = {});
