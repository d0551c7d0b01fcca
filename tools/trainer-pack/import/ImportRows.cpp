#include "trainer-pack/import/Importer.h"

#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/import/TableScriptRows.h"
#include "trainer-pack/table/TableHotkeys.h"
#include "trainer-pack/table/TableText.h"
#include "trainer-pack/table/TableValue.h"
#include "input/HotkeyText.h"

#include <algorithm>

namespace table_import {

namespace {

// A dropdown list gives a row per option, up to this many.
constexpr size_t kMaxOptions = 64;

} // namespace

void Importer::entry(size_t i) {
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

void Importer::value(size_t i, const TypeMapping& type, const std::string& place) {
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

Json Importer::optionRows(size_t i, const Json& row, uint8_t typeCode) {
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

void Importer::script(size_t i) {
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

std::vector<Row> Importer::keptRows() {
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

} // namespace table_import
