// Any text as an address expression, with a few symbols known: the parser
// either gives an expression or an error whose column lies within the text
// (or just after it); a parsed expression formats to a text that parses back
// to the same expression, unless that text is longer than a text may be.
#include "model/AddressExpression.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace {

bool knownSymbol(std::string_view name) { return name == "heroptr" || name == "_slot2"; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseAddressExpression(text, knownSymbol);
    if (const auto* error = std::get_if<AddressSyntaxError>(&parsed)) {
        if (error->column == 0 || error->column > text.size() + 1 || error->message.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const auto& expression = std::get<AddressExpression>(parsed);
    const std::string formatted = formatAddressExpression(expression);
    // The quotes the formatter adds around names with '-' or '!' may take a text past the limit.
    if (formatted.size() > kMaxAddressTextBytes) {
        return 0;
    }
    const auto again = parseAddressExpression(formatted, knownSymbol);
    const auto* reparsed = std::get_if<AddressExpression>(&again);
    if (reparsed == nullptr || !(*reparsed == expression)) {
        __builtin_trap();
    }
    return 0;
}
