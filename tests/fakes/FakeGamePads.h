#pragma once

#include "input/GamePads.h"

#include <array>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Game controllers set by the test: each slot holds the keys down on its
// controller, or nothing when none is plugged in. Every read is recorded by
// slot. Safe to use from the thread that reads while a test watches.
class FakeGamePads final : public GamePads {
public:
    explicit FakeGamePads(bool available = true) : available_(available) {}

    void plug(int slot, PadButtons down = 0) { set(slot, down); }
    void press(int slot, PadButtons down) { set(slot, down); }
    void unplug(int slot) { set(slot, std::nullopt); }

    // The slots read so far, in order.
    [[nodiscard]] std::vector<int> reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    std::vector<int> takeReads() {
        std::lock_guard lock(mutex_);
        return std::exchange(reads_, {});
    }

    [[nodiscard]] bool available() const override { return available_; }
    [[nodiscard]] std::optional<PadButtons> read(int slot) override {
        std::lock_guard lock(mutex_);
        reads_.push_back(slot);
        return slots_.at(static_cast<size_t>(slot));
    }

private:
    void set(int slot, std::optional<PadButtons> down) {
        std::lock_guard lock(mutex_);
        slots_.at(static_cast<size_t>(slot)) = down;
    }

    const bool available_;
    mutable std::mutex mutex_;
    std::array<std::optional<PadButtons>, kSlots> slots_{};
    std::vector<int> reads_;
};
