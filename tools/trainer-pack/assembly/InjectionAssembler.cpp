#include "trainer-pack/assembly/InjectionAssembler.h"

#include "trainer-pack/assembly/InstructionWalk.h"

#include "trainer-pack/assembly/AsmOperands.h"
#include "trainer-pack/assembly/AssemblyText.h"
#include "trainer-pack/assembly/CodeAssembler.h"

#include <algorithm>
#include <map>

namespace {

using Errors = std::vector<AssemblyError>;

// The lines of one piece of code, parsed; the errors of those that do not parse.
std::vector<AsmLine> parseLines(const std::vector<std::string>& code, const std::string& where, Errors& errors) {
    std::vector<AsmLine> lines;
    lines.reserve(code.size());
    for (size_t i = 0; i < code.size(); ++i) {
        auto parsed = parseAssemblyLine(code[i]);
        if (auto* problem = std::get_if<AsmSyntaxError>(&parsed)) {
            errors.push_back({where, i + 1, problem->column, std::move(problem->message)});
            lines.emplace_back();
        } else {
            lines.push_back(std::get<AsmLine>(std::move(parsed)));
        }
    }
    return lines;
}

// Why `name` cannot name a place of the code, or none.
std::optional<std::string> nameProblem(std::string_view name) {
    if (!isCaveName(name)) {
        return "\"" + std::string(name) + "\" cannot be a name: a letter or _, then letters, digits and _, at most " +
               std::to_string(kMaxCaveNameBytes);
    }
    if (registerNamed(name, asmjit::Arch::kX64) || operandSizeNamed(name) != 0) {
        return "\"" + std::string(name) + "\" is a register or a size, not a name";
    }
    if (name.starts_with(kCaveStartLabel)) {
        return "names that start with " + std::string(kCaveStartLabel) + " are trainer-pack's own";
    }
    return std::nullopt;
}

// The cave's own names: its labels and slots, by the line that places them.
struct CaveNames {
    std::map<std::string, size_t, std::less<>> labels; // every label and slot
    std::vector<std::string> slots;
};

CaveNames collectNames(const std::vector<AsmLine>& lines, const std::set<std::string, std::less<>>& symbols,
                       Errors& errors) {
    CaveNames names;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const AsmLabel& label : lines[i].labels) {
            if (auto problem = nameProblem(label.name)) {
                errors.push_back({"code", i + 1, label.column, *problem});
            } else if (const auto [it, added] = names.labels.emplace(label.name, i + 1); !added) {
                errors.push_back({"code", i + 1, label.column,
                                  "\"" + label.name + "\" is placed already, on line " + std::to_string(it->second)});
            } else if (label.slot) {
                names.slots.push_back(label.name);
            }
        }
    }
    for (const auto& [name, line] : names.labels) {
        if (symbols.contains(name) && std::ranges::find(names.slots, name) == names.slots.end()) {
            errors.push_back({"code", line, 1, "\"" + name + "\" is a slot of another injection: name this label otherwise"});
        }
    }
    return names;
}

// Each slot's size: the data that follows it up to the next label or instruction.
class SlotSizes {
public:
    void label(const AsmLabel& label, uint32_t offset) {
        open_.clear();
        if (label.slot) {
            slots_.push_back({label.name, offset, 0});
            open_.push_back(slots_.size() - 1);
        }
    }
    void statement(const AsmStatement& s, uint32_t offsetAfter) {
        if (s.kind == AsmStatement::Kind::None) {
            return; // a line of a label or a comment alone: the data may follow on the next
        }
        if (s.kind != AsmStatement::Kind::Data) {
            open_.clear();
        }
        for (const size_t i : open_) {
            slots_[i].sizeBytes = offsetAfter - slots_[i].offset;
        }
    }
    [[nodiscard]] const std::vector<DataSlot>& slots() const { return slots_; }

private:
    std::vector<DataSlot> slots_;
    std::vector<size_t> open_;
};

struct Cave {
    CodeAssembler::Output output;
    std::vector<DataSlot> slots;
};

std::optional<Cave> assembleCave(const std::vector<AsmLine>& lines, bool startLabel, uint8_t bits,
                                 const NameLookup& lookup, Errors& errors) {
    CodeAssembler code(bits, lookup);
    SlotSizes slots;
    if (startLabel) {
        (void)code.label(std::string(kCaveStartLabel));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const AsmLabel& label : lines[i].labels) {
            if (auto problem = code.label(label.name)) {
                errors.push_back({"code", i + 1, label.column, *problem});
            }
            slots.label(label, code.offset());
        }
        if (auto problem = code.emit(lines[i].statement)) {
            errors.push_back({"code", i + 1, problem->column, problem->message});
        }
        slots.statement(lines[i].statement, code.offset());
        if (code.offset() > kMaxCaveBytes) {
            errors.push_back({"code", i + 1, 1, "the cave grows beyond " + std::to_string(kMaxCaveBytes) + " bytes"});
            return std::nullopt;
        }
    }
    auto finished = code.finish();
    if (auto* problem = std::get_if<std::string>(&finished)) {
        errors.push_back({"code", 0, 0, *problem});
        return std::nullopt;
    }
    return Cave{std::get<CodeAssembler::Output>(std::move(finished)), slots.slots()};
}

// A site's patch: its own code, or the jump into the cave; then nops.
std::optional<InjectionSite> assembleSite(const InjectionSiteSource& source, size_t index, uint8_t bits,
                                          const NameLookup& lookup, Errors& errors) {
    const std::string where = "sites[" + std::to_string(index) + "]";
    std::vector<AsmLine> lines;
    if (source.code) {
        lines = parseLines(*source.code, where + ".code", errors);
    } else {
        AsmStatement jump;
        jump.kind = AsmStatement::Kind::Instruction;
        jump.mnemonic = "jmp";
        AsmOperand target;
        target.terms.push_back({AsmTerm::Kind::Name, false, 0, 0, source.jumpTo.value_or(std::string(kCaveStartLabel)), 1});
        jump.operands.push_back(std::move(target));
        lines.push_back({{}, std::move(jump)});
    }
    const std::string codeWhere = source.code ? where + ".code" : where + ".jumpTo";
    CodeAssembler code(bits, lookup);
    bool good = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].labels.empty()) {
            errors.push_back({codeWhere, i + 1, lines[i].labels[0].column,
                              "a site's code has no labels of its own: name the cave's"});
            good = false;
        }
        if (auto problem = code.emit(lines[i].statement)) {
            errors.push_back({codeWhere, source.code ? i + 1 : 0, source.code ? problem->column : 0, problem->message});
            good = false;
        }
    }
    auto finished = code.finish();
    if (auto* problem = std::get_if<std::string>(&finished)) {
        errors.push_back({codeWhere, 0, 0, *problem});
        return std::nullopt;
    }
    if (!good) {
        return std::nullopt;
    }
    // The site's code goes on after the bytes replaced: they must end where an instruction ends.
    if (const InstructionWalk walk = walkInstructions(source.original, bits); walk.cut) {
        errors.push_back({where + ".original", 0, 0, *walk.cut});
        return std::nullopt;
    }
    auto& output = std::get<CodeAssembler::Output>(finished);
    if (output.bytes.size() > source.original.size()) {
        errors.push_back({where, 0, 0,
                          std::string(source.code ? "its code" : "the jump to the cave") + " takes " +
                              std::to_string(output.bytes.size()) + " bytes, more than the " +
                              std::to_string(source.original.size()) +
                              " original bytes it replaces: take in more of the instructions that follow"});
        return std::nullopt;
    }
    InjectionSite site;
    site.addressText = source.addressText;
    site.address = source.address;
    site.original = source.original;
    site.patch = std::move(output.bytes);
    site.patch.resize(source.original.size(), 0x90);
    site.relocations = std::move(output.relocations);
    return site;
}

} // namespace

std::variant<Injection, std::vector<AssemblyError>> assembleInjection(const InjectionSource& source, uint8_t bits,
                                                                      const std::set<std::string, std::less<>>& symbols) {
    Errors errors;
    const std::vector<AsmLine> lines = parseLines(source.code, "code", errors);
    const CaveNames names = collectNames(lines, symbols, errors);
    std::map<std::string, uint32_t, std::less<>> returns;
    for (size_t i = 0; i < source.sites.size(); ++i) {
        const std::string& name = source.sites[i].returnName;
        const std::string where = "sites[" + std::to_string(i) + "].return";
        if (auto problem = nameProblem(name)) {
            errors.push_back({where, 0, 0, *problem});
        } else if (names.labels.contains(name) || symbols.contains(name) || !returns.emplace(name, i).second) {
            errors.push_back({where, 0, 0, "\"" + name + "\" names something else already"});
        }
    }
    const bool startLabel = std::ranges::any_of(source.sites, [](const auto& s) { return !s.code && !s.jumpTo; });
    const NameLookup caveLookup = [&](std::string_view name) -> std::optional<NameMeaning> {
        if (names.labels.contains(name) || (startLabel && name == kCaveStartLabel)) {
            return NameMeaning{true, {}};
        }
        if (const auto it = returns.find(name); it != returns.end()) {
            return NameMeaning{false, {RelocationTarget::Return, "", it->second}};
        }
        if (symbols.contains(name)) {
            return NameMeaning{false, {RelocationTarget::Symbol, std::string(name), 0}};
        }
        return std::nullopt;
    };
    if (std::ranges::all_of(lines, [](const AsmLine& l) { return l.statement.kind == AsmStatement::Kind::None; })) {
        errors.push_back({"code", 0, 0, "the cave has no code"});
    }
    if (!errors.empty()) {
        return errors;
    }
    auto cave = assembleCave(lines, startLabel, bits, caveLookup, errors);
    if (!cave) {
        return errors;
    }
    const NameLookup siteLookup = [&](std::string_view name) -> std::optional<NameMeaning> {
        auto meaning = caveLookup(name);
        if (meaning && meaning->local) { // a cave label, seen from outside the cave
            return NameMeaning{false, {RelocationTarget::Label, std::string(name), 0}};
        }
        return meaning;
    };
    Injection injection;
    injection.bits = bits;
    for (size_t i = 0; i < source.sites.size(); ++i) {
        if (auto site = assembleSite(source.sites[i], i, bits, siteLookup, errors)) {
            injection.sites.push_back(std::move(*site));
        }
    }
    injection.code = std::move(cave->output.bytes);
    const auto codeSize = static_cast<uint32_t>(injection.code.size());
    injection.caveSize = source.caveSize.value_or(codeSize);
    if (injection.caveSize < codeSize || injection.caveSize > kMaxCaveBytes) {
        errors.push_back({"caveSize", 0, 0,
                          "the cave's code takes " + std::to_string(codeSize) + " bytes: give at least as many, at most " +
                              std::to_string(kMaxCaveBytes)});
    }
    if (!errors.empty()) {
        return errors;
    }
    injection.alignment = std::max<uint32_t>(16, cave->output.alignment);
    injection.relocations = std::move(cave->output.relocations);
    injection.slots = std::move(cave->slots);
    for (CaveLabel& label : cave->output.labels) {
        if (std::ranges::find(names.slots, label.name) == names.slots.end()) {
            injection.labels.push_back(std::move(label));
        }
    }
    if (injection.sites.empty() && injection.slots.empty()) {
        return Errors{{"code", 0, 0,
                       "without sites the injection is memory that other entries use by its slots, and it declares "
                       "none (\"slot name: dd 0\")"}};
    }
    if (auto problem = injectionProblem(injection)) {
        return Errors{{"code", 0, 0, "trainer-pack made an injection the runtime would refuse: " + *problem}};
    }
    return injection;
}

std::vector<std::string> declaredSlots(const std::vector<std::string>& code) {
    std::vector<std::string> slots;
    for (const std::string& text : code) {
        const auto parsed = parseAssemblyLine(text);
        if (const auto* line = std::get_if<AsmLine>(&parsed)) {
            for (const AsmLabel& label : line->labels) {
                if (label.slot) {
                    slots.push_back(label.name);
                }
            }
        }
    }
    return slots;
}
