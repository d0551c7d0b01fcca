#pragma once

#include "model/WindowServices.h"

#include <cstdint>
#include <string>
#include <vector>

// Stand-ins for the main window while the runtime's loader reads an archive:
// they keep the rows it inserts and the boxes it shows, so that inspect can
// print exactly what the runtime would build.
class RecordingRowList final : public RowList {
public:
    struct Row {
        std::string text;
        uint32_t key;
    };
    void insertItem(int row, std::string_view text, uint32_t key) override;
    void setItem(int, int, std::string_view, std::optional<int>) override {}
    [[nodiscard]] int nextSelected(int) const override { return -1; }
    void select(int) override {}

    std::vector<Row> rows;
};

class RecordingMessageBoxes final : public MessageBoxes {
public:
    struct Box {
        std::string text;
        std::string caption;
    };
    void show(std::string_view text, std::string_view caption, MessageIcon) override {
        boxes.push_back({std::string(text), std::string(caption)});
    }

    std::vector<Box> boxes;
};
