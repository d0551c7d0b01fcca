#pragma once

#include "fakes/EventLog.h"
#include "process/TargetThreads.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// The game's threads for tests: each hold() gives the next instruction
// pointers of `stands` (the last ones again once it runs out; none when
// empty), or refuses with `refuse`. Counts holds and releases, and logs
// "hold" and "release" in `log` when one is set.
class FakeTargetThreads final : public TargetThreads {
public:
    std::deque<std::vector<uint64_t>> stands;
    bool refuse = false;
    EventLog* log = nullptr;

    bool hold(std::vector<uint64_t>& instructionPointers) override {
        std::lock_guard lock(mutex_);
        ++holds_;
        if (log != nullptr) {
            log->add(refuse ? "hold refused" : "hold");
        }
        if (refuse) {
            return false;
        }
        ++held_;
        instructionPointers = stands.empty() ? std::vector<uint64_t>{} : stands.front();
        if (stands.size() > 1) {
            stands.pop_front();
        }
        return true;
    }
    void release() override {
        std::lock_guard lock(mutex_);
        ++releases_;
        held_ = 0;
        if (log != nullptr) {
            log->add("release");
        }
    }

    [[nodiscard]] int holds() const {
        std::lock_guard lock(mutex_);
        return holds_;
    }
    [[nodiscard]] int releases() const {
        std::lock_guard lock(mutex_);
        return releases_;
    }
    // Whether threads are held now: a hold not yet released.
    [[nodiscard]] bool holding() const {
        std::lock_guard lock(mutex_);
        return held_ != 0;
    }

private:
    mutable std::mutex mutex_;
    int holds_ = 0;
    int releases_ = 0;
    int held_ = 0;
};
