#include "trainer-pack/table/TableAddress.h"

#include "trainer-pack/table/TableArithmetic.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Substituted symbols may name further symbols; a few levels are all a real
// table uses, and the term budget stops sums that double at every level.
constexpr int kMaxSymbolLevels = 8;
constexpr size_t kMaxTerms = 256;

struct CannotCarry {
    std::string why;
};

bool isModuleName(std::string_view name) {
    const std::string lower = lowered(name);
    const size_t dot = lower.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return false;
    }
    constexpr std::string_view kExtensions[] = {"exe", "dll", "asi", "ocx", "bpl", "drv", "cpl"};
    return std::ranges::find(kExtensions, std::string_view(lower).substr(dot + 1)) != std::end(kExtensions);
}

// A symbol's definition that names the symbol itself: "game.dll" = game.dll.
bool definesItself(std::string_view name, std::string_view definition) {
    if (definition.size() >= 2 && definition.front() == '"' && definition.back() == '"') {
        definition = definition.substr(1, definition.size() - 2);
    }
    return lowered(definition) == lowered(name);
}

class Converter {
public:
    explicit Converter(const TableAddressInput& input) : input_(input) {}

    // The table's text as our terms, symbols replaced.
    std::vector<AddressTerm> sum(std::string_view text, int level) {
        auto folded = foldTableArithmetic(text);
        if (const auto* error = std::get_if<ArithmeticError>(&folded)) {
            throw CannotCarry{"the address \"" + oneLine(text, 200) + "\" is not one a trainer reads (" +
                              error->message + ")"};
        }
        // Any identifier may be one of the table's symbols: convert() tells.
        auto parsed = parseAddressExpression(std::get<std::string>(folded), [](std::string_view) { return true; });
        if (const auto* error = std::get_if<AddressSyntaxError>(&parsed)) {
            throw CannotCarry{"the address \"" + oneLine(text, 200) + "\" is not one a trainer reads (" +
                              error->message + ")"};
        }
        std::vector<AddressTerm> out;
        convert(std::get<AddressExpression>(parsed).terms, level, out);
        return out;
    }

private:
    void convert(const std::vector<AddressTerm>& terms, int level, std::vector<AddressTerm>& out) {
        for (const AddressTerm& term : terms) {
            if (++count_ > kMaxTerms) {
                throw CannotCarry{"the address grows beyond " + std::to_string(kMaxTerms) +
                                  " terms once its symbols are replaced"};
            }
            if (term.kind == AddressTerm::Kind::Pointer) {
                AddressTerm pointer = term;
                pointer.inner.clear();
                convert(term.inner, level, pointer.inner);
                out.push_back(std::move(pointer));
                continue;
            }
            // A name the table defines is its symbol; any other name with a module's extension is a module.
            const bool named = term.kind == AddressTerm::Kind::Module || term.kind == AddressTerm::Kind::Symbol;
            const std::string& name = term.kind == AddressTerm::Kind::Symbol ? term.symbol : term.module;
            const bool module = term.kind == AddressTerm::Kind::Module &&
                                ((isModuleName(name) && !isSymbol(name)) || name == kProcessModule);
            if (!named || module) {
                out.push_back(term);
                continue;
            }
            if (const auto slot = lookUp(input_.slots, name); slot && term.kind == AddressTerm::Kind::Symbol) {
                AddressTerm symbol = term;
                symbol.symbol = *slot; // as the trainer spells it: its symbols compare exactly
                out.push_back(std::move(symbol));
                continue;
            }
            if (const auto why = lookUp(input_.missing, name)) {
                throw CannotCarry{"it uses the symbol \"" + name + "\", " + *why};
            }
            if (isSymbol(name) && isModuleName(name) && definesItself(name, input_.symbols->at(lowered(name)))) {
                AddressTerm self = term;
                self.kind = AddressTerm::Kind::Module;
                self.module = name;
                out.push_back(std::move(self));
                continue;
            }
            if (!isSymbol(name)) {
                throw CannotCarry{"it uses the symbol \"" + name +
                                  "\", which the table does not define among its symbols (a script registers "
                                  "it, or the scanner does)"};
            }
            if (level >= kMaxSymbolLevels) {
                throw CannotCarry{"the symbol \"" + name + "\" is defined through more than " +
                                  std::to_string(kMaxSymbolLevels) + " other symbols, or through itself"};
            }
            // -(a+b) is -a-b: the replaced terms take the symbol's sign.
            for (AddressTerm replaced : sum(input_.symbols->at(lowered(name)), level + 1)) {
                replaced.negative = replaced.negative != term.negative;
                out.push_back(std::move(replaced));
            }
        }
    }

    bool isSymbol(const std::string& name) const {
        return input_.symbols != nullptr && input_.symbols->contains(lowered(name));
    }
    static std::optional<std::string> lookUp(const std::map<std::string, std::string>* names, const std::string& name) {
        if (names == nullptr) {
            return std::nullopt;
        }
        const auto it = names->find(lowered(name));
        return it == names->end() ? std::nullopt : std::optional<std::string>(it->second);
    }

    const TableAddressInput& input_;
    size_t count_ = 0;
};

bool startsRelative(std::string_view text) { return !text.empty() && (text[0] == '+' || text[0] == '-'); }

void collectModules(const std::vector<AddressTerm>& terms, std::vector<std::string>& out) {
    for (const AddressTerm& t : terms) {
        if (t.kind == AddressTerm::Kind::Module || t.kind == AddressTerm::Kind::Pattern) {
            out.push_back(t.module);
        }
        collectModules(t.inner, out);
    }
}

// Numbers of one sum become one, where the first stood: a child's "+4" on its
// parent's "401008" is the fixed address 40100C, which the archive holds by
// itself, and "[game.exe+10]+0" is "[game.exe+10]". Sums wrap at 64 bits, as
// the runtime's do.
void foldNumbers(std::vector<AddressTerm>& terms) {
    uint64_t total = 0;
    size_t numbers = 0;
    size_t first = terms.size();
    for (size_t i = 0; i < terms.size(); ++i) {
        AddressTerm& t = terms[i];
        foldNumbers(t.inner);
        if (t.kind == AddressTerm::Kind::Number) {
            total += t.negative ? (~t.number + 1) : t.number;
            first = std::min(first, i);
            ++numbers;
        }
    }
    if (numbers == 0) {
        return;
    }
    AddressTerm folded;
    folded.kind = AddressTerm::Kind::Number;
    // Alone, the number is an address and stays unsigned; beside other terms a
    // wrapped sum reads better as a subtraction.
    folded.negative = static_cast<int64_t>(total) < 0 && numbers < terms.size();
    folded.number = folded.negative ? ~total + 1 : total;
    std::vector<AddressTerm> out;
    for (size_t i = 0; i < terms.size(); ++i) {
        if (i == first && (total != 0 || numbers == terms.size())) {
            out.push_back(folded);
        }
        if (terms[i].kind != AddressTerm::Kind::Number) {
            out.push_back(std::move(terms[i]));
        }
    }
    terms = std::move(out);
}

} // namespace

std::variant<AddressExpression, std::string> tableAddress(const TableAddressInput& input) {
    if (input.address.empty()) {
        return std::string(input.offsets.empty() ? "it has no address" : "it is a pointer without a base address");
    }
    if (input.offsets.size() > kMaxPointerDepth) {
        return "it follows " + std::to_string(input.offsets.size()) + " pointers; a trainer follows at most " +
               std::to_string(kMaxPointerDepth);
    }
    try {
        Converter converter(input);
        AddressExpression expression;
        if (startsRelative(input.address)) {
            if (input.parent == nullptr) {
                return "its address \"" + oneLine(input.address, 80) + "\" is relative to " +
                       (input.parentMissing.empty() ? std::string("the entry it is nested in, which has no address")
                                                    : std::string(input.parentMissing));
            }
            expression.terms = *input.parent;
        }
        for (AddressTerm& t : converter.sum(input.address, 0)) {
            expression.terms.push_back(std::move(t));
        }
        // The last offset listed is the first applied.
        for (auto offset = input.offsets.rbegin(); offset != input.offsets.rend(); ++offset) {
            if (offset->empty()) {
                return std::string("one of its offsets is empty");
            }
            AddressTerm pointer;
            pointer.kind = AddressTerm::Kind::Pointer;
            pointer.inner = std::move(expression.terms);
            expression.terms = {std::move(pointer)};
            const std::string text = startsRelative(*offset) ? *offset : "+" + *offset;
            for (AddressTerm& t : converter.sum(text, 0)) {
                expression.terms.push_back(std::move(t));
            }
        }
        foldNumbers(expression.terms);
        // Read back what we write: the trainer's own limits (pointer depth, length) apply.
        const std::string written = formatAddressExpression(expression);
        const auto check = parseAddressExpression(written, [&](std::string_view name) {
            return input.slots != nullptr && std::ranges::any_of(*input.slots, [&](const auto& s) { return s.second == name; });
        });
        if (const auto* error = std::get_if<AddressSyntaxError>(&check)) {
            return "its address " + written.substr(0, 80) + (written.size() > 80 ? "..." : "") +
                   " goes beyond what a trainer reads: " + error->message;
        }
        return expression;
    } catch (const CannotCarry& c) {
        return c.why;
    }
}

std::vector<std::string> modulesOf(const AddressExpression& expression) {
    std::vector<std::string> modules;
    collectModules(expression.terms, modules);
    return modules;
}
