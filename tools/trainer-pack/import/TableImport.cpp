#include "trainer-pack/import/TableImport.h"

#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/description/InfoFields.h"
#include "trainer-pack/table/TableAddress.h"
#include "trainer-pack/table/TableArithmetic.h"
#include "trainer-pack/table/TableHotkeys.h"
#include "trainer-pack/table/TableProgram.h"
#include "trainer-pack/import/TableScriptRows.h"
#include "trainer-pack/import/TableScripts.h"
#include "trainer-pack/table/TableText.h"
#include "trainer-pack/table/TableValue.h"
#include "input/HotkeyText.h"
#include "model/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// A dropdown list gives a row per option, up to this many.
constexpr size_t kMaxOptions = 64;

struct TypeMapping {
    ValueType valueType;
    std::optional<TextEncoding> encoding;
};

std::optional<TypeMapping> mappedType(const TableEntry& entry) {
    const std::string type = lowered(entry.variableType.value_or(""));
    if (type == "byte") {
        return TypeMapping{ValueType::Byte, std::nullopt};
    }
    if (type == "2 bytes") {
        return TypeMapping{ValueType::Word, std::nullopt};
    }
    if (type == "4 bytes") {
        return TypeMapping{ValueType::Dword, std::nullopt};
    }
    if (type == "8 bytes") {
        return TypeMapping{ValueType::Qword, std::nullopt};
    }
    if (type == "float") {
        return TypeMapping{ValueType::Float, std::nullopt};
    }
    if (type == "double") {
        return TypeMapping{ValueType::Double, std::nullopt};
    }
    if (type == "string") {
        return TypeMapping{ValueType::Text, entry.unicode ? TextEncoding::Utf16 : TextEncoding::Ansi};
    }
    if (type == "unicode string") {
        return TypeMapping{ValueType::Text, TextEncoding::Utf16};
    }
    if (type == "array of byte") {
        return TypeMapping{ValueType::ByteString, std::nullopt};
    }
    return std::nullopt;
}

bool isScriptEntry(const TableEntry& entry) { return lowered(entry.variableType.value_or("")) == "auto assembler script"; }

// Why an entry of a type that a trainer lacks is left out.
std::string unmappedType(const TableEntry& entry) {
    if (!entry.variableType || entry.variableType->empty()) {
        return "it has no variable type";
    }
    const std::string type = lowered(*entry.variableType);
    if (type == "custom") {
        return "its custom type \"" + oneLine(entry.customType) + "\" is defined by a script";
    }
    if (type == "binary") {
        return "it is a bit field (Binary), which a trainer cannot write";
    }
    return "its variable type \"" + oneLine(*entry.variableType) + "\" is not one a trainer has";
}

std::string typeName(ValueType type) { return nameOfCode(valueTypeNames(), static_cast<uint32_t>(type)); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The reasons of the summary, in its words.
std::string addressReason(std::string_view why) {
    if (contains(why, "a past session")) {
        return "a symbol the table saved as an address of a past session";
    }
    if (contains(why, "is relative to entry")) {
        return "relative to an entry whose address is not carried";
    }
    if (contains(why, "registers, and that entry is left out")) {
        return "a symbol of a script that is left out";
    }
    if (contains(why, "which the table does not define")) {
        return "a symbol the table does not define (the scanner's own, or a script's)";
    }
    if (contains(why, "placeholder")) {
        return "address 0, a placeholder";
    }
    if (contains(why, "$process")) {
        return "$process, when the table names no target program";
    }
    if (contains(why, "no address") || contains(why, "without a base")) {
        return "no address";
    }
    return "an address a trainer does not read";
}

std::string scriptReason(std::string_view why) {
    if (contains(why, "Lua") || contains(why, "another language")) {
        return "a script with Lua or code of another language";
    }
    if (contains(why, "which a trainer does not carry")) {
        return "a script with a command a trainer does not carry";
    }
    if (contains(why, "are not known")) {
        return "a script whose original bytes are not known";
    }
    if (contains(why, "does not assemble") || contains(why, "is not one a trainer writes")) {
        return "a script that does not assemble";
    }
    if (contains(why, "its code names") || contains(why, "its code ")) {
        return "a script whose code names a place of the game, or a script that is left out";
    }
    if (contains(why, "$process")) {
        return "$process, when the table names no target program";
    }
    if (contains(why, "which it never places")) {
        return "a script that registers a name it never places";
    }
    return "a script of another form";
}

bool isBareNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') {
        text.remove_prefix(2);
    }
    return !text.empty() && std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool replaceProcess(std::vector<AddressTerm>& terms, const std::string& program) {
    bool good = true;
    for (AddressTerm& t : terms) {
        if ((t.kind == AddressTerm::Kind::Module || t.kind == AddressTerm::Kind::Pattern) && t.module == kProcessModule) {
            good = good && !program.empty();
            t.module = program;
        }
        good = replaceProcess(t.inner, program) && good;
    }
    return good;
}

struct Row {
    Json json;
    size_t entry = 0; // the table's entry it comes from
    bool heading = false;
};

class Importer {
public:
    Importer(const CheatTable& table, TableImport& out)
        : table_(table), out_(out), codePage_(codePageFor(1252)), addresses_(table.entries.size()),
          addressWhy_(table.entries.size()) {}

    void run(std::string_view title) {
        symbols();
        addresses();
        const std::string program = targetProgram();
        program_ = program;
        for (size_t i = 0; i < table_.entries.size(); ++i) {
            entry(i);
        }
        Json entries = Json::array();
        for (Row& row : keptRows()) {
            entries.push_back(std::move(row.json));
        }
        out_.entries = entries.size();

        Json info = Json::object();
        for (const std::string_view field : kInfoFieldNames) {
            info[std::string(field)] = "";
        }
        info["trainerTitle"] = std::string(title);
        info["targetProgram"] = program;
        out_.description["info"] = std::move(info);
        if (injections_) {
            out_.description["architecture"] = scripts_.bits == 64 ? "x64" : "x86";
            out_.infos.push_back(scripts_.wideRegisters
                                     ? "info: the scripts' code is assembled for x64, since a script names a 64-bit register"
                                     : "info: the scripts' code is assembled for x86, since no script names a 64-bit "
                                       "register; for a 64-bit game write \"x64\" into \"architecture\"");
        }
        out_.description["entries"] = std::move(entries);
        finishNotes();
    }

private:
    // -- symbols and addresses --------------------------------------------

    void symbols() {
        std::map<std::string, std::string> texts;
        for (const auto& [name, text] : table_.symbols) {
            if (isBareNumber(text)) {
                missing_[name] = "which the table saved as the bare number " + oneLine(text, 20) +
                                 ", an address of a past session";
            } else {
                texts[name] = text;
            }
        }
        scripts_ = translateTableScripts(table_, texts);
        symbols_ = std::move(texts);
        for (const auto& [name, why] : scripts_.missing) {
            missing_[name] = why;
        }
        for (const auto& [name, text] : scripts_.places) {
            symbols_[name] = text;
            missing_.erase(name);
        }
        for (const auto& [name, spelling] : scripts_.slots) {
            missing_.erase(name);
            symbols_.erase(name);
        }
        for (const auto& [name, why] : missing_) {
            symbols_.erase(name);
        }
    }

    void addresses() {
        for (size_t i = 0; i < table_.entries.size(); ++i) {
            const TableEntry& entry = table_.entries[i];
            const std::string text = entry.address.value_or("");
            const auto folded = foldTableArithmetic(text);
            const auto* number = std::get_if<std::string>(&folded);
            if (!text.empty() && text[0] != '+' && text[0] != '-' && number != nullptr && *number == "0") {
                addressWhy_[i] = "its address is 0, a placeholder, not a place in the game";
                continue;
            }
            const std::vector<AddressTerm>* parent = nullptr;
            std::string parentMissing;
            if (entry.parent) {
                if (addresses_[*entry.parent]) {
                    parent = &addresses_[*entry.parent]->terms;
                } else if (const std::string& why = addressWhy_[*entry.parent]; !why.empty() && why != "it has no address") {
                    parentMissing = entryLabel(table_.entries[*entry.parent]) + ", whose address a trainer cannot carry: " + why;
                }
            }
            auto address = tableAddress({text, entry.offsets, parent, &symbols_, &scripts_.slots, &missing_, parentMissing});
            if (auto* expression = std::get_if<AddressExpression>(&address)) {
                addresses_[i] = std::move(*expression);
            } else {
                addressWhy_[i] = std::get<std::string>(address);
            }
        }
    }

    std::string targetProgram() {
        if (auto attached = attachedProgram(table_.luaScript)) {
            return *attached;
        }
        std::vector<std::string> modules = scripts_.modules;
        for (const auto& address : addresses_) {
            if (address) {
                for (std::string& module : modulesOf(*address)) {
                    modules.push_back(std::move(module));
                }
            }
        }
        const auto most = mostNamedProgram(modules);
        if (!most) {
            global("info: no target program: the table names none, or more than one equally often; write the game's "
                   "file name into \"targetProgram\"");
            return {};
        }
        out_.infos.push_back("info: target program \"" + most->name + "\" guessed: the table's addresses and scans name it " +
                             (most->times == 1 ? std::string("once") : std::to_string(most->times) + " times") +
                             ", more than any other program");
        return most->name;
    }

    // The address as the description writes it, or none when it names $process and there is no program.
    std::optional<std::string> placeText(AddressExpression address) const {
        if (!replaceProcess(address.terms, program_)) {
            return std::nullopt;
        }
        uint32_t fixed = 0;
        if (isPlainAddress(address, fixed)) {
            char text[11];
            std::snprintf(text, sizeof text, "0x%08X", fixed);
            return text;
        }
        return formatAddressExpression(address);
    }

    // -- rows ---------------------------------------------------------------

    void entry(size_t i) {
        const TableEntry& entry = table_.entries[i];
        if (entry.groupHeader) {
            if (!entry.hotkeys.empty()) {
                note(i, "its hotkeys are left out: a group header becomes a heading row, which does nothing");
            }
            rows_.push_back({{{"name", entry.description}, {"address", 0}, {"valueType", "Dword"}, {"kind", "Inert"}},
                             i, true});
            return;
        }
        if (isScriptEntry(entry)) {
            script(i);
            return;
        }
        const auto type = mappedType(entry);
        if (!type) {
            leaveOut(i, "a type a trainer does not have (custom types, bit fields, ...)", unmappedType(entry));
            return;
        }
        if (!addresses_[i]) {
            leaveOut(i, addressReason(addressWhy_[i]), addressWhy_[i]);
            return;
        }
        const auto place = placeText(*addresses_[i]);
        if (!place) {
            leaveOut(i, addressReason("$process"), std::string(kProcessLeftOut));
            return;
        }
        value(i, *type, *place);
    }

    void value(size_t i, const TypeMapping& type, const std::string& place) {
        const TableEntry& entry = table_.entries[i];
        const auto typeCode = static_cast<uint8_t>(type.valueType);
        Json row;
        row["name"] = entry.description;
        row["address"] = place;
        row["valueType"] = typeName(type.valueType);
        if (type.encoding) {
            row["textEncoding"] = nameOfCode(textEncodingNames(), static_cast<uint32_t>(*type.encoding));
        }
        std::vector<std::string> leftOut;
        const auto hotkey = chooseHotkey(entry.hotkeys, leftOut);
        for (const std::string& phrase : leftOut) {
            note(i, phrase);
        }
        std::optional<std::string> value;
        if (hotkey && hotkey->action == HotkeyAction::SetValue && hotkey->value) {
            value = descriptionValue(typeCode, *hotkey->value, entry.showAsHex, *codePage_);
            if (!value) {
                note(i, "the value \"" + oneLine(*hotkey->value, 40) + "\" of its Set Value hotkey is not a " +
                            typeName(type.valueType) + " that a trainer writes: it sets what the player types");
            }
        } else if (entry.lastValue) {
            value = descriptionValue(typeCode, *entry.lastValue, entry.showAsHex, *codePage_);
        }
        const bool toggle = hotkey && hotkey->action == HotkeyAction::Toggle;
        // Switched on without a value of its own, the table freezes what the game holds.
        const bool freeze = toggle && !value;
        if (value && !freeze) {
            row["value"] = *value;
        }
        row["kind"] = freeze ? "Freeze" : toggle ? "Toggle" : "SetValue";
        if (hotkey) {
            row["hotkey"] = hotkeyText(hotkey->binding);
        }
        Json options = optionRows(i, row, typeCode);
        rows_.push_back({std::move(row), i, false});
        for (Json& option : options) {
            rows_.push_back({std::move(option), i, false});
        }
    }

    // A SetValue row per option of the entry's dropdown list, named "entry: option".
    Json optionRows(size_t i, const Json& row, uint8_t typeCode) {
        const TableEntry& entry = table_.entries[i];
        std::string list = entry.dropDownList;
        if (list.empty() && !entry.dropDownLink.empty()) {
            const auto linked = std::ranges::find_if(table_.entries, [&](const TableEntry& e) {
                return e.description == entry.dropDownLink && !e.dropDownList.empty();
            });
            list = linked != table_.entries.end() ? linked->dropDownList : "";
        }
        Json options = Json::array();
        size_t skipped = 0;
        for (size_t start = 0; start < list.size();) {
            const size_t end = std::min(list.find('\n', start), list.size());
            const std::string line = oneLine(std::string_view(list).substr(start, end - start), 200);
            start = end + 1;
            const size_t colon = line.find(':');
            if (line.find_first_not_of(" \t") == std::string::npos) {
                continue;
            }
            const auto value =
                colon == std::string::npos ? std::nullopt
                                           : descriptionValue(typeCode, line.substr(0, colon), entry.showAsHex, *codePage_);
            if (!value) {
                note(i, "its dropdown option \"" + oneLine(line, 40) + "\" is no value a trainer writes: left out");
                continue;
            }
            if (options.size() == kMaxOptions) {
                ++skipped;
                continue;
            }
            Json option;
            option["name"] = entry.description + ": " + line.substr(colon + 1);
            for (const char* field : {"address", "valueType", "textEncoding"}) {
                if (row.contains(field)) {
                    option[field] = row[field];
                }
            }
            option["value"] = *value;
            option["kind"] = "SetValue";
            options.push_back(std::move(option));
        }
        if (skipped > 0) {
            note(i, "its dropdown list has " + std::to_string(skipped) + " more options than the " +
                        std::to_string(kMaxOptions) + " rows it gets");
        }
        return options;
    }

    void script(size_t i) {
        const TableEntry& entry = table_.entries[i];
        const auto found = scripts_.outcomes.find(i);
        if (found == scripts_.outcomes.end()) {
            leaveOut(i, "a script of another form", "it is a script without its text");
            return;
        }
        const ScriptOutcome& outcome = found->second;
        if (!outcome.script) {
            leaveOut(i, scriptReason(outcome.why), outcome.why);
            return;
        }
        std::vector<std::string> leftOut;
        auto hotkey = chooseHotkey(entry.hotkeys, leftOut);
        for (const std::string& phrase : leftOut) {
            note(i, phrase);
        }
        std::optional<std::string> keys;
        if (hotkey && hotkey->action == HotkeyAction::SetValue) {
            note(i, "its Set Value hotkey is left out: a script is switched on and off, not set");
        } else if (hotkey) {
            keys = hotkeyText(hotkey->binding);
        }
        auto rows = scriptRows(entry.description, *outcome.script, keys, nextGroupId_,
                               [this](const AddressExpression& at) { return placeText(at); });
        if (auto* why = std::get_if<std::string>(&rows)) {
            leaveOut(i, scriptReason(*why), *why);
            return;
        }
        for (Json& row : std::get<std::vector<Json>>(rows)) {
            injections_ = injections_ || row["kind"] == "Injection";
            rows_.push_back({std::move(row), i, false});
        }
    }

    // The rows that stay: a heading only with a row of an entry nested in it.
    std::vector<Row> keptRows() {
        std::vector<Row> kept;
        for (size_t r = 0; r < rows_.size(); ++r) {
            if (!rows_[r].heading) {
                kept.push_back(std::move(rows_[r]));
                continue;
            }
            const size_t depth = table_.entries[rows_[r].entry].depth;
            bool carries = false;
            for (size_t next = r + 1; next < rows_.size(); ++next) {
                const size_t nextDepth = table_.entries[rows_[next].entry].depth;
                if (nextDepth <= depth && rows_[next].entry != rows_[r].entry) {
                    break;
                }
                if (!rows_[next].heading) {
                    carries = true;
                    break;
                }
            }
            if (carries) {
                kept.push_back(std::move(rows_[r]));
            } else {
                leaveOut(rows_[r].entry, "a group header with nothing carried under it",
                         "a group header with nothing a trainer carries under it");
            }
        }
        return kept;
    }

    // -- lines ----------------------------------------------------------------

    void note(size_t i, const std::string& what) { notes_.push_back({i, entryLabel(table_.entries[i]) + ": " + what}); }
    void global(std::string what) { notes_.push_back({table_.entries.size(), std::move(what)}); }
    void leaveOut(size_t i, const std::string& reason, const std::string& why) {
        note(i, "left out: " + why);
        ++reasons_[reason];
        ++leftOut_;
    }

    void finishNotes() {
        std::ranges::stable_sort(notes_, {}, &std::pair<size_t, std::string>::first);
        for (auto& [entry, text] : notes_) {
            out_.notes.push_back(std::move(text));
        }
        if (leftOut_ == 0) {
            return;
        }
        out_.summary.push_back("summary: " + std::to_string(out_.entries) + (out_.entries == 1 ? " row" : " rows") +
                               " written, " + std::to_string(leftOut_) +
                               (leftOut_ == 1 ? " entry" : " entries") + " left out");
        std::vector<std::pair<std::string, size_t>> byCount(reasons_.begin(), reasons_.end());
        std::ranges::stable_sort(byCount, std::greater<>(), &std::pair<std::string, size_t>::second);
        for (const auto& [reason, count] : byCount) {
            out_.summary.push_back("summary: " + std::to_string(count) + " left out: " + reason);
        }
    }

    static constexpr std::string_view kProcessLeftOut =
        "its address names $process, the game's own module, and the table names no target program";

    const CheatTable& table_;
    TableImport& out_;
    std::unique_ptr<CodePage> codePage_; // for checking number texts, which are ASCII
    TableScripts scripts_;
    std::map<std::string, std::string> symbols_;
    std::map<std::string, std::string> missing_;
    std::vector<std::optional<AddressExpression>> addresses_;
    std::vector<std::string> addressWhy_;
    std::string program_;
    std::vector<Row> rows_;
    std::vector<std::pair<size_t, std::string>> notes_; // by entry index; the table's own lines last
    std::map<std::string, size_t> reasons_;
    size_t leftOut_ = 0;
    uint32_t nextGroupId_ = 1;
    bool injections_ = false;
};

} // namespace

TableImport importCheatTable(const CheatTable& table, std::string_view title) {
    TableImport imported;
    Importer(table, imported).run(title);
    return imported;
}

std::string descriptionFileText(const TableImport& imported, std::string_view tableName) {
    return "// Imported by trainer-pack from the cheat table " + oneLine(tableName, 200) +
           ": check the entries, fill in the info texts, then build.\n" +
           imported.description.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
