#include "trainer-pack/script/CopiedCode.h"

#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/table/TableText.h"

#include <map>

namespace {

constexpr size_t kLongestInstruction = 15;

[[noreturn]] void fail(std::string why) { throw StatementFailure{std::move(why)}; }

std::string atLine(size_t line) { return "line " + std::to_string(line); }

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The operands, split at the commas outside brackets and quotes.
std::vector<std::string> operandsOf(std::string_view text) {
    std::vector<std::string> out(1);
    int depth = 0;
    char quote = 0;
    for (const char c : text) {
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    for (std::string& operand : out) {
        operand = trimmed(operand);
    }
    return out;
}

// One spelling of each condition: je and jz are one instruction.
std::string canonical(const std::string& mnemonic) {
    static const std::map<std::string, std::string, std::less<>> kSame = {
        {"jz", "je"},   {"jnz", "jne"}, {"jc", "jb"},   {"jnae", "jb"}, {"jnc", "jae"}, {"jnb", "jae"},
        {"jna", "jbe"}, {"jnbe", "ja"}, {"jnge", "jl"}, {"jnl", "jge"}, {"jng", "jle"}, {"jnle", "jg"},
        {"jpe", "jp"},  {"jpo", "jnp"}};
    const std::string lower = lowered(mnemonic);
    const auto it = kSame.find(lower);
    return it == kSame.end() ? lower : it->second;
}

// The operands as they compare between a script's text and the disassembler's:
// registers as they are, numbers by their value, a memory operand by its brackets alone.
std::vector<std::string> shape(std::string_view operands) {
    std::vector<std::string> out;
    for (const std::string& operand : operandsOf(operands)) {
        if (operand.find('[') != std::string::npos) {
            out.emplace_back("[]");
        } else if (const auto number = scriptNumber(operand)) {
            out.push_back("#" + std::to_string(*number));
        } else {
            out.push_back(lowered(operand));
        }
    }
    return out;
}

// The copy's text with its target named from the cave; a copy that reads
// memory is checked to assemble to the same bytes, but the displacement.
std::string relocated(const CopiedInstruction& copy, const AddressExpression& at, const std::vector<uint8_t>& bytes,
                      const std::string& what, size_t line, const StatementContext& context) {
    PlaceParts target = placeParts(at);
    target.offset += static_cast<uint64_t>(copy.target);
    const auto name = context.gamePlace ? context.gamePlace(target) : std::nullopt;
    if (!name) {
        fail(what + " (" + atLine(line) + ") " + (copy.branch ? "goes to" : "reads") +
             " a place of the game apart from the script's patches, which a cave names only from its return points");
    }
    std::string text = copy.text;
    text.replace(text.find(kCopiedTarget), kCopiedTarget.size(), *name);
    if (!copy.branch) {
        auto assembled = assembleStatements({text}, context.bits, [](std::string_view) { return true; });
        const auto* mine = std::get_if<std::vector<uint8_t>>(&assembled);
        bool same = mine != nullptr && mine->size() == copy.length && bytes.size() >= copy.length;
        for (size_t i = 0; same && i < copy.length; ++i) {
            same = (i >= copy.fieldOffset && i < copy.fieldOffset + 4) || (*mine)[i] == bytes[i];
        }
        if (!same) {
            fail(what + " (" + atLine(line) + "): its copy, " + oneLine(text, 60) + ", is not the same instruction");
        }
    }
    return text;
}

} // namespace

std::optional<std::string> copiedOriginal(const std::string& mnemonic, const std::string& operands, size_t line,
                                          const StatementContext& context) {
    if (!context.patchedInstructions) {
        return std::nullopt;
    }
    const std::vector<std::string> wanted = shape(operands);
    std::optional<std::pair<AddressExpression, CopiedInstruction>> found;
    size_t count = 0;
    for (auto& [at, copy] : context.patchedInstructions()) {
        const size_t space = copy.text.find(' ');
        if (canonical(copy.text.substr(0, space)) != canonical(mnemonic) ||
            (copy.branch ? wanted.size() != 1 : shape(copy.text.substr(space + 1)) != wanted)) {
            continue;
        }
        ++count;
        found.emplace(at, copy);
    }
    if (count != 1) {
        return std::nullopt;
    }
    return relocated(found->second, found->first, context.known->from(found->first, kLongestInstruction),
                     "its copy of the patched " + canonical(mnemonic), line, context);
}


std::string reassembled(const AddressExpression& at, const std::string& placeText, size_t line,
                        const StatementContext& context) {
    const std::vector<uint8_t> bytes = context.known->from(at, kLongestInstruction);
    auto copy = copiedInstruction(bytes, context.bits);
    if (const auto* why = std::get_if<std::string>(&copy)) {
        fail("reassemble( ) on " + atLine(line) + " cannot copy the instruction at " + oneLine(placeText, 60) + ": " + *why);
    }
    const CopiedInstruction& c = std::get<CopiedInstruction>(copy);
    if (!c.relative) {
        return dataLine({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.length)});
    }
    return relocated(c, at, bytes, "reassemble( ) of " + oneLine(placeText, 60), line, context);
}

std::optional<std::string> namedGamePlaces(const std::string& operands, const StatementContext& context) {
    std::string rebuilt;
    for (const std::string& operand : operandsOf(operands)) {
        rebuilt += rebuilt.empty() ? "" : ",";
        const size_t open = operand.find('[');
        const bool memory = open != std::string::npos && operand.back() == ']';
        const std::string inner = memory ? operand.substr(open + 1, operand.size() - open - 2) : operand;
        if (convertOperands(inner, context.names).unknown.empty() && inner.find('"') == std::string::npos) {
            rebuilt += operand;
            continue;
        }
        const auto at = context.placeOrNone ? context.placeOrNone(inner) : std::nullopt;
        const auto name = at && context.gamePlace ? context.gamePlace(placeParts(*at)) : std::nullopt;
        if (!name) {
            return std::nullopt;
        }
        rebuilt += memory ? operand.substr(0, open + 1) + *name + "]" : *name;
    }
    return rebuilt;
}
