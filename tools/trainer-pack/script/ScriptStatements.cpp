#include "trainer-pack/script/ScriptStatements.h"

#include "trainer-pack/assembly/AssemblyText.h"
#include "trainer-pack/assembly/CodeAssembler.h"
#include "trainer-pack/assembly/MovableInstruction.h"
#include "trainer-pack/script/CopiedCode.h"
#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kPrefixes[] = {"lock", "rep", "repe", "repz", "repne", "repnz"};
// The instructions of a memory operand and an immediate, whose memory's size the script may leave unsaid.
constexpr std::string_view kSizedByDefault[] = {"mov", "add", "sub", "cmp", "and", "or", "xor", "test", "adc", "sbb"};
// The instructions of one memory operand whose size the script may leave unsaid: four bytes, a single
// real for the FPU's (fld [rcx+14]); push and pop take the stack's width.
constexpr std::string_view kOneSizedByDefault[] = {
    "inc",  "dec",  "neg",  "not",  "mul",  "imul", "div",   "idiv",  "fld",   "fst",   "fstp",  "fadd",  "fsub",
    "fsubr", "fmul", "fdiv", "fdivr", "fcom", "fcomp", "fild", "fist", "fistp", "fiadd", "fisub", "fimul", "fidiv"};

// Numbers multiplied in an operand, folded: [rsi+0x3*0x8] -> [rsi+0x18] (a register times a number stays).
std::string foldedProducts(std::string operands) {
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    // The number the assembly text reads in [from, to): 0x and hexadecimal digits, or decimal digits.
    const auto number = [&](size_t from, size_t to) -> std::optional<uint64_t> {
        const std::string_view word = std::string_view(operands).substr(from, to - from);
        return word.size() > 2 && word.starts_with("0x") ? scriptNumber(word) : scriptNumber(word, true);
    };
    for (size_t star = operands.find('*'); star != std::string::npos; star = operands.find('*', star + 1)) {
        size_t start = star;
        while (start > 0 && isWord(operands[start - 1])) {
            --start;
        }
        size_t end = star + 1;
        while (end < operands.size() && isWord(operands[end])) {
            ++end;
        }
        const auto left = number(start, star);
        const auto right = number(star + 1, end);
        if (!left || !right) {
            continue;
        }
        static constexpr char kDigits[] = "0123456789ABCDEF";
        uint64_t product = *left * *right;
        std::string hex;
        do {
            hex.insert(hex.begin(), kDigits[product & 0xF]);
            product >>= 4;
        } while (product != 0);
        operands.replace(start, end - start, "0x" + hex);
        star = start;
    }
    return operands;
}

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

// A text in an instruction's operands (cmp dword ptr [rax],'Play') is the
// number its characters make in memory, the first the lowest byte.
std::string textsAsNumbers(const std::string& operands) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < operands.size(); ++i) {
        const size_t close = operands[i] == '\'' ? operands.find('\'', i + 1) : std::string::npos;
        if (close == std::string::npos || close == i + 1 || close - i - 1 > 8) {
            out += operands[i];
            continue;
        }
        std::string digits;
        for (size_t k = close; k-- > i + 1;) {
            const auto byte = static_cast<uint8_t>(operands[k]);
            digits += kDigits[byte >> 4];
            digits += kDigits[byte & 0xF];
        }
        out += "0x" + digits;
        i = close;
    }
    return out;
}

std::string atLine(size_t line) { return "line " + std::to_string(line); }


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
        return dataLine(*bytes);
    }
    return reassembled(at, c.args[0], line, context);
}

} // namespace

std::string dataLine(const std::vector<uint8_t>& bytes) {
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
    words.rest = textsAsNumbers(words.rest);
    // Copied instructions of the game name its places, as the scanner showed them.
    if (!convertOperands(words.rest, context.names).unknown.empty() || words.rest.find('"') != std::string::npos) {
        if (auto placed = namedGamePlaces(words.rest, context)) {
            words.rest = std::move(*placed);
        } else if (auto copy = copiedOriginal(words.first, words.rest, line, context)) {
            return prefixes + *copy;
        }
    }
    std::string operands = foldedProducts(converted(words.rest, line, context));
    // The script's assembler takes a memory operand of unsaid size that a
    // number or a (float) goes into as four bytes (mov [eax+18],00 is C7 40 18
    // and four zeros); the assembly text wants the size said.
    const size_t open = operands.find('[');
    const size_t comma = operands.find(',', operands.find(']'));
    if (std::ranges::find(kSizedByDefault, words.first) != std::end(kSizedByDefault) && open != std::string::npos &&
        comma != std::string::npos && operands.find("ptr") == std::string::npos &&
        operands.substr(0, open).find_first_not_of(" \t") == std::string::npos && isImmediate(operands.substr(comma + 1))) {
        operands.insert(open, "dword ptr ");
    } else if (open != std::string::npos && comma == std::string::npos && operands.find("ptr") == std::string::npos &&
               operands.substr(0, open).find_first_not_of(" \t") == std::string::npos) {
        if (words.first == "push" || words.first == "pop") {
            operands.insert(open, context.bits == 64 ? "qword ptr " : "dword ptr ");
        } else if (std::ranges::find(kOneSizedByDefault, words.first) != std::end(kOneSizedByDefault)) {
            operands.insert(open, "dword ptr ");
        }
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
