// The text typed into the value box becomes an entry's value, read by the
// entry's value type.
#include "engine/NumberText.h"
#include "model/CodePage.h"
#include "model/ConfirmedAdress.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace {

// Longest text taken: every result, even UTF-16 at two bytes a character,
// then fits a block's 32-bit size. Longer texts are cut to this length.
constexpr size_t kMaxTextChars = std::numeric_limits<uint32_t>::max() / 2;

// The low `width` bytes of v, little-endian, at the front of value; the other bytes stay.
void storeLittleEndian(std::array<uint8_t, 8>& value, uint64_t v, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        value[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// A byte-string digit: 0-9 and A-F count, any other character is a 0 digit.
uint8_t byteStringDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint8_t>(c - 'A' + 10);
    }
    return 0;
}

// Pairs of hexadecimal digits, one byte each; "/x" stores the character x
// itself. An odd text is read as if it began with a 0.
std::string byteStringFromText(std::string_view upper) {
    std::string even;
    even.reserve(upper.size() + 1);
    if (upper.size() % 2 != 0) {
        even += '0';
    }
    even += upper;
    std::string out(even.size() / 2, '\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const char first = even[2 * i];
        const char second = even[2 * i + 1];
        out[i] = first == '/' ? second
                              : static_cast<char>(byteStringDigit(first) * 16 + byteStringDigit(second));
    }
    return out;
}

// The text in the form `encoding` asks for; empty optional for an unknown form.
std::optional<std::string> textInEncoding(const std::string& text, uint8_t encoding, const CodePage& codePage) {
    switch (static_cast<TextEncoding>(encoding)) {
    case TextEncoding::Ansi:
        return text;
    case TextEncoding::Utf16: {
        // Always two bytes a character; a code page that needs fewer code
        // units leaves zeros at the end.
        std::string out(2 * text.size(), '\0');
        const std::u16string units = codePage.ansiToUtf16(text);
        for (size_t i = 0; i < units.size() && 2 * i + 1 < out.size(); ++i) {
            out[2 * i] = static_cast<char>(units[i] & 0xFF);
            out[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        return out;
    }
    case TextEncoding::Oem: {
        std::string out = codePage.ansiToOem(text);
        out.resize(text.size(), '?'); // the same length, whatever the code page gives back
        return out;
    }
    }
    return std::nullopt;
}

// Gives the record's block exactly these bytes. A block of the same size is
// overwritten in place, after a private copy if another record shares it.
void storeBytes(ConfirmedAdress& record, std::string_view data) {
    const auto size = static_cast<uint32_t>(data.size());
    if (record.bytes->size() == size) {
        record.makeBytesPrivate();
    } else {
        record.allocate(size);
    }
    if (size != 0) {
        std::memcpy(record.bytes->data(), data.data(), size);
    }
}

// Numeric values live in `value`; the block is emptied. Releasing a shared
// block changes no other record's bytes.
void emptyBytes(ConfirmedAdress& record) {
    if (record.bytes->size() != 0) {
        record.allocate(0);
    }
}

} // namespace

int ConfirmedAdress::setValueFromText(std::string text, const CodePage& codePage) {
    if (text.empty()) {
        return -1;
    }
    if (valueType > static_cast<uint8_t>(ValueType::ByteString)) {
        return 0;
    }
    if (text.size() > kMaxTextChars) {
        text.resize(kMaxTextChars);
    }
    const auto type = static_cast<ValueType>(valueType);
    if (type == ValueType::Text) {
        auto encoded = textInEncoding(text, textEncoding, codePage);
        if (encoded) {
            storeBytes(*this, *encoded);
        }
        return 0;
    }

    // A lower-case h is a hexadecimal prefix too, and escaped byte-string letters are stored upper-case.
    text = codePage.toUpper(text);
    const std::string_view upper = text;
    const bool hexPrefix = !upper.empty() && upper.front() == 'H';
    if (pointerSized) {
        // An address is read and shown in hexadecimal, with or without the H.
        if (const auto number = scanHex64(hexPrefix ? upper.substr(1) : upper)) {
            storeLittleEndian(value, *number, 8);
        }
        emptyBytes(*this);
        return 0;
    }
    switch (type) {
    case ValueType::Byte:
    case ValueType::Word:
    case ValueType::Dword:
        if (hexPrefix) {
            // The whole 32-bit number lands in the first four bytes, whatever the width.
            if (const auto number = scanHex32(upper.substr(1))) {
                storeLittleEndian(value, *number, 4);
            }
        } else {
            storeLittleEndian(value, readDecimal32(upper), inlineValueWidth(valueType));
        }
        break;
    case ValueType::Qword:
        if (hexPrefix) {
            return -2;
        }
        storeLittleEndian(value, readDecimal64(upper), 8);
        break;
    case ValueType::Float:
        if (hexPrefix) {
            return -2;
        }
        storeLittleEndian(value, std::bit_cast<uint32_t>(roundToFloat(readReal(upper))), 4);
        break;
    case ValueType::Double:
        if (hexPrefix) {
            return -2;
        }
        storeLittleEndian(value, std::bit_cast<uint64_t>(readReal(upper)), 8);
        break;
    case ValueType::ByteString:
        storeBytes(*this, byteStringFromText(upper));
        return 0;
    case ValueType::Text:
        return 0;
    }
    if (bits.any() && type <= ValueType::Qword) {
        // The field's number: what lies above its bits is dropped, as a Byte drops what is above 255.
        storeLittleEndian(value, littleEndian(value) & bits.largest(), 8);
    }
    emptyBytes(*this);
    return 0;
}
