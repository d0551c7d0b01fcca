#include "trainer-pack/description/ValueFields.h"

#include "model/TrainerExtension.h"

#include <algorithm>
#include <cctype>

namespace description_entry {

namespace {

bool isInteger(uint8_t valueType) { return valueType <= static_cast<uint8_t>(ValueType::Qword); }

// The largest number of the entry's integer: of its field, or of its type.
uint64_t largestOf(const ConfirmedAdress& record, const std::optional<BitField>& bits, bool pointer) {
    if (bits) {
        return bits->largest();
    }
    const uint32_t width = pointer ? 8 : inlineValueWidth(record.valueType);
    return width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
}

std::optional<BitField> readBits(FieldReader& reader, const DescriptionJson& entry, const std::string& where,
                                 const ConfirmedAdress& record, bool pointer) {
    const auto start = entry.find("bitStart");
    const auto length = entry.find("bitLength");
    if (start == entry.end() && length == entry.end()) {
        return std::nullopt;
    }
    if (start == entry.end() || length == entry.end()) {
        reader.error(where, start == entry.end() ? "bitStart" : "bitLength",
                     "missing: a bit field has both \"bitStart\" and \"bitLength\"");
        return std::nullopt;
    }
    const auto first = reader.number(where, "bitStart", *start);
    const auto count = reader.number(where, "bitLength", *length);
    if (!first || !count) {
        return std::nullopt;
    }
    if (pointer || !isInteger(record.valueType)) {
        reader.error(where, "bitStart", "a bit field lies in an integer: the valueType is Byte, Word, Dword or Qword");
        return std::nullopt;
    }
    const uint32_t bitsOfType = 8 * inlineValueWidth(record.valueType);
    if (*first >= bitsOfType) {
        reader.error(where, "bitStart", std::to_string(*first) + " is past the last bit of the " +
                                            std::to_string(bitsOfType) + "-bit value (0 to " +
                                            std::to_string(bitsOfType - 1) + ")");
        return std::nullopt;
    }
    if (*count == 0 || *count > bitsOfType - *first) {
        reader.error(where, "bitLength", std::to_string(*count) + " bits from bit " + std::to_string(*first) +
                                             " do not fit the " + std::to_string(bitsOfType) + "-bit value (1 to " +
                                             std::to_string(bitsOfType - *first) + ")");
        return std::nullopt;
    }
    return BitField{static_cast<uint8_t>(*first), static_cast<uint8_t>(*count)};
}

// Why an add's amount does not fit the entry, or none.
std::optional<std::string> amountProblem(std::string_view amount, const ConfirmedAdress& record,
                                         const std::optional<BitField>& bits, bool pointer) {
    if (!isAmountText(amount)) {
        return "\"" + std::string(amount) +
               "\" is not a decimal number (\"10\", \"-1\", \"0.5\"; a whole one within 64 bits)";
    }
    const bool real = record.valueType == static_cast<uint8_t>(ValueType::Float) ||
                      record.valueType == static_cast<uint8_t>(ValueType::Double);
    if (!real && !isInteger(record.valueType)) {
        return std::string("only a number can be added to: the valueType is an integer, Float, Double or Pointer");
    }
    if (real) {
        return std::nullopt;
    }
    if (isRealAmount(amount)) {
        return "\"" + std::string(amount) + "\" is not a whole number, which an integer takes";
    }
    std::string_view digits = amount.substr(amount[0] == '-' || amount[0] == '+' ? 1 : 0);
    const bool zero = std::ranges::all_of(digits, [](char c) { return c == '0'; });
    if (zero) {
        return std::string("0 adds nothing");
    }
    // The magnitude against the largest number: a larger one only ever reaches an end.
    while (digits.size() > 1 && digits[0] == '0') {
        digits.remove_prefix(1);
    }
    const std::string largest = std::to_string(largestOf(record, bits, pointer));
    if (digits.size() > largest.size() || (digits.size() == largest.size() && digits > largest)) {
        return "\"" + std::string(amount) + "\" is more than the value holds (at most " + largest + ")";
    }
    return std::nullopt;
}

} // namespace

void readValueFields(FieldReader& reader, const DescriptionJson& entry, const std::string& where,
                     const ConfirmedAdress& record, bool freeze, ValueExtras& extras) {
    extras.bits = readBits(reader, entry, where, record, extras.pointer);
    const EntryKind kind = record.kind();
    if (extras.bits && !extras.add && !freeze && kind != EntryKind::SetValue && kind != EntryKind::Toggle) {
        reader.error(where, "bitStart", "a bit field goes with SetValue, Toggle, Freeze and Add");
        extras.bits.reset();
    }
    if (extras.pointer && kind == EntryKind::Swap) {
        reader.error(where, "valueType", "a Swap writes bytes; a Pointer is a number, as wide as the game's pointers");
    }
    if (extras.any() && record.indirect()) {
        reader.error(where, "indirect", "true cannot go with a bit field, an Add or a Pointer; write the pointer as [ ] "
                                        "in its address");
    }
    const auto amount = entry.find("amount");
    if (!extras.add) {
        if (amount != entry.end()) {
            reader.error(where, "amount", "only an entry of kind Add has one");
        }
        return;
    }
    if (record.active != 0) {
        reader.error(where, "active", "an Add is not switched on: it adds each time it is triggered");
    }
    if (amount == entry.end()) {
        reader.error(where, "amount", "missing: an Add adds its amount (\"10\", \"-1\", \"0.5\")");
        return;
    }
    if (const auto text = reader.text(where, "amount", *amount)) {
        if (auto problem = amountProblem(*text, record, extras.bits, extras.pointer)) {
            reader.error(where, "amount", *problem);
            return;
        }
        extras.amount = *text;
    }
}

std::optional<std::string> pointerTextProblem(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == 'H' || digits[0] == 'h')) {
        digits.remove_prefix(1);
    } else if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
    }
    if (digits.empty() || digits.size() > 16 ||
        !std::ranges::all_of(digits, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
        return "\"" + std::string(text) +
               "\" is no address: 1 to 16 hexadecimal digits, with or without 0x or H (\"7FF6A0001000\")";
    }
    return std::nullopt;
}

std::optional<std::string> fieldValueProblem(const ConfirmedAdress& record, const BitField& bits) {
    const uint32_t width = inlineValueWidth(record.valueType);
    const uint64_t whole = littleEndian(record.value);
    const uint64_t value = width >= 8 ? whole : whole & ((uint64_t{1} << (8 * width)) - 1);
    if (value > bits.largest()) {
        return std::to_string(value) + " does not fit the field's " + std::to_string(bits.length) + " bits (0 to " +
               std::to_string(bits.largest()) + ")";
    }
    return std::nullopt;
}

} // namespace description_entry
