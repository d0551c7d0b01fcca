#pragma once

#include "model/WindowServices.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Records what the logic asks of the main window's list.
class FakeRowList final : public RowList {
public:
    struct Row {
        std::string cells[3];
        std::optional<int> image;
        uint32_t key = 0;
        bool selected = false;
    };
    struct SetCall {
        int row;
        int column;
        std::string text;
        std::optional<int> image;
        friend bool operator==(const SetCall&, const SetCall&) = default;
    };

    void insertItem(int row, std::string_view text, uint32_t key) override {
        rows.insert(rows.begin() + row, Row{{std::string(text), {}, {}}, std::nullopt, key, false});
    }
    void setItem(int row, int column, std::string_view text, std::optional<int> image) override {
        setCalls.push_back({row, column, std::string(text), image});
        if (row >= 0 && row < static_cast<int>(rows.size()) && column >= 0 && column < 3) {
            rows[row].cells[column] = std::string(text);
            if (image) {
                rows[row].image = image;
            }
        }
    }
    [[nodiscard]] int nextSelected(int start) const override {
        for (int i = start + 1; i < static_cast<int>(rows.size()); ++i) {
            if (rows[i].selected) {
                return i;
            }
        }
        return -1;
    }
    // A single-selection list: the row selected is the only one.
    void select(int row) override {
        if (offOwnerThread) {
            ownerWork.push_back([this, row] { select(row); });
            return;
        }
        selectCalls.push_back(row);
        if (row >= 0 && row < static_cast<int>(rows.size())) {
            for (auto& r : rows) {
                r.selected = false;
            }
            rows[row].selected = true;
        }
    }
    void onOwnerThread(std::function<void()> work) override {
        if (offOwnerThread) {
            ownerWork.push_back(std::move(work));
        } else {
            work();
        }
    }
    // The owner thread's turn: runs what calls from elsewhere left for it.
    void runOwnerWork() {
        const bool wasOff = std::exchange(offOwnerThread, false);
        for (auto& work : std::exchange(ownerWork, {})) {
            work();
        }
        offOwnerThread = wasOff;
    }

    std::vector<Row> rows;
    std::vector<SetCall> setCalls;
    std::vector<int> selectCalls;
    // Calls come from another thread: a selection and owner-thread work wait
    // for runOwnerWork(), as the Win32 list posts them to its thread.
    bool offOwnerThread = false;
    std::vector<std::function<void()>> ownerWork;
};

// Records every message box.
class FakeMessageBoxes final : public MessageBoxes {
public:
    struct Box {
        std::string text;
        std::string caption;
        MessageIcon icon;
    };
    void show(std::string_view text, std::string_view caption, MessageIcon icon) override {
        boxes.push_back({std::string(text), std::string(caption), icon});
    }
    std::vector<Box> boxes;
};

// A value box holding a fixed text.
class FakeValueBox final : public ValueBox {
public:
    [[nodiscard]] std::string text() const override { return current; }
    std::string current;
};
