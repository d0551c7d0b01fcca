#include "TrainerDescription.h"

#include "DescriptionFields.h"
#include "EntryNames.h"
#include "InfoFields.h"
#include "ValueTextCheck.h"
#include "model/CodePage.h"
#include "model/Trainer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace {

using Json = DescriptionJson;

constexpr std::string_view kRequiredInfoFields[] = {"trainerTitle", "targetProgram"};
constexpr std::string_view kEntryFields[] = {"name",      "address", "valueType", "value",        "kind",
                                             "groupRole", "groupId", "indirect",  "textEncoding", "active",
                                             "hotkey"};
constexpr std::string_view kTopFields[] = {"info", "entries"};

void readInfo(FieldReader& reader, const Json& info, InfoStrings& out) {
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
        if (auto s = reader.text(where, field, *it)) {
            out.*kInfoFieldMembers[i] = std::move(*s);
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
    std::optional<EntryPlace> place;
    std::optional<HotkeyBinding> hotkey;
};

ConfirmedAdress readEntry(FieldReader& reader, const Json& entry, const std::string& where, EntryExtras& extras) {
    std::optional<EntryPlace>& place = extras.place;
    ConfirmedAdress record;
    reader.rejectUnknownFields(where, entry, kEntryFields);

    if (const auto* v = required(reader, where, entry, "name")) {
        if (auto s = reader.text(where, "name", *v)) {
            record.name = std::move(*s);
        }
    }
    if (const auto* v = required(reader, where, entry, "address")) {
        place = reader.place(where, "address", *v);
        record.address = place ? place->archiveAddress : 0;
    }
    if (const auto* v = required(reader, where, entry, "kind")) {
        if (const auto c = reader.code(where, "kind", *v, kindNames(), "kind")) {
            setBits(record.flags, 3, *c);
        }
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
        if (indirect && place && place->expression) {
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

    const auto* value = optional(entry, "value");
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
            readInfo(reader, *info, description.info);
        } else {
            reader.error(top, "info", std::string("expected an object, got ") + info->type_name());
        }
    }
    if (const auto* entries = required(reader, top, root, "entries")) {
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
                description.entries.push_back(readEntry(reader, entry, where, extras));
                const auto key = static_cast<uint32_t>(i + 1);
                if (extras.place && extras.place->expression) {
                    EntryExtension& extension = description.extension.entries[key];
                    extension.addressText = std::move(extras.place->expressionText);
                    extension.address = std::move(extras.place->expression);
                }
                if (extras.hotkey) {
                    description.extension.entries[key].hotkey = extras.hotkey;
                }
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
