#pragma once
// The list as the Win32 adapter presents it: callable from any thread. For the
// threaded tests, where the hotkey thread, the passes and the user interface
// all write rows.
#include "fakes/FakeWindows.h"

#include <mutex>

class LockedRowList final : public RowList {
public:
    void insertItem(int row, std::string_view text, uint32_t key) override {
        std::lock_guard lock(mutex_);
        rows_.insertItem(row, text, key);
    }
    void setItem(int row, int column, std::string_view text, std::optional<int> image) override {
        std::lock_guard lock(mutex_);
        rows_.setItem(row, column, text, image);
    }
    [[nodiscard]] int nextSelected(int start) const override {
        std::lock_guard lock(mutex_);
        return rows_.nextSelected(start);
    }
    void select(int row) override {
        std::lock_guard lock(mutex_);
        rows_.select(row);
    }

private:
    mutable std::mutex mutex_;
    FakeRowList rows_;
};
