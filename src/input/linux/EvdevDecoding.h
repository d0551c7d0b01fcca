#pragma once

#include "input/KeyboardDevice.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What an evdev device's bytes mean to the runtime: its records (struct
// input_event) as key events in scan codes, and from its key bits whether it
// is a keyboard to follow. Outside bytes: nothing here trusts them.

// Takes the records that read(2) gives of an evdev device and appends their
// key events, in scan codes (NativeKeyCodes), to a list. Read(2) hands out
// whole records, but bytes are kept across calls all the same. Autorepeat is
// no new key-down. When the kernel's buffer overflowed (SYN_DROPPED), the
// records up to the next SYN_REPORT are dropped, as the kernel documents, and
// the loss is reported once, so that the caller reads the whole key state.
class EvdevKeyDecoder {
public:
    // Appends the key events of `bytes` to `out`.
    void feed(std::span<const std::byte> bytes, std::vector<KeyEvent>& out);
    // True once after events were lost.
    [[nodiscard]] bool takeLost();

private:
    void record(std::span<const std::byte> bytes, std::vector<KeyEvent>& out);

    std::vector<std::byte> partial_; // the start of a record the last feed cut
    bool dropping_ = false;          // between SYN_DROPPED and the next SYN_REPORT
    bool lost_ = false;
};

// Whether a device whose EV_KEY bits (EVIOCGBIT, bit i of byte i / 8) are
// `keyBits` is followed as a keyboard: it has a key the runtime names, and no
// game controller's or joystick's buttons (controllers are SDL's).
[[nodiscard]] bool isKeyboard(std::span<const uint8_t> keyBits);
