#include "trainer-pack/description/TrainerDescription.h"

#include "trainer-pack/description/DescriptionEntry.h"
#include "trainer-pack/description/DescriptionFields.h"
#include "trainer-pack/description/InjectionDescription.h"
#include "trainer-pack/description/InfoFields.h"
#include "model/Trainer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace {

using Json = DescriptionJson;
using description_entry::addExtras;
using description_entry::EntryExtras;
using description_entry::optional;
using description_entry::readEntry;
using description_entry::required;

constexpr std::string_view kRequiredInfoFields[] = {"trainerTitle", "targetProgram"};
constexpr std::string_view kTopFields[] = {"info", "entries", "architecture"};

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
