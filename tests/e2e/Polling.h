#pragma once

#include <chrono>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;

// Asks `probe` again every 20 ms until it answers with something true (a true
// bool, a window handle, an engaged optional) or `timeout` has passed, and
// returns its last answer. Every wait for the trainer goes through here.
template <typename Probe>
auto pollFor(std::chrono::milliseconds timeout, Probe&& probe) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto answer = probe();
        if (static_cast<bool>(answer) || std::chrono::steady_clock::now() >= deadline) {
            return answer;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// How long the tests give the trainer for anything a user would wait for.
inline constexpr std::chrono::milliseconds kPatience = 15s;

} // namespace e2e
