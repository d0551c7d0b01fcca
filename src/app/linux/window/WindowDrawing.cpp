#include "app/linux/window/WindowDrawing.h"

#include "app/window/WindowModel.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr ImU32 kFocusColour = IM_COL32(255, 196, 0, 255);
const ImVec4 kTick{0.35f, 0.85f, 0.35f, 1.0f};
const ImVec4 kCross{0.95f, 0.3f, 0.3f, 1.0f};
const ImVec4 kNotice{1.0f, 0.85f, 0.3f, 1.0f};

// The texts of the Windows runtime's resources.
constexpr const char* kValueLabel = "Значение:";
constexpr const char* kSetHotkey = "Установить горячую клавишу";
constexpr const char* kAboutItem = "About Trainer_for_kv..."; // the system menu's item, its mnemonic shown as Windows shows it
constexpr const char* kAboutCaption = "About Trainer";
constexpr const char* kAboutText = "This trainer is made with KestrelVantage";
constexpr const char* kHotkeyCaption = "Dialog";
constexpr const char* kHotkeyHelp = "Для настройки горячей клавиши нажмите кнопку \"Изменить сейчас\", затем нажмите на "
                                    "клавиатуре нужные клавиши и удерживайте их, пока не появится кнопка \"OK\"";
constexpr const char* kEditNow = "Edit now";
constexpr const char* kOk = "OK";

// A message box's text with its tabs as the columns they stand for (every
// 8 characters), since ImGui draws no tab stops.
std::string withoutTabs(std::string_view text) {
    std::string out;
    size_t column = 0;
    for (const char c : text) {
        if (c == '\t') {
            do {
                out += ' ';
                ++column;
            } while (column % 8 != 0);
            continue;
        }
        out += c;
        if (c == '\n') {
            column = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column; // a character, not the middle of one
        }
    }
    return out;
}

// A frame around the item just drawn when it has the focus.
void ringIf(bool focused, float scale) {
    if (focused) {
        const float gap = 2.0f * scale;
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - gap, min.y - gap), ImVec2(max.x + gap, max.y + gap),
                                            kFocusColour, 3.0f * scale, 0, 2.0f * scale);
    }
}

bool button(const char* text, WindowFocus which, WindowModel& model, ImVec2 size, float scale) {
    const bool clicked = ImGui::Button(text, size);
    ringIf(model.focus() == which, scale);
    if (clicked) {
        model.click(which);
    }
    return clicked;
}

} // namespace

void WindowDrawing::draw(WindowModel& model, const WindowLayout& layout, const std::optional<std::string>& notice) {
    const float scale = layout.scale;
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(screen->Pos);
    ImGui::SetNextWindowSize(screen->Size);
    constexpr ImGuiWindowFlags kWhole = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##trainer", nullptr, kWhole);

    // Under gamescope there is no title bar: the title is said inside too.
    ImGui::TextWrapped("%s", model.title().c_str());
    ImGui::Separator();

    const ImGuiStyle& style = ImGui::GetStyle();
    const float lineHeight = ImGui::GetTextLineHeightWithSpacing();
    float below = 0;
    if (!model.status().empty()) {
        below += lineHeight + style.ItemSpacing.y * 2;
    }
    if (notice) {
        below += lineHeight;
    }
    const ImVec2 room = ImGui::GetContentRegionAvail();
    const float sideWidth = std::min(room.x * 0.4f, 260.0f * scale);
    const float listWidth = room.x - sideWidth - style.ItemSpacing.x * 2;
    drawList(model, listWidth, std::max(room.y - below, lineHeight * 3), scale);
    ImGui::SameLine(0, style.ItemSpacing.x * 2);
    drawSide(model, sideWidth, layout);

    if (!model.status().empty()) {
        ImGui::Separator();
        ImGui::TextWrapped("%s", model.status().c_str());
    }
    if (notice) {
        ImGui::TextColored(kNotice, "%s", notice->c_str());
    }
    ImGui::End();
    drawDialogs(model, scale);
}

void WindowDrawing::drawList(WindowModel& model, float width, float height, float scale) {
    constexpr ImGuiTableFlags kTable = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersOuter |
                                       ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY;
    if (ImGui::BeginTable("##rows", 3, kTable, ImVec2(width, height))) {
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Название", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Состояние", ImGuiTableColumnFlags_WidthFixed, 90.0f * scale);
        ImGui::TableSetupColumn("Горячая клавиша", ImGuiTableColumnFlags_WidthFixed, 150.0f * scale);
        ImGui::TableHeadersRow();
        const std::vector<RowFacts>& rows = model.rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            const RowFacts& row = rows[i];
            const int index = static_cast<int>(i);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::PushID(index);
            // The list's row icons: a tick where the place was reached, else a cross.
            ImGui::TextColored(row.reachable ? kTick : kCross, "%s", row.reachable ? "✔" : "✘");
            ImGui::SameLine();
            const bool selected = model.selected() == index;
            if (ImGui::Selectable(row.name.c_str(), selected, ImGuiSelectableFlags_SpanAllColumns)) {
                model.clickRow(index);
            }
            if (selected && scrolledTo_ != index) {
                ImGui::SetScrollHereY();
                scrolledTo_ = index;
            }
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(row.active ? "Активно" : "");
            ImGui::TableSetColumnIndex(2);
            ImGui::TextUnformatted(row.hotkey.c_str());
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ringIf(model.focus() == WindowFocus::List, scale);
}

void WindowDrawing::drawSide(WindowModel& model, float width, const WindowLayout& layout) {
    const float scale = layout.scale;
    // The two large buttons of the Windows dialog; a compact screen gets them lower.
    const float bigButton = (layout.compact ? 52.0f : 64.0f) * scale;
    ImGui::BeginGroup();
    ImGui::PushItemWidth(width);
    const SidePanel& side = model.side();
    if (side.valueShown) {
        ImGui::TextUnformatted(kValueLabel);
        drawValueBox(model, width, scale);
    }
    ImGui::Dummy(ImVec2(0, 4.0f * scale));
    button((side.caption + "##action").c_str(), WindowFocus::ActionButton, model, ImVec2(width, bigButton), scale);
    ImGui::Dummy(ImVec2(0, 4.0f * scale));
    button(kSetHotkey, WindowFocus::HotkeyButton, model, ImVec2(width, bigButton), scale);
    ImGui::Dummy(ImVec2(0, 4.0f * scale));
    button(kAboutItem, WindowFocus::AboutButton, model, ImVec2(width, 0), scale);
    ImGui::PopItemWidth();
    ImGui::EndGroup();
}

void WindowDrawing::drawValueBox(WindowModel& model, float width, float scale) {
    const std::string text = model.valueText();
    if (const auto cursor = model.valueCursor()) {
        // Edited with the controller: the text with its cursor's character marked.
        const ImVec2 start = ImGui::GetCursorScreenPos();
        const ImVec2 size(width, ImGui::GetFrameHeight());
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(start, ImVec2(start.x + size.x, start.y + size.y), ImGui::GetColorU32(ImGuiCol_FrameBg));
        const ImVec2 pad = ImGui::GetStyle().FramePadding;
        const float before = ImGui::CalcTextSize(text.c_str(), text.c_str() + *cursor).x;
        size_t after = *cursor + 1;
        while (after < text.size() && (static_cast<unsigned char>(text[after]) & 0xC0) == 0x80) {
            ++after; // the whole UTF-8 character
        }
        const size_t end = std::min(after, text.size());
        const float mark = *cursor < end ? ImGui::CalcTextSize(text.c_str() + *cursor, text.c_str() + end).x : 0.0f;
        draw->AddRectFilled(ImVec2(start.x + pad.x + before, start.y + pad.y / 2),
                            ImVec2(start.x + pad.x + before + std::max(mark, 6.0f * scale), start.y + size.y - pad.y / 2),
                            kFocusColour);
        draw->AddText(ImVec2(start.x + pad.x, start.y + pad.y), ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
        ImGui::Dummy(size);
        ringIf(true, scale);
        return;
    }
    if (text != valueShown_) {
        std::memset(value_.data(), 0, value_.size());
        std::memcpy(value_.data(), text.data(), std::min(text.size(), value_.size() - 1));
        valueShown_ = text;
    }
    const bool entered = ImGui::InputText("##value", value_.data(), value_.size(), ImGuiInputTextFlags_EnterReturnsTrue);
    if (ImGui::IsItemActivated()) {
        model.click(WindowFocus::ValueBox);
    }
    ringIf(model.focus() == WindowFocus::ValueBox, scale);
    if (std::string typed(value_.data()); typed != valueShown_) {
        valueShown_ = typed;
        model.typeValue(typed);
    }
    if (entered) {
        model.click(WindowFocus::ActionButton); // Enter applies what was typed
    }
}

void WindowDrawing::drawDialogs(WindowModel& model, float scale) {
    std::string wanted;
    if (const ViewNotice* message = model.message()) {
        wanted = (message->caption.empty() ? std::string(" ") : message->caption) + "##message" +
                 std::to_string(message->number);
    } else if (model.dialog() == WindowDialog::About) {
        wanted = std::string(kAboutCaption) + "##about";
    } else if (model.dialog() == WindowDialog::Hotkey) {
        wanted = std::string(kHotkeyCaption) + "##hotkey";
    }
    if (!popup_.empty() && popup_ != wanted) {
        // A modal popup that is not ended stays open and holds every click: end it here.
        if (ImGui::BeginPopupModal(popup_.c_str())) {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        popup_.clear();
    }
    if (wanted.empty()) {
        return;
    }
    if (popup_ != wanted) {
        ImGui::OpenPopup(wanted.c_str());
        popup_ = wanted;
    }
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(screen->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    constexpr ImGuiWindowFlags kDialog =
        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopupModal(wanted.c_str(), nullptr, kDialog)) {
        return;
    }
    const float wide = 420.0f * scale;
    if (const ViewNotice* message = model.message()) {
        ImGui::PushTextWrapPos(wide);
        ImGui::TextUnformatted(withoutTabs(message->text).c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        button(kOk, WindowFocus::Ok, model, ImVec2(120.0f * scale, 0), scale);
        ringIf(true, scale);
    } else if (model.dialog() == WindowDialog::About) {
        ImGui::TextUnformatted(kAboutText);
        ImGui::SameLine(0, 20.0f * scale);
        button(kOk, WindowFocus::Ok, model, ImVec2(80.0f * scale, 0), scale);
        ringIf(true, scale);
    } else {
        ImGui::PushTextWrapPos(wide);
        ImGui::TextUnformatted(kHotkeyHelp);
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        const float editWidth = 150.0f * scale;
        if (model.hotkeyButtonsShown()) {
            button(kEditNow, WindowFocus::EditNow, model, ImVec2(editWidth, 0), scale);
        } else {
            ImGui::Dummy(ImVec2(editWidth, ImGui::GetFrameHeight())); // hidden during a run
        }
        ImGui::SameLine();
        std::array<char, 128> keys{};
        const std::string& text = model.keysText();
        std::memcpy(keys.data(), text.data(), std::min(text.size(), keys.size() - 1));
        ImGui::SetNextItemWidth(wide - editWidth - ImGui::GetStyle().ItemSpacing.x);
        ImGui::InputText("##keys", keys.data(), keys.size(), ImGuiInputTextFlags_ReadOnly);
        if (model.hotkeyButtonsShown()) {
            button(kOk, WindowFocus::Ok, model, ImVec2(wide, 0), scale);
        } else {
            ImGui::Dummy(ImVec2(wide, ImGui::GetFrameHeight()));
        }
    }
    ImGui::EndPopup();
}
