#include "model/FileNamePart.h"

namespace {

constexpr char kStandIn = '_';

// Every character Windows refuses in a name is ASCII, and no byte of a UTF-8
// sequence of more than one byte is: the other bytes can pass as they are.
bool refusedInNames(unsigned char c) {
    constexpr std::string_view kRefused = "<>:\"/\\|?*";
    return c < 0x20 || c == 0x7F || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

bool startsCharacter(unsigned char c) {
    return (c & 0xC0u) != 0x80u;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices, whatever follows their first dot.
bool isDeviceName(std::string_view name) {
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    if (name.size() != 3 && name.size() != 4) {
        return false;
    }
    char base[4] = {};
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        base[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view upper(base, name.size());
    if (upper.size() == 3) {
        return upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL";
    }
    return (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' && upper[3] <= '9';
}

} // namespace

std::string fileNamePart(std::string_view text, size_t maxChars) {
    std::string part;
    size_t chars = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (startsCharacter(byte) && ++chars > maxChars) {
            break;
        }
        part += refusedInNames(byte) ? kStandIn : c;
    }
    const size_t first = part.find_first_not_of(' ');
    part.erase(0, first == std::string::npos ? part.size() : first);
    while (!part.empty() && (part.back() == ' ' || part.back() == '.')) {
        part.pop_back();
    }
    if (part.empty()) {
        return std::string(1, kStandIn);
    }
    return isDeviceName(part) ? kStandIn + part : part;
}
