#include "model/ExtensionValues.h"

#include "common/JoinedText.h"

#include <algorithm>
#include <charconv>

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
    size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const size_t whole = digitsAt(text, at);
    if (whole == 0) {
        return false;
    }
    at += whole;
    if (at == text.size()) {
        // A whole number must fit the 64-bit amount it becomes.
        int64_t value = 0;
        const char* first = text.data() + (text[0] == '+' ? 1 : 0);
        const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size();
    }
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
    return entry.bits                            ? "bitStart"
           : entry.kind == ExtensionKind::Add    ? "kind"
           : entry.amount                        ? "amount"
           : entry.valueType                     ? "valueType"
           : entry.address && hasIndexTerm(*entry.address) ? "address"
                                                 : nullptr;
}

std::optional<std::string> valuesProblem(std::string_view where, const EntryExtension& entry, int64_t version) {
    if (entry.address && hasIndexTerm(*entry.address) && version < kTrainerExtensionValuesVersion) {
        return joinedText({where, "\"address\" holds an index term (n*[ ]), which needs version 4 of the document"});
    }
    const bool add = entry.kind == ExtensionKind::Add;
    if (add != entry.amount.has_value()) {
        return joinedText({where, add ? "an add needs its \"amount\"" : "an \"amount\" goes only with \"kind\": \"add\""});
    }
    if (entry.bits && entry.valueType == ExtensionValueType::Pointer) {
        return joinedText({where, "a bit field lies in an integer of the game, not in a pointer"});
    }
    const char* what = entry.bits ? "a bit field" : add ? "an add" : entry.valueType ? "a pointer" : nullptr;
    if (what == nullptr) {
        return std::nullopt;
    }
    if (!entry.addressText) {
        return joinedText({where, what, " needs an \"address\" (the archive holds 0 for it)"});
    }
    if (entry.original) {
        return joinedText({where, what, " has no \"original\" bytes: those are a Swap's"});
    }
    return std::nullopt;
}

std::optional<std::string> standInProblem(const ConfirmedAdress& record, const EntryExtension& entry) {
    const bool add = entry.kind == ExtensionKind::Add;
    const bool pointer = entry.valueType == ExtensionValueType::Pointer;
    if (!entry.bits && !add && !pointer) {
        return std::nullopt;
    }
    if (record.address != 0 || record.indirect()) {
        return std::string("its archive entry is not at address 0, where a runtime from before it would write");
    }
    const uint8_t type = record.valueType;
    const bool integer = type <= static_cast<uint8_t>(ValueType::Qword);
    if (entry.bits) {
        if (!integer) {
            return std::string("a bit field lies in an integer, and its archive entry is not a Byte, Word, Dword or Qword");
        }
        if (entry.bits->start + entry.bits->length > 8 * inlineValueWidth(type)) {
            return joinedText({"its bit field passes bit ", DecimalText(uint64_t{8 * inlineValueWidth(type) - 1}),
                               ", the last of its archive entry's integer"});
        }
        if (!add && record.kind() != EntryKind::SetValue && record.kind() != EntryKind::Toggle) {
            return std::string("a bit field is set or kept, and its archive entry is neither a SetValue nor a Toggle");
        }
    }
    if (pointer && (type != static_cast<uint8_t>(ValueType::Qword) || record.kind() == EntryKind::Swap)) {
        return std::string("a pointer stands on a Qword that is no Swap, and its archive entry is not one");
    }
    if (!add) {
        return std::nullopt;
    }
    if (record.kind() != EntryKind::Inert || record.active != 0) {
        return std::string("an add stands on an Inert entry that is switched off, and its archive entry is not one");
    }
    if (!integer && type != static_cast<uint8_t>(ValueType::Float) && type != static_cast<uint8_t>(ValueType::Double)) {
        return std::string("an add adds to a number, and its archive entry is not one");
    }
    if (isRealAmount(*entry.amount) && (integer || entry.bits || pointer)) {
        return joinedText({"an add of ", *entry.amount, " needs a Float or a Double, and its value is an integer"});
    }
    return std::nullopt;
}
