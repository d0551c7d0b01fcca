#include "input/HotkeyText.h"

#include "input/KeyNames.h"

#include <algorithm>
#include <cstdio>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithName(std::string_view text, std::string_view name) {
    return text.size() >= name.size() &&
           std::ranges::equal(text.substr(0, name.size()), name, [](char a, char b) { return lower(a) == lower(b); });
}

// Where a key name may end: at the end of the text, at '+', or at a space.
bool atBoundary(std::string_view rest) { return rest.empty() || rest[0] == '+' || isSpace(rest[0]); }

std::string_view skipSpaces(std::string_view text) {
    while (!text.empty() && isSpace(text[0])) {
        text.remove_prefix(1);
    }
    return text;
}

// The text up to the next separator, for a message about an unknown name.
std::string_view wordAt(std::string_view text) {
    const size_t end = std::min(text.find('+', 1), text.find_first_of(" \t"));
    return text.substr(0, end);
}

// Names hold '+' and '-' ("NUM+", "VOLUME-", "-"), so '+' is a separator only
// where a whole name ends before it: of the names that start here, the longest
// that ends at a boundary wins. No name starts with '+', so the choice is never
// wrong: "NUM+F1" is NUM and F1, "NUM++F1" is NUM+ and F1.
struct KeyMatch {
    KeyCode code = 0;
    std::string_view name;
};

std::variant<KeyMatch, std::string> keyAt(std::string_view text) {
    NamedKey best{0, {}}; // no name is empty: none found yet
    for (const NamedKey key : namedKeys()) {
        if (startsWithName(text, key.name) && atBoundary(text.substr(key.name.size())) &&
            key.name.size() > best.name.size()) {
            best = key;
        }
    }
    if (!best.name.empty()) {
        return KeyMatch{best.code, best.name};
    }
    if (text.empty() || text[0] == '+') {
        return std::string("a key name must stand before and after every '+'");
    }
    // Built by appending: GCC 12 warns falsely on "text" + std::string (GCC bug 105651).
    return std::string("unknown key name \"")
        .append(wordAt(text))
        .append("\" (the names are those the hotkey dialog shows: LCTRL, RSHIFT, LALT, F1, A, 1, NUM+, SPACE, "
                "PAD_A, PAD_LB, ...)");
}

} // namespace

std::variant<HotkeyBinding, std::string> parseHotkeyText(std::string_view text) {
    HotkeyBinding binding;
    std::string_view rest = skipSpaces(text);
    if (rest.empty()) {
        return std::string("the hotkey is empty (leave the field out for none)");
    }
    for (;;) {
        auto key = keyAt(rest);
        if (auto* problem = std::get_if<std::string>(&key)) {
            return std::move(*problem);
        }
        const auto [code, name] = std::get<KeyMatch>(key);
        for (uint8_t i = 0; i < binding.count; ++i) {
            if (binding.keys[i] == code) {
                return std::string(keyName(code)) + " appears twice";
            }
        }
        if (binding.count == HotkeyBinding::kMaxKeys) {
            return std::string("more than ").append(std::to_string(HotkeyBinding::kMaxKeys)).append(" keys");
        }
        binding.keys[binding.count++] = code;
        rest = skipSpaces(rest.substr(name.size()));
        if (rest.empty()) {
            return binding;
        }
        if (rest[0] != '+') {
            return std::string("key names are joined with '+': expected '+' before \"").append(wordAt(rest)).append("\"");
        }
        rest = skipSpaces(rest.substr(1));
    }
}

std::string hotkeyText(const HotkeyBinding& binding) {
    const int count = std::min<int>(binding.count, HotkeyBinding::kMaxKeys);
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "" : "+";
        const KeyCode code = binding.keys[i];
        if (keyCode(keyName(code))) {
            text += keyName(code);
        } else {
            char number[8];
            std::snprintf(number, sizeof number, "0x%02X", static_cast<unsigned>(code));
            text += number;
        }
    }
    return text;
}
