#pragma once

#include "model/EntryTypes.h"

#include <cstdint>
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>

// The name of a key: a DirectInput scan code's ("LCTRL"), or a game
// controller's ("PAD_A", "PAD_LB", "PAD_UP"); "???" for a code without one.
[[nodiscard]] std::string_view keyName(KeyCode code);

// The key code that keyName calls `name`, compared without regard to case
// ("lctrl" is LCTRL); none for "???" and for any other text.
[[nodiscard]] std::optional<KeyCode> keyCode(std::string_view name);

// Every named key, in code order, for callers that match names in text:
//   for (const NamedKey key : namedKeys()) ...
struct NamedKey {
    KeyCode code;
    std::string_view name;
};
class NamedKeys {
public:
    class Iterator {
    public:
        explicit Iterator(size_t index) : index_(index) {}
        NamedKey operator*() const;
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        size_t index_;
    };
    [[nodiscard]] Iterator begin() const { return Iterator(0); }
    [[nodiscard]] Iterator end() const;
};
[[nodiscard]] NamedKeys namedKeys();

// The text of a binding: every key's name followed by one space.
[[nodiscard]] std::string bindingText(const HotkeyBinding& binding);
