#include "trainer-pack/inspect/ExpressionJson.h"

#include <cstdio>

namespace {

const char* kindName(AddressTerm::Kind kind) {
    switch (kind) {
    case AddressTerm::Kind::Number:
        return "number";
    case AddressTerm::Kind::Module:
        return "module";
    case AddressTerm::Kind::Pattern:
        return "pattern";
    case AddressTerm::Kind::Pointer:
        return "pointer";
    case AddressTerm::Kind::Symbol:
        return "symbol";
    }
    return "?";
}

} // namespace

std::string hexText(uint64_t v) {
    char buffer[19];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(v));
    return buffer;
}

nlohmann::ordered_json expressionTermsJson(const std::vector<AddressTerm>& terms) {
    auto out = nlohmann::ordered_json::array();
    for (const AddressTerm& t : terms) {
        nlohmann::ordered_json term;
        term["op"] = t.negative ? "-" : "+";
        term["kind"] = kindName(t.kind);
        switch (t.kind) {
        case AddressTerm::Kind::Number:
            term["value"] = hexText(t.number);
            break;
        case AddressTerm::Kind::Module:
            term["module"] = t.module;
            break;
        case AddressTerm::Kind::Pattern:
            term["module"] = t.module;
            term["pattern"] = formatBytePattern(t.pattern);
            break;
        case AddressTerm::Kind::Pointer:
            term["terms"] = expressionTermsJson(t.inner);
            break;
        case AddressTerm::Kind::Symbol:
            term["symbol"] = t.symbol;
            break;
        }
        out.push_back(std::move(term));
    }
    return out;
}
