#pragma once
// A hotkey binding written as its key codes, for tests.
#include "model/EntryTypes.h"

#include <cstdint>
#include <initializer_list>

inline HotkeyBinding bindingOf(std::initializer_list<KeyCode> keys) {
    HotkeyBinding result;
    for (const KeyCode key : keys) {
        result.keys[result.count++] = key;
    }
    return result;
}
