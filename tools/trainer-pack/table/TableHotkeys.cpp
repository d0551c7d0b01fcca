#include "trainer-pack/table/TableHotkeys.h"

#include "trainer-pack/table/TableText.h"
#include "trainer-pack/table/VirtualKeys.h"

#include <algorithm>
#include <charconv>
#include <variant>

namespace {

// An entry whose hotkeys are left out gets one line each, up to this many.
constexpr size_t kMaxHotkeyLines = 4;

std::optional<HotkeyAction> actionOf(std::string_view action) {
    const std::string lower = lowered(action);
    if (lower.starts_with("toggle activation")) {
        return HotkeyAction::Toggle;
    }
    if (lower == "set value") {
        return HotkeyAction::SetValue;
    }
    return std::nullopt;
}

// The binding of the table's keys, or why there is none.
std::variant<HotkeyBinding, std::string> bindingOf(const TableHotkey& hotkey) {
    HotkeyBinding binding;
    if (hotkey.keys.empty()) {
        return std::string("it has no keys");
    }
    for (const std::string& key : hotkey.keys) {
        uint32_t virtualKey = 0;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), virtualKey);
        if (ec != std::errc() || end != key.data() + key.size()) {
            return "\"" + oneLine(key, 20) + "\" is not a key code";
        }
        const auto code = keyCodeOfVirtualKey(virtualKey);
        if (!code) {
            return whyNoKeyCode(virtualKey);
        }
        // Two codes for one key (VK_CONTROL and VK_LCONTROL) are one key of the binding.
        if (std::find(binding.keys, binding.keys + binding.count, *code) != binding.keys + binding.count) {
            continue;
        }
        if (binding.count == HotkeyBinding::kMaxKeys) {
            return "it has more than " + std::to_string(HotkeyBinding::kMaxKeys) + " keys";
        }
        binding.keys[binding.count++] = *code;
    }
    return binding;
}

std::string hotkeyLabel(const TableHotkey& hotkey, size_t index) {
    std::string keys;
    for (size_t i = 0; i < hotkey.keys.size() && i < 8; ++i) {
        keys += (i == 0 ? "" : "+") + oneLine(hotkey.keys[i], 8);
    }
    return "hotkey " + std::to_string(index + 1) + " (" + oneLine(hotkey.action, 40) + ", key codes " +
           (keys.empty() ? std::string("none") : keys) + ")";
}

} // namespace

std::optional<ChosenHotkey> chooseHotkey(std::span<const TableHotkey> hotkeys, std::vector<std::string>& leftOut) {
    std::optional<ChosenHotkey> chosen;
    size_t said = 0;
    size_t unsaid = 0;
    const auto leaveOut = [&](size_t index, const std::string& why) {
        if (said == kMaxHotkeyLines) {
            ++unsaid;
            return;
        }
        ++said;
        leftOut.push_back(hotkeyLabel(hotkeys[index], index) + " left out: " + why);
    };
    for (size_t i = 0; i < hotkeys.size(); ++i) {
        const TableHotkey& hotkey = hotkeys[i];
        const auto action = actionOf(hotkey.action);
        if (!action) {
            leaveOut(i, "the action \"" + oneLine(hotkey.action, 40) + "\" is not one a trainer has");
            continue;
        }
        auto binding = bindingOf(hotkey);
        if (const auto* why = std::get_if<std::string>(&binding)) {
            leaveOut(i, *why);
            continue;
        }
        if (chosen) {
            leaveOut(i, "a trainer's row has one hotkey, and it takes the first");
            continue;
        }
        chosen = ChosenHotkey{*action, std::get<HotkeyBinding>(binding), hotkey.value};
    }
    if (unsaid > 0) {
        leftOut.push_back(std::to_string(unsaid) + " more hotkeys left out");
    }
    return chosen;
}
