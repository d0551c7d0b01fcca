#include "input/linux/EvdevDecoding.h"

#include "input/linux/KeyEventText.h"

#include <linux/input.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The records a USB keyboard gives, laid out as read(2) hands them over: a
// scan code (EV_MSC) before each key, and a report closing each frame.
struct Record {
    uint16_t type;
    uint16_t code;
    int32_t value;
};

std::vector<std::byte> bytesOf(std::initializer_list<Record> records) {
    std::vector<std::byte> bytes;
    long usec = 0;
    for (const Record& r : records) {
        input_event event{};
        event.time.tv_sec = 1700000000;
        event.time.tv_usec = usec += 1000;
        event.type = r.type;
        event.code = r.code;
        event.value = r.value;
        const auto* raw = reinterpret_cast<const std::byte*>(&event);
        bytes.insert(bytes.end(), raw, raw + sizeof event);
    }
    return bytes;
}

constexpr Record report{EV_SYN, SYN_REPORT, 0};
constexpr Record dropped{EV_SYN, SYN_DROPPED, 0};
constexpr Record key(uint16_t code, int32_t value) {
    return {EV_KEY, code, value};
}
constexpr Record scan(int32_t usage) {
    return {EV_MSC, MSC_SCAN, usage};
}

std::vector<std::string> decode(EvdevKeyDecoder& decoder, const std::vector<std::byte>& bytes) {
    std::vector<KeyEvent> out;
    decoder.feed(bytes, out);
    return keyEventTexts(out);
}

TEST(EvdevDecodingTest, KeysOfAFramesAndTapsInOrderAsScanCodes) {
    EvdevKeyDecoder decoder;
    // Left Ctrl held, F1 tapped, Right Ctrl and Up tapped together, Ctrl let go.
    const auto bytes = bytesOf({
        scan(0x700e0), key(KEY_LEFTCTRL, 1), report,
        scan(0x7003a), key(KEY_F1, 1), report,
        scan(0x7003a), key(KEY_F1, 0), report,
        scan(0x700e4), key(KEY_RIGHTCTRL, 1), scan(0x70052), key(KEY_UP, 1), report,
        scan(0x700e4), key(KEY_RIGHTCTRL, 0), scan(0x70052), key(KEY_UP, 0), report,
        scan(0x700e0), key(KEY_LEFTCTRL, 0), report,
    });
    const std::vector<std::string> expected = {
        "LCTRL down", "F1 down", "F1 up", "RCTRL down", "UP down", "RCTRL up", "UP up", "LCTRL up",
    };
    EXPECT_EQ(decode(decoder, bytes), expected);
    EXPECT_FALSE(decoder.takeLost());
}

TEST(EvdevDecodingTest, AutorepeatAndOtherDevicesRecordsAreNoKeys) {
    EvdevKeyDecoder decoder;
    const auto bytes = bytesOf({
        key(KEY_A, 1), report,
        key(KEY_A, 2), report, key(KEY_A, 2), report, // held: the kernel's repeat
        {EV_LED, LED_NUML, 1}, report,
        {EV_REL, REL_X, 5}, key(BTN_LEFT, 1), report,  // a mouse's part of a combined device
        key(KEY_F13, 1), report,                       // a key without a scan code
        key(KEY_A, 7), report,                         // no value the kernel sends
        key(KEY_A, 0), report,
    });
    const std::vector<std::string> expected = {"A down", "A up"};
    EXPECT_EQ(decode(decoder, bytes), expected);
}

TEST(EvdevDecodingTest, AfterAnOverflowTheRestOfTheFrameIsDroppedAndTheLossReportedOnce) {
    EvdevKeyDecoder decoder;
    const auto bytes = bytesOf({
        key(KEY_Q, 1), report,
        dropped, key(KEY_Q, 0), key(KEY_W, 1), report, // what the kernel leaves of a lost frame
        key(KEY_E, 1), report,
    });
    const std::vector<std::string> expected = {"Q down", "E down"};
    EXPECT_EQ(decode(decoder, bytes), expected);
    EXPECT_TRUE(decoder.takeLost());
    EXPECT_FALSE(decoder.takeLost());
}

TEST(EvdevDecodingTest, ARecordCutAcrossReadsIsKeptUntilItIsWhole) {
    const auto bytes = bytesOf({key(KEY_ESC, 1), report, key(KEY_ESC, 0), report});
    const std::vector<std::string> expected = {"ESC down", "ESC up"};
    for (size_t cut : {size_t{1}, sizeof(input_event) - 1, sizeof(input_event) + 5, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        EvdevKeyDecoder decoder;
        std::vector<KeyEvent> out;
        decoder.feed(std::span(bytes).first(cut), out);
        decoder.feed(std::span(bytes).subspan(cut), out);
        EXPECT_EQ(keyEventTexts(out), expected);
    }
    // Byte by byte.
    EvdevKeyDecoder decoder;
    std::vector<KeyEvent> out;
    for (const std::byte b : bytes) {
        decoder.feed(std::span(&b, 1), out);
    }
    EXPECT_EQ(keyEventTexts(out), expected);
}

std::vector<uint8_t> keyBitsOf(std::initializer_list<unsigned> codes) {
    std::vector<uint8_t> bits((KEY_MAX + 7) / 8);
    for (const unsigned code : codes) {
        bits[code / 8] |= static_cast<uint8_t>(1u << (code % 8));
    }
    return bits;
}

TEST(EvdevDecodingTest, KeyboardsAreTheDevicesWithNamedKeysAndNoControllerButtons) {
    const struct {
        const char* what;
        std::vector<uint8_t> bits;
        bool keyboard;
    } cases[] = {
        {"a keyboard", keyBitsOf({KEY_ESC, KEY_A, KEY_Z, KEY_SPACE, KEY_LEFTCTRL}), true},
        {"media keys of their own (consumer control)", keyBitsOf({KEY_VOLUMEUP, KEY_MUTE}), true},
        {"a power button", keyBitsOf({KEY_POWER}), true},
        {"a mouse", keyBitsOf({BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}), false},
        {"a game controller", keyBitsOf({BTN_SOUTH, BTN_EAST, BTN_START}), false},
        {"a game controller with a keyboard's key", keyBitsOf({BTN_SOUTH, KEY_BACK}), false},
        {"a joystick", keyBitsOf({BTN_TRIGGER, BTN_THUMB}), false},
        {"keys without a scan code only", keyBitsOf({KEY_F13, KEY_BRIGHTNESSUP}), false},
        {"nothing", keyBitsOf({}), false},
        {"bits cut short", {0xFF}, true}, // ESC..7 in the first byte
        {"no bits", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isKeyboard(c.bits), c.keyboard) << c.what;
    }
}

} // namespace
