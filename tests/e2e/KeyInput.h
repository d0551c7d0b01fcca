#pragma once

#include <cstdint>
#include <vector>

namespace e2e {

// DirectInput scan codes of the keys the tests press.
inline constexpr uint16_t kScanEsc = 0x01;
inline constexpr uint16_t kScanQ = 0x10;
inline constexpr uint16_t kScanW = 0x11;
inline constexpr uint16_t kScanLeftCtrl = 0x1D;
inline constexpr uint16_t kScanF1 = 0x3B;
inline constexpr uint16_t kScanF5 = 0x3F;
inline constexpr uint16_t kScanF6 = 0x40;
inline constexpr uint16_t kScanF7 = 0x41;
inline constexpr uint16_t kScanF8 = 0x42;

// Real key presses through SendInput, by scan code, as a keyboard makes them.
// The keys go down in the order given when the object is made and come up,
// in reverse order, when it goes: a failing check never leaves a key held.
class HeldKeys {
public:
    explicit HeldKeys(std::vector<uint16_t> scanCodes);
    ~HeldKeys() { release(); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    [[nodiscard]] bool allSent() const { return allSent_; }
    // Sends the key-down events again, as a held key repeats. Wine's DirectInput
    // learns of a key only from its events: a device acquired while the key is
    // already down sees it at the next repeat.
    void repeat();
    void release();

private:
    std::vector<uint16_t> scanCodes_;
    bool allSent_ = true;
    bool released_ = false;
};

// Presses and releases one key.
bool tapKey(uint16_t scanCode);

} // namespace e2e
