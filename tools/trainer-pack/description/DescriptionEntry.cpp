#include "trainer-pack/description/DescriptionEntry.h"

#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/description/InjectionDescription.h"
#include "trainer-pack/description/ValueTextCheck.h"
#include "model/CodePage.h"
#include "model/HexBytes.h"

#include <algorithm>

namespace description_entry {

namespace {

using Json = DescriptionJson;

constexpr std::string_view kEntryFields[] = {"name",      "address", "valueType", "value",        "kind",
                                             "groupRole", "groupId", "indirect",  "textEncoding", "active",
                                             "hotkey",    "original", "injection"};
constexpr std::string_view kInjectionEntryFields[] = {"name", "kind", "hotkey", "active", "injection"};

// The kinds a description names: the archive's four, and two that live in
// the trainer extension (the archive holds a Toggle or an Inert entry at
// address 0 for them, which older runtimes leave alone).
constexpr uint8_t kFreezeKind = 4;
constexpr uint8_t kInjectionKind = 5;
constexpr CodeName kDescriptionKinds[] = {{0, "SetValue"}, {1, "Toggle"}, {2, "Swap"},
                                          {3, "Inert"},    {kFreezeKind, "Freeze"}, {kInjectionKind, "Injection"}};

void setBits(uint32_t& flags, uint32_t mask, uint32_t bits) { flags = (flags & ~mask) | bits; }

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

} // namespace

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

} // namespace description_entry
