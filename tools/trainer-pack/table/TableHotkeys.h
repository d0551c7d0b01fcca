#pragma once

#include "trainer-pack/table/CheatTable.h"
#include "model/EntryTypes.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// What a table's hotkey becomes: its action gives the row's kind.
enum class HotkeyAction {
    Toggle,   // Toggle Activation, and its (Allow Increase) and (Allow Decrease) forms
    SetValue, // Set Value, with the hotkey's value
};

struct ChosenHotkey {
    HotkeyAction action;
    HotkeyBinding binding;
    std::optional<std::string> value; // a Set Value hotkey's, as the table writes it
};

// The first of an entry's hotkeys whose action and keys a trainer has (a row
// has one hotkey). Every other goes into `leftOut` as a phrase that says why
// ("hotkey 2 (Increase Value, key codes 17+49) left out: ..."): a few one by
// one, then how many more.
[[nodiscard]] std::optional<ChosenHotkey> chooseHotkey(std::span<const TableHotkey> hotkeys,
                                                       std::vector<std::string>& leftOut);
