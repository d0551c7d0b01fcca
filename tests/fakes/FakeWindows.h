#pragma once

#include "model/WindowServices.h"

#include <optional>
#include <string>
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
    void select(int row) override {
        selectCalls.push_back(row);
        if (row >= 0 && row < static_cast<int>(rows.size())) {
            rows[row].selected = true;
        }
    }

    std::vector<Row> rows;
    std::vector<SetCall> setCalls;
    std::vector<int> selectCalls;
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
