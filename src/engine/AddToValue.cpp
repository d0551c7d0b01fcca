#include "engine/AddToValue.h"

#include "engine/NumberText.h"
#include "model/ConfirmedAdress.h"
#include "model/ExtendedEntries.h"
#include "model/Trainer.h"
#include "process/TargetSession.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// The unsigned sum, held within 0 and `largest`.
uint64_t clampedSum(uint64_t value, int64_t amount, uint64_t largest) {
    value = std::min(value, largest);
    if (amount >= 0) {
        const auto up = static_cast<uint64_t>(amount);
        return up > largest - value ? largest : value + up;
    }
    const uint64_t down = uint64_t{0} - static_cast<uint64_t>(amount); // the magnitude, -2^63 too
    return down > value ? 0 : value - down;
}

template <typename Real>
Real clampedSum(Real value, double amount) {
    const double sum = static_cast<double>(value) + amount;
    if (std::isnan(sum) || std::isinf(value)) {
        return static_cast<Real>(sum); // a NaN stays one; so does an infinity the game holds
    }
    constexpr double largest = std::numeric_limits<Real>::max();
    return static_cast<Real>(std::clamp(sum, -largest, largest));
}

} // namespace

void addToValue(ConfirmedAdress& entry, std::string_view amount, unsigned pointerBytes) {
    const auto type = static_cast<ValueType>(entry.valueType);
    std::array<uint8_t, 8>& value = entry.value;
    if (type == ValueType::Float && !entry.pointerSized && !entry.bits.any()) {
        const float sum = clampedSum(std::bit_cast<float>(static_cast<uint32_t>(littleEndian(value))), readReal(amount));
        const auto bytes = littleEndianBytes(std::bit_cast<uint32_t>(sum));
        std::copy_n(bytes.begin(), 4, value.begin());
        return;
    }
    if (type == ValueType::Double && !entry.pointerSized && !entry.bits.any()) {
        value = littleEndianBytes(std::bit_cast<uint64_t>(clampedSum(std::bit_cast<double>(littleEndian(value)), readReal(amount))));
        return;
    }
    if (type > ValueType::Qword) {
        return;
    }
    const uint32_t width = entry.pointerSized ? (pointerBytes == 4 ? 4 : 8) : inlineValueWidth(entry.valueType);
    const uint64_t widest = width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
    const uint64_t largest = entry.bits.any() ? entry.bits.largest() : widest;
    const uint64_t sum = clampedSum(littleEndian(value) & largest, static_cast<int64_t>(readDecimal64(amount)), largest);
    // The type's own bytes take the sum; the bytes beyond its width keep what they held.
    const auto bytes = littleEndianBytes(sum);
    std::copy_n(bytes.begin(), entry.bits.any() ? value.size() : width, value.begin());
}

void addToEntry(Trainer& trainer, const ExtendedEntry& extended, ConfirmedAdress& entry) {
    if (!succeeded(trainer.readMemory(entry, entry))) {
        entry.reachable = 0;
        return;
    }
    const auto session = trainer.target();
    addToValue(entry, extended.amount, session ? session->pointerBytes() : 8);
    if (!succeeded(trainer.writeMemory(entry))) {
        entry.reachable = 0;
    }
}
