#include "common/JoinedText.h"

std::string joinedText(std::initializer_list<std::string_view> parts) {
    size_t size = 0;
    for (const std::string_view part : parts) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

DecimalText::DecimalText(uint64_t value) {
    do {
        digits_[--start_] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
}

DecimalText::DecimalText(int64_t value) : DecimalText(value < 0 ? uint64_t{0} - static_cast<uint64_t>(value)
                                                                 : static_cast<uint64_t>(value)) {
    if (value < 0) {
        digits_[--start_] = '-';
    }
}
