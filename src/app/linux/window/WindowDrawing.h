#pragma once

#include "app/window/WindowLayout.h"

#include <array>
#include <optional>
#include <string>

class WindowModel;

// The window drawn with Dear ImGui from the view model, what the main window
// of the Windows runtime holds in its order: the title, the list with its
// tick or cross and state, the value box and its label, the two buttons, the
// About item, the status line, and over them the hotkey dialog, About and the
// message boxes. Clicks and typing go back to the model; nothing is decided
// here. Used by the window's thread, between ImGui::NewFrame and ImGui::Render.
class WindowDrawing {
public:
    // `notice`: the line a hotkey left, while it is shown.
    void draw(WindowModel& model, const WindowLayout& layout, const std::optional<std::string>& notice);

private:
    void drawList(WindowModel& model, float width, float height, float scale);
    void drawSide(WindowModel& model, float width, const WindowLayout& layout);
    void drawValueBox(WindowModel& model, float width, float scale);
    void drawDialogs(WindowModel& model, float scale);

    std::array<char, 256> value_{}; // the value box's text as ImGui edits it
    std::string valueShown_;        // what value_ was last filled from
    int scrolledTo_ = -1;           // the row last scrolled into sight
    std::string popup_;             // the modal popup ImGui has open
};
