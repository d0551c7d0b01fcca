// Any bytes as what an evdev device gives: the decoder never crashes, cuts
// across reads change nothing, and every key it gives is a key Linux has.
#include "input/linux/EvdevDecoding.h"
#include "input/linux/NativeKeyCodes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte says where the bytes are cut in two, as two reads would cut them.
    const size_t cut = data[0] % size;
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data) + 1, size - 1);

    EvdevKeyDecoder whole;
    std::vector<KeyEvent> once;
    whole.feed(bytes, once);

    EvdevKeyDecoder split;
    std::vector<KeyEvent> twice;
    split.feed(bytes.first(std::min(cut, bytes.size())), twice);
    split.feed(bytes.subspan(std::min(cut, bytes.size())), twice);

    if (once.size() != twice.size() || whole.takeLost() != split.takeLost()) {
        __builtin_trap();
    }
    for (size_t i = 0; i < once.size(); ++i) {
        if (once[i].code != twice[i].code || once[i].down != twice[i].down || !evdevOfScanCode(once[i].code)) {
            __builtin_trap();
        }
    }
    return 0;
}
