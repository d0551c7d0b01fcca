#include "app/window/HotkeyFeedback.h"

#include "common/TickClock.h"
#include "engine/RowTexts.h"

std::string hotkeyNoticeText(const RowFacts& row) {
    if (row.kind == "Inert") {
        return {};
    }
    if (row.kind == "SetValue") {
        return row.name + ": " + row.value;
    }
    if (row.kind == "Add") {
        return row.name + ": " + addButtonText(row.amount); // it stays off: it has done what it says
    }
    // The state column's word, as the list shows it.
    return row.name + ": " + (row.active ? "Активно" : "Неактивно");
}

void HotkeyFeedback::rowFired(int row) {
    if (focused_.load(std::memory_order_relaxed)) {
        return;
    }
    const std::optional<RowFacts> facts = readRow(trainer_, row);
    if (!facts) {
        return;
    }
    const std::string text = hotkeyNoticeText(*facts);
    if (text.empty()) {
        return;
    }
    if (desktop_ != nullptr && desktop_->available()) {
        desktop_->notify(text, {});
        return;
    }
    const uint32_t now = clock_.now();
    std::lock_guard lock(mutex_);
    line_ = text;
    since_ = now;
}

std::optional<std::string> HotkeyFeedback::line(uint32_t now) const {
    std::lock_guard lock(mutex_);
    if (line_.empty() || now - since_ >= kShownMs) {
        return std::nullopt;
    }
    return line_;
}
