#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Messages made of pieces, joined in one call: a reader that names the field
// and the number in each of its refusals pays for one call at each, not for a
// chain of temporary strings and their clean-up (which the 32-bit runtime
// keeps whole, used or not).
[[nodiscard]] std::string joinedText(std::initializer_list<std::string_view> parts);

// A number's decimal digits, without a string of their own.
class DecimalText {
public:
    explicit DecimalText(uint64_t value);
    explicit DecimalText(int64_t value);
    [[nodiscard]] operator std::string_view() const { return {digits_ + start_, sizeof digits_ - start_}; }

private:
    char digits_[20];
    uint8_t start_ = sizeof digits_;
};
