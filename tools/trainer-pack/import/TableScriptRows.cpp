#include "trainer-pack/import/TableScriptRows.h"

#include "model/HexBytes.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kNoProgram = "its patches name $process, the game's own module, and the table names no target program";

std::string joinedNames(const std::map<std::string, AddressExpression>& places) {
    std::string names;
    for (const auto& [lower, at] : places) {
        names += (names.empty() ? "" : ", ") + lower;
    }
    return names;
}

std::string valueText(const std::vector<uint8_t>& bytes) {
    std::string text = formatHexBytes(bytes);
    std::erase(text, ' ');
    return text;
}

} // namespace

std::variant<std::vector<Json>, std::string> scriptRows(const std::string& name, const TranslatedScript& script,
                                                        const std::optional<std::string>& hotkey, uint32_t& nextGroupId,
                                                        const PlaceText& place) {
    std::vector<Json> rows;
    if (!script.sites.empty()) {
        Json sites = Json::array();
        for (const ScriptSite& site : script.sites) {
            const auto address = place(site.address);
            if (!address) {
                return std::string(kNoProgram);
            }
            Json s;
            s["address"] = *address;
            s["original"] = formatHexBytes(site.original);
            if (site.jumpTo) {
                s["jumpTo"] = *site.jumpTo;
            }
            if (site.code) {
                s["code"] = *site.code;
            }
            s["return"] = site.returnName;
            sites.push_back(std::move(s));
        }
        Json row;
        row["name"] = name;
        row["kind"] = "Injection";
        if (hotkey) {
            row["hotkey"] = *hotkey;
        }
        row["injection"] = {{"sites", std::move(sites)}, {"code", script.cave}};
        rows.push_back(std::move(row));
        return rows;
    }
    if (script.patches.empty()) {
        return "it only registers places of the game (" + joinedNames(script.places) +
               "), which the entries that use them carry";
    }
    const bool group = script.patches.size() > 1;
    const uint32_t groupId = group ? nextGroupId++ : 0;
    for (size_t i = 0; i < script.patches.size(); ++i) {
        const ScriptPatch& patch = script.patches[i];
        const auto address = place(patch.address);
        if (!address) {
            return std::string(kNoProgram);
        }
        Json row;
        row["name"] = i == 0 ? name : name + " (" + std::to_string(i + 1) + ")";
        row["address"] = *address;
        row["valueType"] = "ByteString";
        row["value"] = valueText(patch.bytes);
        row["kind"] = "Swap";
        row["original"] = formatHexBytes(patch.original);
        if (group) {
            row["groupRole"] = i == 0 ? "Head" : "Member";
            row["groupId"] = groupId;
        }
        if (i == 0 && hotkey) {
            row["hotkey"] = *hotkey;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
