#include "TableImport.h"

#include "EntryNames.h"
#include "InfoFields.h"
#include "TableAddress.h"
#include "TableHotkeys.h"
#include "TableText.h"
#include "TableValue.h"
#include "input/HotkeyText.h"
#include "model/CodePage.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

std::string entryLabel(const TableEntry& entry) {
    std::string label = "entry \"" + oneLine(entry.description) + "\"";
    if (!entry.id.empty()) {
        label += " (ID " + oneLine(entry.id, 20) + ")";
    }
    return label;
}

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

// Why an entry of a type that a trainer lacks is left out.
std::string unmappedType(const TableEntry& entry) {
    if (!entry.variableType || entry.variableType->empty()) {
        return "it has no variable type";
    }
    const std::string type = lowered(*entry.variableType);
    if (type == "auto assembler script") {
        return "it is a script (Auto Assembler Script), which a trainer cannot run";
    }
    if (type == "custom") {
        return "its custom type \"" + oneLine(entry.customType) + "\" is defined by a script";
    }
    if (type == "binary") {
        return "it is a bit field (Binary), which a trainer cannot write";
    }
    return "its variable type \"" + oneLine(*entry.variableType) + "\" is not one a trainer has";
}

std::string typeName(ValueType type) { return nameOfCode(valueTypeNames(), static_cast<uint32_t>(type)); }

class Importer {
public:
    Importer(const CheatTable& table, TableImport& out)
        : table_(table), out_(out), codePage_(codePageFor(1252)), addresses_(table.entries.size()) {}

    Json entries() {
        Json rows = Json::array();
        for (size_t i = 0; i < table_.entries.size(); ++i) {
            const TableEntry& entry = table_.entries[i];
            const auto address = addressOf(i);
            if (entry.groupHeader) {
                rows.push_back(heading(entry));
                continue;
            }
            const auto type = mappedType(entry);
            if (!type) {
                note(entry, "left out: " + unmappedType(entry));
                continue;
            }
            if (const auto* why = std::get_if<std::string>(&address)) {
                note(entry, "left out: " + *why);
                continue;
            }
            rows.push_back(row(entry, *type, std::get<AddressExpression>(address)));
        }
        return rows;
    }

    // The one program the carried addresses name, if there is one.
    std::optional<std::string> program() const {
        std::optional<std::string> found;
        for (const std::string& module : modules_) {
            if (!lowered(module).ends_with(".exe")) {
                continue;
            }
            if (found && lowered(*found) != lowered(module)) {
                return std::nullopt;
            }
            found = module;
        }
        return found;
    }

private:
    // Every entry's address is worked out, headings and left-out entries
    // too: a nested entry's "+10" is relative to it.
    std::variant<AddressExpression, std::string> addressOf(size_t index) {
        const TableEntry& entry = table_.entries[index];
        const std::vector<AddressTerm>* parent = nullptr;
        if (entry.parent && addresses_[*entry.parent]) {
            parent = &addresses_[*entry.parent]->terms;
        }
        auto address = tableAddress({entry.address.value_or(""), entry.offsets, parent, &table_.symbols});
        if (auto* expression = std::get_if<AddressExpression>(&address)) {
            addresses_[index] = *expression;
        }
        return address;
    }

    Json heading(const TableEntry& entry) {
        if (!entry.hotkeys.empty()) {
            note(entry, "its hotkeys are left out: a group header becomes a heading row, which does nothing");
        }
        ++out_.entries;
        return {{"name", entry.description}, {"address", 0}, {"valueType", "Dword"}, {"kind", "Inert"}};
    }

    Json row(const TableEntry& entry, const TypeMapping& type, const AddressExpression& address) {
        const auto typeCode = static_cast<uint8_t>(type.valueType);
        Json row;
        row["name"] = entry.description;
        uint32_t fixed = 0;
        if (isPlainAddress(address, fixed)) {
            char text[11];
            std::snprintf(text, sizeof text, "0x%08X", fixed);
            row["address"] = text;
        } else {
            row["address"] = formatAddressExpression(address);
        }
        for (std::string& module : modulesOf(address)) {
            modules_.push_back(std::move(module));
        }
        row["valueType"] = typeName(type.valueType);
        if (type.encoding) {
            row["textEncoding"] = nameOfCode(textEncodingNames(), static_cast<uint32_t>(*type.encoding));
        }

        std::vector<std::string> leftOut;
        const auto hotkey = chooseHotkey(entry.hotkeys, leftOut);
        for (const std::string& phrase : leftOut) {
            note(entry, phrase);
        }
        std::optional<std::string> value;
        if (hotkey && hotkey->action == HotkeyAction::SetValue && hotkey->value) {
            value = descriptionValue(typeCode, *hotkey->value, entry.showAsHex, *codePage_);
            if (!value) {
                note(entry, "the value \"" + oneLine(*hotkey->value, 40) + "\" of its Set Value hotkey is not a " +
                                typeName(type.valueType) + " that a trainer writes: it sets what the player types");
            }
        } else if (entry.lastValue) {
            value = descriptionValue(typeCode, *entry.lastValue, entry.showAsHex, *codePage_);
        }
        if (value) {
            row["value"] = *value;
        }
        const bool toggle = hotkey && hotkey->action == HotkeyAction::Toggle;
        row["kind"] = toggle ? "Toggle" : "SetValue";
        if (toggle && !value) {
            note(entry, "imported as a Toggle without a value: the table freezes whatever the game holds, a "
                        "trainer keeps its own \"value\" in force, 0 until you write one");
        }
        if (hotkey) {
            row["hotkey"] = hotkeyText(hotkey->binding);
        }
        ++out_.entries;
        return row;
    }

    void note(const TableEntry& entry, const std::string& what) { out_.notes.push_back(entryLabel(entry) + ": " + what); }

    const CheatTable& table_;
    TableImport& out_;
    std::unique_ptr<CodePage> codePage_; // for checking number texts, which are ASCII
    std::vector<std::optional<AddressExpression>> addresses_;
    std::vector<std::string> modules_;
};

// The quoted name after `call(` in a script: getAutoAttachList().add("game.exe").
std::optional<std::string> quotedArgument(std::string_view script, std::string_view call, size_t& at) {
    at = script.find(call);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    size_t i = at + call.size();
    while (i < script.size() && (script[i] == ' ' || script[i] == '\t')) {
        ++i;
    }
    if (i >= script.size() || (script[i] != '"' && script[i] != '\'')) {
        return std::nullopt;
    }
    const size_t close = script.find(script[i], i + 1);
    if (close == std::string_view::npos || close == i + 1 || close - i > 261) {
        return std::nullopt;
    }
    const std::string_view name = script.substr(i + 1, close - i - 1);
    if (name.find_first_of("\n\r") != std::string_view::npos) {
        return std::nullopt;
    }
    // A path names the program by its file name.
    return std::string(name.substr(name.find_last_of("\\/") == std::string_view::npos ? 0
                                                                                   : name.find_last_of("\\/") + 1));
}

// The program the table's script attaches to, if it says so plainly.
std::optional<std::string> scriptProgram(std::string_view script) {
    size_t attachAt = 0;
    size_t openAt = 0;
    auto attach = quotedArgument(script, "getAutoAttachList().add(", attachAt);
    auto open = quotedArgument(script, "openProcess(", openAt);
    if (attach && open) {
        return attachAt < openAt ? attach : open;
    }
    return attach ? attach : open;
}

} // namespace

TableImport importCheatTable(const CheatTable& table, std::string_view title) {
    TableImport imported;
    Importer importer(table, imported);
    Json entries = importer.entries();

    std::string program = scriptProgram(table.luaScript).value_or(importer.program().value_or(""));
    if (program.empty()) {
        imported.notes.push_back("info: no target program: the table names none, or more than one; write the "
                                 "game's file name into \"targetProgram\"");
    }
    Json info = Json::object();
    for (const std::string_view field : kInfoFieldNames) {
        info[std::string(field)] = "";
    }
    info["trainerTitle"] = std::string(title);
    info["targetProgram"] = program;
    imported.description["info"] = std::move(info);
    imported.description["entries"] = std::move(entries);
    return imported;
}

std::string descriptionFileText(const TableImport& imported, std::string_view tableName) {
    return "// Imported by trainer-pack from the cheat table " + oneLine(tableName, 200) +
           ": check the entries, fill in the info texts, then build.\n" +
           imported.description.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
