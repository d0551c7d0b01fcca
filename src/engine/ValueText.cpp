#include "engine/ValueText.h"

#include "model/CodePage.h"
#include "model/ConfirmedAdress.h"

#include <array>
#include <bit>
#include <charconv>
#include <string_view>

namespace {

template <typename Real>
std::string shortest(Real value) {
    std::array<char, 64> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

// The OEM code page has no conversion of its own back to ANSI: the ANSI
// character that becomes each OEM byte, from the one conversion there is.
std::string oemToAnsi(std::string_view oem, const CodePage& codePage) {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) {
        all[static_cast<size_t>(b)] = static_cast<char>(b);
    }
    const std::string asOem = codePage.ansiToOem(all);
    std::array<char, 256> back{};
    back.fill('?');
    for (size_t b = asOem.size(); b-- > 0;) {
        back[static_cast<uint8_t>(asOem[b])] = static_cast<char>(b); // the lowest ANSI byte wins
    }
    std::string out;
    out.reserve(oem.size());
    for (const char c : oem) {
        out += back[static_cast<uint8_t>(c)];
    }
    return out;
}

std::string textOf(std::string_view bytes, uint8_t encoding, const CodePage& codePage) {
    switch (static_cast<TextEncoding>(encoding)) {
    case TextEncoding::Ansi:
        return codePage.ansiToUtf8(bytes);
    case TextEncoding::Utf16: {
        std::u16string units(bytes.size() / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                             static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        }
        // A code page of fewer code units than characters leaves zeros at the end.
        while (!units.empty() && units.back() == u'\0') {
            units.pop_back();
        }
        return codePage.ansiToUtf8(codePage.utf16ToAnsi(units));
    }
    case TextEncoding::Oem:
        return codePage.ansiToUtf8(oemToAnsi(bytes, codePage));
    }
    return {};
}

std::string hexPairs(std::string_view bytes) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * bytes.size());
    for (const char c : bytes) {
        out += kDigits[static_cast<uint8_t>(c) >> 4];
        out += kDigits[static_cast<uint8_t>(c) & 15];
    }
    return out;
}

} // namespace

std::string valueText(const ConfirmedAdress& entry, const CodePage& codePage) {
    const auto block = entry.bytes->bytes();
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
    switch (static_cast<ValueType>(entry.valueType)) {
    case ValueType::Byte:
    case ValueType::Word:
    case ValueType::Dword:
    case ValueType::Qword:
        return std::to_string(littleEndian(entry.value, inlineValueWidth(entry.valueType)));
    case ValueType::Float:
        return shortest(std::bit_cast<float>(static_cast<uint32_t>(littleEndian(entry.value, 4))));
    case ValueType::Double:
        return shortest(std::bit_cast<double>(littleEndian(entry.value, 8)));
    case ValueType::Text:
        return textOf(bytes, entry.textEncoding, codePage);
    case ValueType::ByteString:
        return hexPairs(bytes);
    }
    return {}; // a type of no later reader: it writes nothing either
}
