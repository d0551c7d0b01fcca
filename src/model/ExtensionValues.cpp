#include "model/ExtensionValues.h"

#include <algorithm>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits from `at`; how many.
size_t digitsAt(std::string_view text, size_t at) {
    size_t n = 0;
    while (at + n < text.size() && isDigit(text[at + n])) {
        ++n;
    }
    return n;
}

bool hasIndex(const std::vector<AddressTerm>& terms) {
    return std::ranges::any_of(terms, [](const AddressTerm& t) {
        return t.kind == AddressTerm::Kind::Pointer && (t.index || hasIndex(t.inner));
    });
}

} // namespace

bool isAmountText(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    size_t at = !text.empty() && (negative || text[0] == '+') ? 1 : 0;
    const size_t whole = digitsAt(text, at);
    if (whole == 0) {
        return false;
    }
    if (at + whole == text.size()) {
        // A whole number must fit the 64-bit amount it becomes: compared by its digits.
        std::string_view digits = text.substr(at);
        while (digits.size() > 1 && digits[0] == '0') {
            digits.remove_prefix(1);
        }
        const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
        return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
    }
    at += whole;
    if (text[at] == '.') {
        const size_t fraction = digitsAt(text, at + 1);
        if (fraction == 0) {
            return false;
        }
        at += 1 + fraction;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        at += at < text.size() && (text[at] == '-' || text[at] == '+') ? 1 : 0;
        const size_t exponent = digitsAt(text, at);
        if (exponent == 0) {
            return false;
        }
        at += exponent;
    }
    return at == text.size();
}

bool isRealAmount(std::string_view text) { return text.find_first_of(".eE") != std::string_view::npos; }

bool hasIndexTerm(const AddressExpression& expression) { return hasIndex(expression.terms); }

const char* valuesField(const EntryExtension& entry) {
    return entry.bits                                    ? "bitStart"
           : entry.kind == ExtensionKind::Add            ? "kind"
           : entry.amount                                ? "amount"
           : entry.valueType                             ? "valueType"
           : entry.address && hasIndexTerm(*entry.address) ? "address"
                                                         : nullptr;
}

// The messages are whole texts: the 32-bit runtime keeps every one it links.
const char* valuesProblem(const EntryExtension& entry, int64_t version) {
    if (entry.address && hasIndexTerm(*entry.address) && version < kTrainerExtensionValuesVersion) {
        return kIndexNeedsVersion;
    }
    const bool add = entry.kind == ExtensionKind::Add;
    if (add != entry.amount.has_value()) {
        return add ? "an add needs its \"amount\"" : "an \"amount\" goes only with \"kind\": \"add\"";
    }
    if (entry.bits && entry.valueType == ExtensionValueType::Pointer) {
        return "a bit field lies in an integer of the game, not in a pointer";
    }
    if (!entry.bits && !add && !entry.valueType) {
        return nullptr;
    }
    if (!entry.addressText) {
        return "a bit field, an add or a pointer needs an \"address\" (the archive holds 0 for it)";
    }
    if (entry.original) {
        return "a bit field, an add or a pointer has no \"original\" bytes: those are a Swap's";
    }
    return nullptr;
}

const char* standInProblem(const ConfirmedAdress& record, const EntryExtension& entry) {
    const bool add = entry.kind == ExtensionKind::Add;
    const bool pointer = entry.valueType == ExtensionValueType::Pointer;
    if (!entry.bits && !add && !pointer) {
        return nullptr;
    }
    if (record.address != 0 || record.indirect()) {
        return "its archive entry is not at address 0, where a runtime from before it would write";
    }
    const uint8_t type = record.valueType;
    const bool integer = type <= static_cast<uint8_t>(ValueType::Qword);
    if (entry.bits) {
        if (!integer) {
            return "a bit field lies in an integer, and its archive entry is not a Byte, Word, Dword or Qword";
        }
        if (entry.bits->start + entry.bits->length > 8 * inlineValueWidth(type)) {
            return "its bit field passes the last bit of its archive entry's integer";
        }
        if (!add && record.kind() != EntryKind::SetValue && record.kind() != EntryKind::Toggle) {
            return "a bit field is set or kept, and its archive entry is neither a SetValue nor a Toggle";
        }
    }
    if (pointer && (type != static_cast<uint8_t>(ValueType::Qword) || record.kind() == EntryKind::Swap)) {
        return "a pointer stands on a Qword that is no Swap, and its archive entry is not one";
    }
    if (!add) {
        return nullptr;
    }
    if (record.kind() != EntryKind::Inert || record.active != 0) {
        return "an add stands on an Inert entry that is switched off, and its archive entry is not one";
    }
    if (!integer && type != static_cast<uint8_t>(ValueType::Float) && type != static_cast<uint8_t>(ValueType::Double)) {
        return "an add adds to a number, and its archive entry is not one";
    }
    if (isRealAmount(*entry.amount) && (integer || entry.bits || pointer)) {
        return "a real amount needs a Float or a Double, and its value is an integer";
    }
    return nullptr;
}
