#include "trainer-pack/script/ScriptTranslator.h"

#include "trainer-pack/script/KnownBytes.h"
#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/script/ScriptPatterns.h"
#include "trainer-pack/script/ScriptStatements.h"
#include "trainer-pack/script/ScriptText.h"
#include "trainer-pack/table/TableAddress.h"
#include "trainer-pack/table/TableArithmetic.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

using Names = std::map<std::string, std::string>; // lower-case name -> spelling

struct Failure {
    std::string why;
};

[[noreturn]] void fail(std::string why) { throw Failure{std::move(why)}; }

std::string atLine(size_t line) { return "line " + std::to_string(line); }

// What goes at one place: labels and statements, in order.
struct Item {
    bool label = false;
    std::string text; // the label's spelling, or the statement
    size_t line = 0;
};

struct Allocation {
    std::string name;
    uint64_t sizeBytes = 0;
    size_t line = 0;
    bool placed = false;
    std::vector<Item> items;
};

struct SiteCode {
    std::string placeText;
    AddressExpression address;
    size_t line = 0;
    std::vector<Item> items;
};

// Commands that change nothing a trainer carries: it allocates and frees the
// cave itself, and makes its own protection changes.
constexpr std::string_view kIgnored[] = {"unregistersymbol", "dealloc", "fullaccess"};

class Translator {
public:
    explicit Translator(const ScriptContext& context) : context_(context) {}

    TranslatedScript run(const ScriptSections& sections) {
        for (const ScriptLine& line : sections.enable) {
            if (forThisArchitecture(line)) {
                enableLine(line);
            }
        }
        for (const ScriptLine& line : sections.disable) {
            if (forThisArchitecture(line)) {
                disableLine(line);
            }
        }
        endRestore();
        for (const auto& [at, bytes] : asserted_) {
            known_.add(at, bytes);
        }
        for (const auto& [lower, scan] : scans_) {
            known_.addPattern(scan);
        }
        // Bytes assembled from the original instructions' text come last: the
        // game's encoding may differ from ours, so they only fill what nothing else tells.
        for (const auto& [at, bytes] : assembledRestores_) {
            known_.addTentative(at, bytes);
        }
        TranslatedScript out;
        classifyRegistered(out);
        if (allocations_.empty()) {
            patches(out);
        } else {
            injection(out);
        }
        keepPatternsFindable(out);
        out.foreign = std::move(foreignUsed_);
        return out;
    }

private:
    // -- the lines --------------------------------------------------------

    // [32-bit] ... [/32-bit] and [64-bit] ... [/64-bit] hold lines for one architecture only.
    bool forThisArchitecture(const ScriptLine& line) {
        const std::string lower = lowered(line.text);
        if (lower == "[32-bit]" || lower == "[64-bit]") {
            skipping_ = (lower == "[64-bit]") != (context_.bits == 64);
            return false;
        }
        if (lower == "[/32-bit]" || lower == "[/64-bit]") {
            skipping_ = false;
            return false;
        }
        return !skipping_;
    }

    std::string defined(const ScriptLine& line) {
        std::string text = line.text;
        for (int pass = 0; pass < 8 && !defines_.empty(); ++pass) {
            std::string next;
            bool changed = false;
            for (size_t i = 0; i < text.size();) {
                if (!std::isalpha(static_cast<unsigned char>(text[i])) && text[i] != '_') {
                    next += text[i++];
                    continue;
                }
                size_t end = i;
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
                    ++end;
                }
                const auto it = defines_.find(lowered(std::string_view(text).substr(i, end - i)));
                if (it != defines_.end() && (i == 0 || text[i - 1] != '.')) {
                    next += it->second;
                    changed = true;
                } else {
                    next.append(text, i, end - i);
                }
                i = end;
            }
            text = std::move(next);
            if (text.size() > 4096) {
                fail("its define( )s make " + atLine(line.line) + " longer than 4096 characters");
            }
            if (!changed) {
                break;
            }
        }
        return text;
    }

    void enableLine(const ScriptLine& line) {
        const std::string text = defined(line);
        if (const auto command = scriptCommand(text); command && command->name != "readmem" && command->name != "reassemble") {
            enableCommand(*command, line.line);
            return;
        }
        if (const auto place = scriptPlace(text)) {
            enablePlace(place->place, line.line);
            if (!place->rest.empty()) {
                statement(place->rest, line.line);
            }
            return;
        }
        statement(text, line.line);
    }

    void enableCommand(const ScriptCommand& c, size_t line) {
        const auto needs = [&](size_t count) {
            if (c.args.size() < count || std::ranges::any_of(c.args, [](const std::string& a) { return a.empty(); })) {
                fail(c.name + "( ) on " + atLine(line) + " needs " + std::to_string(count) + " arguments");
            }
        };
        if (c.name == "aobscanmodule" || c.name == "aobscan") {
            const bool module = c.name == "aobscanmodule";
            needs(module ? 3 : 2);
            scan(c.args[0], module ? c.args[1] : std::string(kWholeProcess), c.args[module ? 2 : 1], line);
        } else if (c.name == "alloc" || c.name == "globalalloc") {
            needs(2);
            allocate(c.args[0], c.args[1], c.name == "globalalloc", line);
        } else if (c.name == "label") {
            for (const std::string& name : c.args) {
                declared_.emplace(lowered(name), name);
            }
        } else if (c.name == "registersymbol") {
            for (const std::string& name : c.args) {
                registered_.emplace(lowered(name), name);
            }
        } else if (c.name == "define") {
            needs(2);
            std::string value = c.args[1];
            for (size_t i = 2; i < c.args.size(); ++i) {
                value += "," + c.args[i];
            }
            defines_[lowered(c.args[0])] = value;
        } else if (c.name == "assert") {
            needs(2);
            const auto bytes = patternText(c.args[1]);
            auto parsed = parseAddressExpression("aob(a.dll, " + bytes.value_or("") + ")");
            if (!bytes || !std::holds_alternative<AddressExpression>(parsed)) {
                fail("the bytes of assert( ) on " + atLine(line) + " are not bytes");
            }
            asserted_.emplace_back(place(c.args[0], line), std::get<AddressExpression>(parsed).terms[0].pattern);
        } else if (std::ranges::find(kIgnored, c.name) == std::end(kIgnored)) {
            fail("it uses " + c.name + "( ) (" + atLine(line) + "), which a trainer does not carry");
        }
    }

    void scan(const std::string& name, std::string module, const std::string& bytes, size_t line) {
        if (!isScriptName(name)) {
            fail("the scan on " + atLine(line) + " names its result \"" + oneLine(name, 40) + "\", which is no name");
        }
        const auto pattern = patternText(bytes);
        if (!pattern) {
            fail("the pattern of the scan on " + atLine(line) +
                 " holds something that is no byte or ?? (a half-byte wildcard, say)");
        }
        if (module.size() >= 2 && module.front() == '"' && module.back() == '"') {
            module = module.substr(1, module.size() - 2);
        }
        if (lowered(module) == kProcessModule) {
            module = kProcessModule;
        }
        const std::string text = "aob(\"" + module + "\", " + *pattern + ")";
        auto parsed = parseAddressExpression(text);
        if (const auto* error = std::get_if<AddressSyntaxError>(&parsed)) {
            fail("the scan on " + atLine(line) + " is not one a trainer makes: " + error->message);
        }
        scans_[lowered(name)] = std::get<AddressExpression>(std::move(parsed));
        scanNames_[lowered(name)] = name;
    }

    void allocate(const std::string& name, const std::string& size, bool global, size_t line) {
        const std::string lower = lowered(name);
        if (global) {
            registered_.emplace(lower, name);
            if (context_.otherSlots != nullptr && context_.otherSlots->contains(lower)) {
                // Shared with a script that allocates it too: that one's slot.
                sharedGlobals_.insert(lower);
                return;
            }
        }
        if (!isScriptName(name)) {
            fail("alloc( ) on " + atLine(line) + " names \"" + oneLine(name, 40) + "\", which is no name");
        }
        const auto bytes = scriptNumber(size);
        if (!bytes || *bytes > kMaxCaveAllocation) {
            fail("the size of " + name + " on " + atLine(line) + " is no number of bytes up to 64 KB");
        }
        if (allocationOf(lower) != nullptr) {
            fail("it allocates " + name + " twice (" + atLine(line) + ")");
        }
        allocations_.push_back({name, *bytes, line, false, {}});
    }

    void enablePlace(const std::string& placeText, size_t line) {
        const std::string lower = lowered(placeText);
        if (Allocation* allocation = allocationOf(lower)) {
            if (allocation->placed) {
                fail("it places " + allocation->name + " twice (" + atLine(line) + ")");
            }
            allocation->placed = true;
            current_ = Where{false, static_cast<size_t>(allocation - allocations_.data())};
            return;
        }
        if (isLabel(placeText)) {
            if (!current_) {
                fail("it places the label " + placeText + " (" + atLine(line) + ") before any place it belongs to");
            }
            if (!placed_.emplace(lower, placeText).second) {
                fail("it places the label " + placeText + " twice (" + atLine(line) + ")");
            }
            currentItems().push_back({true, declared_.contains(lower) ? declared_.at(lower) : placeText, line});
            return;
        }
        AddressExpression at = place(placeText, line);
        for (const SiteCode& site : sites_) {
            if (site.address == at) {
                fail("it writes at " + placeText + " twice (" + atLine(site.line) + " and " + atLine(line) + ")");
            }
        }
        sites_.push_back({placeText, std::move(at), line, {}});
        current_ = Where{true, sites_.size() - 1};
    }

    // A name the script declares as a label, or any other name that is no place it knows.
    bool isLabel(const std::string& name) const {
        const std::string lower = lowered(name);
        if (declared_.contains(lower)) {
            return true;
        }
        const bool hexNumber = std::ranges::all_of(lower, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        return isScriptName(name) && !hexNumber && !scans_.contains(lower) &&
               (context_.tableSymbols == nullptr || !context_.tableSymbols->contains(lower));
    }

    void statement(const std::string& text, size_t line) {
        if (!current_) {
            fail("it has code before any place it goes to (" + atLine(line) + ")");
        }
        currentItems().push_back({false, text, line});
    }

    void disableLine(const ScriptLine& line) {
        const std::string text = defined(line);
        if (const auto c = scriptCommand(text); c && c->name != "readmem" && c->name != "reassemble") {
            if (c->name == "define" || c->name == "aobscanmodule" || c->name == "aobscan") {
                enableCommand(*c, line.line);
            } else if (c->name != "label" && c->name != "registersymbol" && c->name != "assert" && c->name != "alloc" &&
                       c->name != "globalalloc" && std::ranges::find(kIgnored, c->name) == std::end(kIgnored)) {
                fail("it uses " + c->name + "( ) (" + atLine(line.line) + "), which a trainer does not carry");
            }
            return;
        }
        std::string statementText = text;
        if (const auto p = scriptPlace(text)) {
            endRestore();
            const std::string lower = lowered(p->place);
            if (allocationOf(lower) == nullptr && !isLabel(p->place)) {
                auto at = placeOrNone(p->place);
                restoring_ = at.has_value();
                restoreAt_ = at.value_or(AddressExpression{});
            }
            statementText = p->rest;
        }
        if (!restoring_ || statementText.empty()) {
            return;
        }
        // What is written back: db bytes, or the original instructions as text.
        auto bytes = standaloneBytes(statementText, context_.bits);
        if (!bytes) {
            restoreGood_ = false;
            return;
        }
        restoreBytes_.insert(restoreBytes_.end(), bytes->begin(), bytes->end());
        restoreAssembled_ = restoreAssembled_ || firstWord(statementText).first != "db";
    }

    void endRestore() {
        if (restoring_ && restoreGood_ && !restoreBytes_.empty() && restoreAssembled_) {
            assembledRestores_.emplace_back(restoreAt_, restoreBytes_);
        } else if (restoring_ && restoreGood_ && !restoreBytes_.empty()) {
            known_.add(restoreAt_, restoreBytes_);
        }
        restoring_ = false;
        restoreGood_ = true;
        restoreAssembled_ = false;
        restoreBytes_.clear();
    }

    // -- places -----------------------------------------------------------

    std::optional<AddressExpression> placeOrNone(const std::string& text) const {
        Names symbols = context_.tableSymbols != nullptr ? *context_.tableSymbols : Names{};
        for (const auto& [lower, expression] : scans_) {
            symbols[lower] = formatAddressExpression(expression);
        }
        auto result = tableAddress({text, {}, nullptr, &symbols});
        if (auto* expression = std::get_if<AddressExpression>(&result)) {
            return std::move(*expression);
        }
        lastPlaceProblem_ = std::get<std::string>(result);
        return std::nullopt;
    }

    AddressExpression place(const std::string& text, size_t line) const {
        auto at = placeOrNone(text);
        if (!at) {
            fail("its place " + oneLine(text, 60) + " (" + atLine(line) + ") is not one a trainer finds: " +
                 lastPlaceProblem_);
        }
        return std::move(*at);
    }

    Allocation* allocationOf(const std::string& lower) {
        const auto it = std::ranges::find_if(allocations_, [&](const Allocation& a) { return lowered(a.name) == lower; });
        return it == allocations_.end() ? nullptr : &*it;
    }

    // -- what comes out ---------------------------------------------------

    void classifyRegistered(TranslatedScript& out) {
        for (const auto& [lower, spelling] : registered_) {
            if (sharedGlobals_.contains(lower)) {
                continue;
            }
            if (const Allocation* allocation = allocationOf(lower)) {
                out.slots[lower] = allocation->name;
            } else if (placed_.contains(lower)) {
                out.slots[lower] = declared_.contains(lower) ? declared_.at(lower) : placed_.at(lower);
            } else if (scans_.contains(lower)) {
                out.places[lower] = scans_.at(lower);
            } else {
                fail("it registers " + spelling + ", which it never places");
            }
        }
        slots_ = out.slots;
    }

    StatementContext statementContext(bool cave) {
        StatementContext c;
        c.bits = context_.bits;
        c.cave = cave;
        c.names = [this](std::string_view lower) -> std::optional<std::string> { return nameOf(lower); };
        c.known = &known_;
        c.place = [this](const std::string& text, size_t line) { return place(text, line); };
        c.describeUnknown = [this](const std::string& word) { return unknownName(word); };
        return c;
    }

    std::optional<std::string> nameOf(std::string_view lower) {
        const std::string key(lower);
        if (const Allocation* allocation = allocationOf(key)) {
            return allocation->name;
        }
        if (declared_.contains(key)) {
            return declared_.at(key);
        }
        if (placed_.contains(key)) {
            return placed_.at(key);
        }
        if (const auto it = returns_.find(key); it != returns_.end()) {
            return it->second;
        }
        if (context_.otherSlots != nullptr && context_.otherSlots->contains(key) && !slots_.contains(key)) {
            foreignUsed_[key] = context_.otherSlots->at(key);
            return context_.otherSlots->at(key);
        }
        return std::nullopt;
    }

    std::string unknownName(const std::string& word) const {
        const std::string lower = lowered(word);
        if (scans_.contains(lower) || word.find('.') != std::string::npos ||
            (context_.tableSymbols != nullptr && context_.tableSymbols->contains(lower))) {
            return "names " + word + ", a place of the game: a cave names only its own labels, its return points "
                                     "and the slots of the table's scripts";
        }
        return "names " + word + ", which is no label of the script, no register and no symbol a script registers";
    }

    void patches(TranslatedScript& out) {
        for (const SiteCode& site : sites_) {
            std::vector<std::string> code;
            for (const Item& item : site.items) {
                if (!item.label) {
                    code.push_back(translateStatement(item.text, item.line, statementContext(false)));
                }
            }
            if (code.empty()) {
                continue;
            }
            auto bytes = assembleStatements(code, context_.bits, nullptr);
            if (const auto* problem = std::get_if<std::string>(&bytes)) {
                fail("its patch at " + oneLine(site.placeText, 60) + " (" + atLine(site.line) +
                     ") is not one a trainer writes: " + *problem);
            }
            auto& patch = std::get<std::vector<uint8_t>>(bytes);
            if (!patch.empty()) { // nop 0 writes nothing
                out.patches.push_back({site.address, patch, original(site, patch.size())});
            }
        }
        if (out.patches.empty() && out.places.empty()) {
            fail("it writes nothing into the game");
        }
    }

    void injection(TranslatedScript& out) {
        // Each site's return point: the label after its patch, or a name of our own.
        std::set<std::string> taken;
        for (const auto& [lower, name] : declared_) {
            taken.insert(lower);
        }
        for (const Allocation& a : allocations_) {
            taken.insert(lowered(a.name));
        }
        std::vector<std::string> returnNames;
        for (const SiteCode& site : sites_) {
            std::string name;
            bool statementSeen = false;
            for (size_t i = site.items.size(); i-- > 0;) {
                const Item& item = site.items[i];
                if (!item.label) {
                    statementSeen = true;
                } else if (statementSeen) {
                    fail("it places the label " + item.text + " inside its patch at " + oneLine(site.placeText, 60) +
                         " (" + atLine(item.line) + ")");
                } else if (!name.empty()) {
                    fail("it places two labels after its patch at " + oneLine(site.placeText, 60) + " (" +
                         atLine(item.line) + ")");
                } else {
                    name = item.text;
                }
            }
            if (name.empty()) {
                name = "return";
                for (int n = 2; taken.contains(lowered(name)) || returns_.contains(lowered(name)); ++n) {
                    name = "return" + std::to_string(n);
                }
            }
            returns_[lowered(name)] = name;
            returnNames.push_back(name);
        }
        for (size_t i = 0; i < sites_.size(); ++i) {
            if (auto site = injectionSite(sites_[i], returnNames[i])) {
                out.sites.push_back(std::move(*site));
            }
        }
        if (out.sites.empty()) {
            fail("it allocates memory but patches no place of the game");
        }
        cave(out);
    }

    std::optional<ScriptSite> injectionSite(const SiteCode& site, const std::string& returnName) {
        std::vector<const Item*> statements;
        for (const Item& item : site.items) {
            if (!item.label) {
                statements.push_back(&item);
            }
        }
        if (statements.empty()) {
            return std::nullopt;
        }
        ScriptSite out;
        out.address = site.address;
        out.returnName = returnName;
        out.line = site.line;
        // The usual patch: a jump into the cave, then nops up to the original's length.
        const ScriptWords jump = firstWord(statements[0]->text);
        size_t nops = 0;
        bool onlyNops = true;
        for (size_t i = 1; i < statements.size() && onlyNops; ++i) {
            const auto count = nopCount(statements[i]->text);
            onlyNops = count.has_value();
            nops += count.value_or(0);
        }
        const auto target = jump.first == "jmp" ? nameOf(lowered(jump.rest)) : std::nullopt;
        size_t length = 0;
        if (target && onlyNops && !returns_.contains(lowered(*target)) && !foreignUsed_.contains(lowered(*target))) {
            out.jumpTo = *target;
            length = kJumpBytes + nops;
        } else {
            std::vector<std::string> code;
            for (const Item* item : statements) {
                code.push_back(translateStatement(item->text, item->line, statementContext(false)));
            }
            auto bytes = assembleStatements(code, context_.bits, [](std::string_view) { return true; });
            if (const auto* problem = std::get_if<std::string>(&bytes)) {
                fail("its patch at " + oneLine(site.placeText, 60) + " (" + atLine(site.line) +
                     ") is not one a trainer writes: " + *problem);
            }
            length = std::get<std::vector<uint8_t>>(bytes).size();
            if (length == 0) {
                return std::nullopt; // nothing written there
            }
            out.code = std::move(code);
        }
        out.original = original(site, length);
        return out;
    }

    std::vector<uint8_t> original(const SiteCode& site, size_t length) const {
        if (known_.disagree(site.address, length)) {
            fail("the bytes it writes back at " + oneLine(site.placeText, 60) + " (" + atLine(site.line) +
                 ") are not the ones its scan or assert( ) finds there");
        }
        auto bytes = known_.get(site.address, length);
        if (!bytes) {
            fail("the " + std::to_string(length) + " bytes it patches at " + oneLine(site.placeText, 60) + " (" +
                 atLine(site.line) +
                 ") are not known: its [DISABLE] section writes none back there, and no scan or assert( ) gives them");
        }
        return std::move(*bytes);
    }

    void cave(TranslatedScript& out) {
        bool first = true;
        for (const Allocation& a : allocations_) {
            const auto add = [&](std::string text, size_t line) {
                out.cave.push_back(std::move(text));
                out.caveLines.push_back(line);
            };
            if (!first) {
                add("align 16", a.line);
            }
            first = false;
            const auto labelLine = [&](const std::string& name) {
                return (slots_.contains(lowered(name)) ? "slot " : "") + name + ":";
            };
            add(labelLine(a.name), a.line);
            if (a.items.empty()) {
                for (const std::string& zeros : zeroLines(a.sizeBytes)) {
                    add(zeros, a.line);
                }
                continue;
            }
            for (const Item& item : a.items) {
                add(item.label ? labelLine(item.text) : translateStatement(item.text, item.line, statementContext(true)),
                    item.line);
            }
        }
    }

    const ScriptContext& context_;
    Names defines_;
    std::map<std::string, AddressExpression> scans_; // by lower-case name
    Names scanNames_;
    std::vector<Allocation> allocations_;
    Names declared_;   // label( )
    Names placed_;     // labels placed
    Names registered_; // registersymbol( ), globalalloc( )
    Names returns_;    // the sites' return points
    Names slots_;
    Names foreignUsed_;
    std::set<std::string> sharedGlobals_;
    std::vector<SiteCode> sites_;
    // Where the lines go now: an allocation or a site, by index (the lists grow as the script goes on).
    struct Where {
        bool site = false;
        size_t index = 0;
    };
    std::optional<Where> current_;
    std::vector<Item>& currentItems() {
        return current_->site ? sites_[current_->index].items : allocations_[current_->index].items;
    }
    std::vector<std::pair<AddressExpression, BytePattern>> asserted_;
    KnownBytes known_;
    bool skipping_ = false; // inside the lines of the other architecture
    bool restoring_ = false;
    bool restoreGood_ = true;
    bool restoreAssembled_ = false; // the bytes written back are instructions we assembled, not db
    std::vector<std::pair<AddressExpression, std::vector<uint8_t>>> assembledRestores_;
    AddressExpression restoreAt_;
    std::vector<uint8_t> restoreBytes_;
    mutable std::string lastPlaceProblem_;
};

} // namespace

std::variant<TranslatedScript, std::string> translateScript(std::string_view script, const ScriptContext& context) {
    auto sections = splitScript(script);
    if (auto* why = std::get_if<std::string>(&sections)) {
        return std::move(*why);
    }
    try {
        return Translator(context).run(std::get<ScriptSections>(sections));
    } catch (const Failure& f) {
        return f.why;
    } catch (const StatementFailure& f) {
        return f.why;
    }
}
