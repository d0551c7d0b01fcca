#include "input/linux/EvdevDecoding.h"

#include "input/linux/NativeKeyCodes.h"

#include <linux/input.h>

#include <algorithm>
#include <cstring>

void EvdevKeyDecoder::feed(std::span<const std::byte> bytes, std::vector<KeyEvent>& out) {
    constexpr size_t kRecord = sizeof(input_event);
    if (!partial_.empty()) {
        const size_t take = std::min(kRecord - partial_.size(), bytes.size());
        partial_.insert(partial_.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(take));
        bytes = bytes.subspan(take);
        if (partial_.size() < kRecord) {
            return;
        }
        record(partial_, out);
        partial_.clear();
    }
    while (bytes.size() >= kRecord) {
        record(bytes.first(kRecord), out);
        bytes = bytes.subspan(kRecord);
    }
    partial_.assign(bytes.begin(), bytes.end());
}

bool EvdevKeyDecoder::takeLost() {
    const bool lost = lost_;
    lost_ = false;
    return lost;
}

void EvdevKeyDecoder::record(std::span<const std::byte> bytes, std::vector<KeyEvent>& out) {
    input_event event{};
    std::memcpy(&event, bytes.data(), sizeof event);
    if (event.type == EV_SYN) {
        if (event.code == SYN_DROPPED) {
            dropping_ = true;
            lost_ = true;
        } else if (event.code == SYN_REPORT) {
            dropping_ = false;
        }
        return;
    }
    // Value 2 is the kernel's autorepeat of a key held down; DirectInput gives none either.
    if (dropping_ || event.type != EV_KEY || (event.value != 0 && event.value != 1)) {
        return;
    }
    if (const auto scanCode = scanCodeOfEvdev(event.code)) {
        out.push_back(KeyEvent{*scanCode, event.value == 1});
    }
}

bool isKeyboard(std::span<const uint8_t> keyBits) {
    const auto has = [&](unsigned code) {
        return code / 8 < keyBits.size() && ((keyBits[code / 8] >> (code % 8)) & 1u) != 0;
    };
    // BTN_JOYSTICK (0x120) to BTN_THUMBR (0x13E): joysticks' and game controllers' buttons.
    for (unsigned code = BTN_JOYSTICK; code <= BTN_THUMBR; ++code) {
        if (has(code)) {
            return false;
        }
    }
    for (unsigned code = 1; code < 256; ++code) {
        if (has(code) && scanCodeOfEvdev(code)) {
            return true;
        }
    }
    return false;
}
