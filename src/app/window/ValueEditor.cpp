#include "app/window/ValueEditor.h"

namespace {

// The length of the UTF-8 sequence that starts with `lead`; a stray byte counts as one.
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

} // namespace

void ValueEditor::begin(std::string_view utf8) {
    chars_.clear();
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = std::min(sequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
        chars_.emplace_back(utf8.substr(at, length));
        at += length;
    }
    cursor_ = chars_.empty() ? 0 : chars_.size() - 1;
    editing_ = true;
}

void ValueEditor::turn(int step) {
    const auto size = static_cast<int>(kAlphabet.size());
    if (chars_.empty()) {
        chars_.emplace_back(1, kAlphabet[step > 0 ? 0 : 9]);
        cursor_ = 0;
        return;
    }
    std::string& shown = chars_[cursor_];
    const size_t found = shown.size() == 1 ? kAlphabet.find(shown[0]) : std::string_view::npos;
    int index = 0;
    if (found == std::string_view::npos) {
        index = step > 0 ? 0 : 9; // a character from the keyboard: a digit from here on
    } else {
        index = (static_cast<int>(found) + step + size) % size;
    }
    shown.assign(1, kAlphabet[static_cast<size_t>(index)]);
}

void ValueEditor::left() {
    if (cursor_ > 0) {
        --cursor_;
    }
}

void ValueEditor::right() {
    if (cursor_ + 1 < chars_.size()) {
        ++cursor_;
        return;
    }
    chars_.emplace_back("0");
    cursor_ = chars_.size() - 1;
}

void ValueEditor::erase() {
    if (chars_.empty()) {
        return;
    }
    chars_.erase(chars_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    if (cursor_ > 0 && cursor_ >= chars_.size()) {
        --cursor_;
    }
}

std::string ValueEditor::text() const {
    std::string joined;
    for (const std::string& c : chars_) {
        joined += c;
    }
    return joined;
}

size_t ValueEditor::cursorByte() const {
    size_t offset = 0;
    for (size_t i = 0; i < cursor_ && i < chars_.size(); ++i) {
        offset += chars_[i].size();
    }
    return offset;
}
