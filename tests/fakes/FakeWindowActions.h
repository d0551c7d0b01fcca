#pragma once

#include "app/window/WindowActions.h"

#include <string>
#include <vector>

// The trainer as the window's view model sees it: every call recorded as
// text ("press 2", "hotkey 1 ok"); the capture run is whatever the test sets.
class FakeWindowActions final : public WindowActions {
public:
    void select(int row) override { calls.push_back("select " + std::to_string(row)); }
    void setValue(std::string_view utf8) override { calls.push_back("value " + std::string(utf8)); }
    void press(int row) override { calls.push_back("press " + std::to_string(row)); }
    std::string openHotkey(int row) override {
        calls.push_back("open hotkey " + std::to_string(row));
        return keys;
    }
    bool startCapture() override {
        calls.push_back("capture");
        running = true;
        return true;
    }
    [[nodiscard]] bool capturing() const override { return running; }
    [[nodiscard]] std::string keysText() const override { return keys; }
    void closeHotkey(int row, bool ok) override {
        calls.push_back("close hotkey " + std::to_string(row) + (ok ? " ok" : " cancel"));
    }

    std::vector<std::string> calls;
    bool running = false;
    std::string keys;
};
