#include "trainer-pack/description/TrainerDescription.h"

#include "trainer-pack/description/DescriptionFields.h"
#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/description/InjectionDescription.h"
#include "trainer-pack/description/InfoFields.h"
#include "trainer-pack/description/ValueTextCheck.h"
#include "model/CodePage.h"
#include "model/HexBytes.h"
#include "model/Trainer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace {

using Json = DescriptionJson;

constexpr std::string_view kRequiredInfoFields[] = {"trainerTitle", "targetProgram"};
constexpr std::string_view kEntryFields[] = {"name",      "address", "valueType", "value",        "kind",
                                             "groupRole", "groupId", "indirect",  "textEncoding", "active",
                                             "hotkey",    "original", "injection"};
constexpr std::string_view kInjectionEntryFields[] = {"name", "kind", "hotkey", "active", "injection"};
constexpr std::string_view kTopFields[] = {"info", "entries", "architecture"};

// The kinds a description names: the archive's four, and two that live in
// the trainer extension (the archive holds a Toggle or an Inert entry at
// address 0 for them, which older runtimes leave alone).
constexpr uint8_t kFreezeKind = 4;
constexpr uint8_t kInjectionKind = 5;
constexpr CodeName kDescriptionKinds[] = {{0, "SetValue"}, {1, "Toggle"}, {2, "Swap"},
                                          {3, "Inert"},    {kFreezeKind, "Freeze"}, {kInjectionKind, "Injection"}};

// The info texts; those the code page cannot hold also in UTF-8, for the
// extension. Not the target program: the trainer finds the game by the name
// the system's ANSI calls give it, so it must be one the code page holds.
void readInfo(FieldReader& reader, const Json& info, InfoStrings& out, TrainerExtension& extension) {
    const std::string where = "info";
    reader.rejectUnknownFields(where, info, kInfoFieldNames);
    for (size_t i = 0; i < std::size(kInfoFieldNames); ++i) {
        const auto field = kInfoFieldNames[i];
        const auto it = info.find(field);
        if (it == info.end()) {
            if (std::ranges::find(kRequiredInfoFields, field) != std::end(kRequiredInfoFields)) {
                reader.error(where, field, "missing");
            }
            continue;
        }
        std::optional<std::string> utf8;
        auto s = kInfoFieldMembers[i] == &InfoStrings::targetProgram ? reader.text(where, field, *it)
                                                                     : reader.shownText(where, field, *it, utf8, false);
        if (s) {
            out.*kInfoFieldMembers[i] = std::move(*s);
        }
        if (utf8) {
            extension.info[i] = std::move(*utf8);
        }
    }
}

// A field that must be present: reports it missing otherwise.
const Json* required(FieldReader& reader, const std::string& where, const Json& entry, std::string_view field) {
    const auto it = entry.find(field);
    if (it == entry.end()) {
        reader.error(where, field, "missing");
        return nullptr;
    }
    return &*it;
}

const Json* optional(const Json& entry, std::string_view field) {
    const auto it = entry.find(field);
    return it == entry.end() ? nullptr : &*it;
}

void setBits(uint32_t& flags, uint32_t mask, uint32_t bits) { flags = (flags & ~mask) | bits; }

// What an entry gives the trainer extension.
struct EntryExtras {
    std::optional<std::string> name; // in UTF-8, when the code page cannot hold it
    std::optional<EntryPlace> place;
    std::optional<HotkeyBinding> hotkey;
    bool freeze = false;
    std::optional<std::vector<uint8_t>> original;
    std::optional<Injection> injection;
};

// A Swap's "original": the bytes it expects at its place.
std::optional<std::vector<uint8_t>> readOriginal(FieldReader& reader, const std::string& where, const Json& value,
                                                 const ConfirmedAdress& record) {
    if (record.kind() != EntryKind::Swap) {
        reader.error(where, "original", "only a Swap entry expects bytes at its place");
        return std::nullopt;
    }
    auto hex = reader.text(where, "original", value);
    auto bytes = hex ? parseHexBytes(*hex) : std::nullopt;
    if (hex && (!bytes || bytes->empty() || bytes->size() > kMaxSiteBytes)) {
        reader.error(where, "original", "expected 1 to " + std::to_string(kMaxSiteBytes) +
                                            " bytes in hexadecimal, like \"29 47 08\"");
        return std::nullopt;
    }
    return bytes;
}

// The bytes a write of the entry's value puts into the game.
size_t valueBytes(const ConfirmedAdress& record) {
    return holdsBytes(record.valueType) ? record.bytes->bytes().size() : inlineValueWidth(record.valueType);
}

// An Injection entry: a row that switches a code cave, an Inert record at
// address 0 in the archive.
ConfirmedAdress readInjectionEntry(FieldReader& reader, const Json& entry, const std::string& where,
                                   EntryExtras& extras, std::optional<uint8_t> bits) {
    ConfirmedAdress record;
    record.name = reader.shownText(where, "name", entry["name"], extras.name, true).value_or("");
    setBits(record.flags, 3, static_cast<uint32_t>(EntryKind::Inert));
    for (const auto& [key, value] : entry.items()) {
        if (std::ranges::find(kEntryFields, key) != std::end(kEntryFields) &&
            std::ranges::find(kInjectionEntryFields, key) == std::end(kInjectionEntryFields)) {
            reader.error(where, key, "an Injection entry has none: its sites have their addresses and original bytes, "
                                     "its code is its value");
        }
    }
    if (const auto* v = optional(entry, "hotkey")) {
        extras.hotkey = reader.hotkey(where, "hotkey", *v);
    }
    if (const auto* v = optional(entry, "active")) {
        record.active = reader.flag(where, "active", *v).value_or(false) ? 1 : 0;
    }
    if (const auto* v = required(reader, where, entry, "injection"); v != nullptr && bits) {
        extras.injection = readInjection(reader, where, *v, *bits, reader.symbols());
    }
    return record;
}

ConfirmedAdress readEntry(FieldReader& reader, const Json& entry, const std::string& where, EntryExtras& extras,
                          std::optional<uint8_t> bits) {
    std::optional<EntryPlace>& place = extras.place;
    ConfirmedAdress record;
    reader.rejectUnknownFields(where, entry, kEntryFields);

    const auto* name = required(reader, where, entry, "name");
    std::optional<uint8_t> kind;
    if (const auto* v = required(reader, where, entry, "kind")) {
        kind = reader.code(where, "kind", *v, kDescriptionKinds, "kind");
    }
    if (kind == kInjectionKind) {
        return name != nullptr ? readInjectionEntry(reader, entry, where, extras, bits) : record;
    }
    if (name != nullptr) {
        if (auto s = reader.shownText(where, "name", *name, extras.name, true)) {
            record.name = std::move(*s);
        }
    }
    extras.freeze = kind == kFreezeKind;
    if (kind) {
        setBits(record.flags, 3, extras.freeze ? static_cast<uint32_t>(EntryKind::Toggle) : *kind);
    }
    if (const auto* v = required(reader, where, entry, "address")) {
        place = reader.place(where, "address", *v);
        record.address = place ? place->archiveAddress : 0;
    }
    if (optional(entry, "injection") != nullptr) {
        reader.error(where, "injection", "only an entry of kind Injection has one");
    }
    if (const auto* v = optional(entry, "groupRole")) {
        if (const auto c = reader.code(where, "groupRole", *v, groupRoleNames(), "group role")) {
            setBits(record.flags, 3u << 2, static_cast<uint32_t>(*c) << 2);
        }
    }
    if (const auto* v = optional(entry, "groupId")) {
        record.groupId = reader.number(where, "groupId", *v).value_or(0);
    }
    if (const auto* v = optional(entry, "indirect")) {
        const bool indirect = reader.flag(where, "indirect", *v).value_or(false);
        setBits(record.flags, kIndirectFlag, indirect ? kIndirectFlag : 0);
        if (indirect && extras.freeze) {
            reader.error(where, "indirect", "true cannot go with a Freeze entry; write the pointer as [ ] in its address");
        } else if (indirect && place && place->expression) {
            // The runtime follows an expression's own pointers and ignores the flag.
            reader.error(where, "indirect",
                         "true cannot go with an address expression; write the pointer as [ ] in the expression: \"[" +
                             *place->expressionText + "]\"");
        }
    }
    if (const auto* v = optional(entry, "hotkey")) {
        extras.hotkey = reader.hotkey(where, "hotkey", *v);
        if (extras.hotkey && record.groupRole() == GroupRole::Member) {
            // The runtime binds hotkeys to list rows, and a member has none.
            reader.error(where, "hotkey", "a Member has no row of its own to bind; give the hotkey to the Head of group " +
                                              std::to_string(record.groupId));
        }
    }
    if (const auto* v = optional(entry, "active")) {
        record.active = reader.flag(where, "active", *v).value_or(false) ? 1 : 0;
    }
    bool encodingKnown = true;
    if (const auto* v = optional(entry, "textEncoding")) {
        const auto c = reader.code(where, "textEncoding", *v, textEncodingNames(), "text encoding");
        encodingKnown = c.has_value();
        record.textEncoding = c.value_or(0);
    }
    std::optional<uint8_t> valueType;
    if (const auto* v = required(reader, where, entry, "valueType")) {
        valueType = reader.code(where, "valueType", *v, valueTypeNames(), "type");
        record.valueType = valueType.value_or(record.valueType);
    }

    if (const auto* v = optional(entry, "original")) {
        extras.original = readOriginal(reader, where, *v, record);
    }
    const auto* value = optional(entry, "value");
    if (extras.freeze && value != nullptr) {
        reader.error(where, "value", "a Freeze entry keeps the value the game holds when it is switched on; it has none");
        return record;
    }
    if (value == nullptr) {
        return record;
    }
    auto ansi = reader.text(where, "value", *value);
    if (!ansi || !valueType || !encodingKnown) {
        return record; // reported already, or the type it would be read as is unknown
    }
    if (auto problem = valueTextProblem(*valueType, *ansi, reader.codePage())) {
        reader.error(where, "value", *problem);
        return record;
    }
    if (*valueType == static_cast<uint8_t>(ValueType::Text) &&
        record.textEncoding == static_cast<uint8_t>(TextEncoding::Oem)) {
        if (auto problem = reader.oemProblem(*ansi)) {
            reader.error(where, "value", *problem);
            return record;
        }
    }
    const int status = record.setValueFromText(*ansi, reader.codePage());
    if (status != 0) {
        reader.error(where, "value", "the value box refuses this text (status " + std::to_string(status) + ")");
    }
    return record;
}

std::string entryWhere(size_t index, const Json& entry) {
    std::string where = "entries[" + std::to_string(index) + "]";
    if (entry.is_object()) {
        const auto it = entry.find("name");
        if (it != entry.end() && it->is_string()) {
            where += " \"" + it->get<std::string>() + "\"";
        }
    }
    return where;
}

void warnAboutHeadlessMembers(const std::vector<ConfirmedAdress>& entries, const Json& source,
                              std::vector<std::string>& warnings) {
    std::set<uint32_t> heads;
    for (const auto& e : entries) {
        if (e.groupRole() == GroupRole::Head) {
            heads.insert(e.groupId);
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].groupRole() == GroupRole::Member && !heads.contains(entries[i].groupId)) {
            warnings.push_back(entryWhere(i, source[i]) + ": a Member of group " +
                               std::to_string(entries[i].groupId) + ", which has no Head: nothing can trigger it");
        }
    }
}

// nlohmann's text without its "[json.exception.parse_error.101] parse error at " lead.
std::string parseErrorText(const nlohmann::json::exception& e) {
    std::string text = e.what();
    if (const auto close = text.find("] "); text.starts_with("[json.exception.") && close != std::string::npos) {
        text.erase(0, close + 2);
    }
    constexpr std::string_view kLead = "parse error at ";
    if (text.starts_with(kLead)) {
        text.erase(0, kLead.size());
    }
    return "not valid JSON: " + text;
}

// "architecture": the game's code, which injections are assembled for.
std::optional<uint8_t> readArchitecture(FieldReader& reader, const Json& root) {
    const Json* value = optional(root, "architecture");
    const bool injections = root.contains("entries") && root["entries"].is_array() &&
                            std::ranges::any_of(root["entries"], [](const Json& e) {
                                return e.is_object() && e.contains("kind") && e["kind"] == "Injection";
                            });
    if (value == nullptr) {
        if (injections) {
            reader.error("description", "architecture",
                         "missing: an injection's code is assembled for the game's, \"x86\" (32-bit) or \"x64\"");
        }
        return std::nullopt;
    }
    if (value->is_string() && (*value == "x86" || *value == "x64")) {
        return *value == "x86" ? 32 : 64;
    }
    reader.error("description", "architecture", "expected \"x86\" (a 32-bit game) or \"x64\" (a 64-bit game)");
    return std::nullopt;
}

// The slots the entries' injections declare, each once.
SymbolSet collectSymbols(FieldReader& reader, const Json& entries) {
    std::map<std::string, size_t, std::less<>> owners;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].is_object()) {
            continue;
        }
        for (const std::string& slot : slotsOfEntry(entries[i])) {
            if (const auto [it, added] = owners.emplace(slot, i); !added) {
                reader.error(entryWhere(i, entries[i]), "injection",
                             "the slot \"" + slot + "\" is declared by " + entryWhere(it->second, entries[it->second]) +
                                 " already: a symbol names one place");
            }
        }
    }
    SymbolSet symbols;
    for (const auto& owner : owners) {
        symbols.insert(owner.first);
    }
    return symbols;
}

// Puts what an entry gives the trainer extension there.
void addExtras(FieldReader& reader, const std::string& where, TrainerDescription& description, uint32_t key,
               EntryExtras extras) {
    ConfirmedAdress& record = description.entries.back();
    if (extras.freeze && extras.place && !extras.place->expression) {
        // The archive holds 0 for a Freeze entry: its fixed address goes into the extension.
        AddressTerm number;
        number.number = extras.place->archiveAddress;
        extras.place->expression = AddressExpression{{number}};
        extras.place->expressionText = formatAddressExpression(*extras.place->expression);
        record.address = 0;
    }
    if (extras.original && extras.original->size() != valueBytes(record)) {
        reader.error(where, "original",
                     "holds " + std::to_string(extras.original->size()) + " bytes, the value " +
                         std::to_string(valueBytes(record)) + ": the Swap puts its value where these bytes are");
    }
    const bool any = (extras.place && extras.place->expression) || extras.hotkey || extras.freeze ||
                     extras.original || extras.injection || extras.name;
    if (!any) {
        return;
    }
    EntryExtension& extension = description.extension.entries[key];
    if (extras.place && extras.place->expression) {
        extension.addressText = std::move(extras.place->expressionText);
        extension.address = std::move(extras.place->expression);
    }
    extension.hotkey = extras.hotkey;
    if (extras.freeze) {
        extension.kind = ExtensionKind::Freeze;
    }
    extension.original = std::move(extras.original);
    extension.injection = std::move(extras.injection);
    extension.name = std::move(extras.name);
}

} // namespace

DescriptionResult parseDescription(std::string_view json, unsigned codePageNumber, const CodePage& codePage) {
    DescriptionResult result;
    Json root;
    try {
        root = Json::parse(json.begin(), json.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::exception& e) { // a syntax error, or a number out of range
        result.errors.push_back(parseErrorText(e));
        return result;
    }
    if (!root.is_object()) {
        result.errors.push_back(std::string("the description must be a JSON object, not ") + root.type_name());
        return result;
    }

    FieldReader reader(codePageNumber, codePage, result);
    const std::string top = "description";
    reader.rejectUnknownFields(top, root, kTopFields);

    TrainerDescription description;
    if (const auto* info = required(reader, top, root, "info")) {
        if (info->is_object()) {
            readInfo(reader, *info, description.info, description.extension);
        } else {
            reader.error(top, "info", std::string("expected an object, got ") + info->type_name());
        }
    }
    const std::optional<uint8_t> bits = readArchitecture(reader, root);
    if (const auto* entries = required(reader, top, root, "entries")) {
        if (entries->is_array()) {
            reader.knowSymbols(collectSymbols(reader, *entries));
        }
        if (entries->is_array() && entries->size() > static_cast<size_t>(Trainer::kMaxEntries)) {
            reader.error(top, "entries",
                         std::to_string(entries->size()) + " entries is more than the runtime loads (" +
                             std::to_string(Trainer::kMaxEntries) + ")");
        } else if (entries->is_array()) {
            for (size_t i = 0; i < entries->size(); ++i) {
                const Json& entry = (*entries)[i];
                const std::string where = entryWhere(i, entry);
                if (!entry.is_object()) {
                    result.errors.push_back(where + ": expected an object, got " + entry.type_name());
                    continue;
                }
                EntryExtras extras;
                description.entries.push_back(readEntry(reader, entry, where, extras, bits));
                addExtras(reader, where, description, static_cast<uint32_t>(i + 1), std::move(extras));
            }
            if (result.errors.empty()) {
                warnAboutHeadlessMembers(description.entries, *entries, result.warnings);
            }
        } else {
            reader.error(top, "entries", std::string("expected an array, got ") + entries->type_name());
        }
    }
    if (result.errors.empty()) {
        result.description = std::move(description);
    }
    return result;
}
