#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The value box edited with a controller: the cursor stands on one character;
// up and down turn it through kAlphabet (digits, a minus sign, a point), left
// and right move the cursor (right past the end adds a "0"), erase takes the
// character away. Characters are UTF-8 code points, so a text the keyboard
// typed is never cut in the middle of one.
class ValueEditor {
public:
    static constexpr std::string_view kAlphabet = "0123456789-.";

    // Starts on `utf8` with the cursor on its last character.
    void begin(std::string_view utf8);
    void end() { editing_ = false; }
    [[nodiscard]] bool editing() const { return editing_; }

    void up() { turn(+1); }
    void down() { turn(-1); }
    void left();
    void right();
    void erase();

    [[nodiscard]] std::string text() const;
    // The byte offset of the cursor's character in text().
    [[nodiscard]] size_t cursorByte() const;

private:
    void turn(int step);

    bool editing_ = false;
    std::vector<std::string> chars_;
    size_t cursor_ = 0; // == chars_.size() only when the text is empty
};
