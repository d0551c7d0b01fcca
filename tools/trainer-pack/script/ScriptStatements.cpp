#include "trainer-pack/script/ScriptStatements.h"

#include "trainer-pack/assembly/AssemblyText.h"
#include "trainer-pack/assembly/CodeAssembler.h"
#include "trainer-pack/assembly/MovableInstruction.h"
#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>

namespace {

constexpr std::string_view kPrefixes[] = {"lock", "rep", "repe", "repz", "repne", "repnz"};
constexpr size_t kLongestInstruction = 15;
// The instructions of a memory operand and an immediate, whose memory's size the script may leave unsaid.
constexpr std::string_view kSizedByDefault[] = {"mov", "add", "sub", "cmp", "and", "or", "xor", "test", "adc", "sbb"};

// An immediate as convertOperands writes it: a number or a typed constant.
bool isImmediate(std::string_view operand) {
    while (!operand.empty() && (operand.front() == ' ' || operand.front() == '\t')) {
        operand.remove_prefix(1);
    }
    if (operand.starts_with('-')) {
        operand.remove_prefix(1);
    }
    return operand.starts_with("(float)") || (!operand.empty() && operand.front() >= '0' && operand.front() <= '9');
}

[[noreturn]] void fail(std::string why) { throw StatementFailure{std::move(why)}; }

std::string atLine(size_t line) { return "line " + std::to_string(line); }

std::string bytesLine(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line = "db ";
    for (size_t i = 0; i < bytes.size(); ++i) {
        line += i == 0 ? "0x" : ", 0x";
        line += kDigits[bytes[i] >> 4];
        line += kDigits[bytes[i] & 0xF];
    }
    return line;
}

std::string converted(const std::string& text, size_t line, const StatementContext& context) {
    ConvertedOperands out = convertOperands(text, context.names);
    if (!out.unknown.empty()) {
        fail("its code " + context.describeUnknown(out.unknown.front()) + " (" + atLine(line) + ")");
    }
    return std::move(out.text);
}

uint64_t countOf(const std::string& text, bool decimal, const std::string& what, size_t line) {
    const auto n = scriptNumber(text, decimal);
    if (!n || *n > kMaxCaveAllocation) {
        fail("the " + what + " on " + atLine(line) + " is no count up to 64 KB");
    }
    return *n;
}

std::string copied(const ScriptCommand& c, size_t line, const StatementContext& context) {
    if (c.args.empty() || (c.name == "readmem" && c.args.size() != 2)) {
        fail(c.name + "( ) on " + atLine(line) + " has the wrong number of arguments");
    }
    const AddressExpression at = context.place(c.args[0], line);
    if (c.name == "readmem") {
        const uint64_t size = countOf(c.args[1], true, "size of readmem( )", line);
        const auto bytes = context.known->get(at, static_cast<size_t>(size));
        if (!bytes) {
            fail("the bytes readmem( ) copies on " + atLine(line) + " are not known");
        }
        return bytesLine(*bytes);
    }
    const std::vector<uint8_t> bytes = context.known->from(at, kLongestInstruction);
    auto length = movableInstructionLength(bytes, context.bits);
    if (const auto* why = std::get_if<std::string>(&length)) {
        fail("reassemble( ) on " + atLine(line) + " cannot copy the instruction at " + oneLine(c.args[0], 60) + ": " + *why);
    }
    return bytesLine({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::get<size_t>(length))});
}

} // namespace

std::string translateStatement(const std::string& statement, size_t line, const StatementContext& context) {
    if (const auto c = scriptCommand(statement); c && (c->name == "readmem" || c->name == "reassemble")) {
        return copied(*c, line, context);
    }
    ScriptWords words = firstWord(statement);
    if (words.first == "db" || words.first == "dw" || words.first == "dd" || words.first == "dq") {
        std::string out = words.first;
        const std::vector<std::string> values = dataValues(words.rest);
        if (values.empty()) {
            fail(words.first + " on " + atLine(line) + " has no values");
        }
        for (size_t i = 0; i < values.size(); ++i) {
            out += (i == 0 ? " " : ", ") + converted(values[i], line, context);
        }
        return out;
    }
    if (words.first == "nop") {
        return words.rest.empty() ? "nop" : "nop " + std::to_string(countOf(words.rest, false, "count of nop", line));
    }
    if (words.first == "align") { // align 10, or with the byte to fill with: align 10 CC, align 10,CC
        const std::vector<std::string> values = dataValues(words.rest);
        if (values.empty() || values.size() > 2) {
            fail("align on " + atLine(line) + " takes an alignment and a fill byte at most");
        }
        std::string out = "align " + std::to_string(countOf(values[0], false, "alignment", line));
        if (values.size() == 2) {
            out += ", " + std::to_string(countOf(values[1], false, "fill byte of align", line));
        }
        return out;
    }
    std::string prefixes;
    while (std::ranges::find(kPrefixes, words.first) != std::end(kPrefixes) && !words.rest.empty()) {
        prefixes += words.first + " ";
        words = firstWord(words.rest);
    }
    std::string operands = converted(words.rest, line, context);
    // The script's assembler takes a memory operand of unsaid size that a
    // number or a (float) goes into as four bytes (mov [eax+18],00 is C7 40 18
    // and four zeros); the assembly text wants the size said.
    const size_t open = operands.find('[');
    const size_t comma = operands.find(',', operands.find(']'));
    if (std::ranges::find(kSizedByDefault, words.first) != std::end(kSizedByDefault) && open != std::string::npos &&
        comma != std::string::npos && operands.find("ptr") == std::string::npos &&
        operands.substr(0, open).find_first_not_of(" \t") == std::string::npos && isImmediate(operands.substr(comma + 1))) {
        operands.insert(open, "dword ptr ");
    }
    return prefixes + words.first + (operands.empty() ? "" : " " + operands);
}

std::optional<size_t> nopCount(std::string_view statement) {
    const ScriptWords words = firstWord(statement);
    if (words.first == "nop") {
        if (words.rest.empty()) {
            return 1;
        }
        const auto n = scriptNumber(words.rest);
        return n && *n <= kMaxCaveAllocation ? std::optional<size_t>(static_cast<size_t>(*n)) : std::nullopt;
    }
    if (words.first == "db") {
        const std::vector<std::string> values = dataValues(words.rest);
        if (!values.empty() && std::ranges::all_of(values, [](const std::string& v) { return scriptNumber(v) == 0x90; })) {
            return values.size();
        }
    }
    return std::nullopt;
}

std::vector<std::string> zeroLines(uint64_t sizeBytes) {
    constexpr uint64_t kPerLine = 64;
    std::vector<std::string> lines;
    for (uint64_t done = 0; done < sizeBytes; done += kPerLine) {
        std::string line = "db 0";
        for (uint64_t i = 1; i < std::min(kPerLine, sizeBytes - done); ++i) {
            line += ", 0";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::variant<std::vector<uint8_t>, std::string> assembleStatements(const std::vector<std::string>& lines, uint8_t bits,
                                                                   const std::function<bool(std::string_view)>& outside) {
    CodeAssembler code(bits, [&](std::string_view name) -> std::optional<NameMeaning> {
        if (outside && outside(name)) {
            return NameMeaning{false, {RelocationTarget::Label, std::string(name), 0}};
        }
        return std::nullopt;
    });
    for (const std::string& text : lines) {
        auto parsed = parseAssemblyLine(text);
        if (const auto* error = std::get_if<AsmSyntaxError>(&parsed)) {
            return "\"" + oneLine(text, 60) + "\": " + error->message;
        }
        const AsmLine& line = std::get<AsmLine>(parsed);
        if (!line.labels.empty()) {
            return "\"" + oneLine(text, 60) + "\": a label";
        }
        if (auto problem = code.emit(line.statement)) {
            return "\"" + oneLine(text, 60) + "\": " + problem->message;
        }
    }
    auto finished = code.finish();
    if (auto* problem = std::get_if<std::string>(&finished)) {
        return *problem;
    }
    return std::move(std::get<CodeAssembler::Output>(finished).bytes);
}

std::optional<std::vector<uint8_t>> standaloneBytes(std::string_view statement, uint8_t bits) {
    StatementContext context;
    context.bits = bits;
    context.names = [](std::string_view) { return std::nullopt; };
    context.describeUnknown = [](const std::string& word) { return "names " + word; };
    context.place = [](const std::string&, size_t) -> AddressExpression {
        throw StatementFailure{"copies bytes from the game"};
    };
    try {
        auto bytes = assembleStatements({translateStatement(std::string(statement), 0, context)}, bits);
        if (auto* out = std::get_if<std::vector<uint8_t>>(&bytes)) {
            return std::move(*out);
        }
    } catch (const StatementFailure&) {
    }
    return std::nullopt;
}
