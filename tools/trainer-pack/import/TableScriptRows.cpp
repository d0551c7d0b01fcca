#include "trainer-pack/import/TableScriptRows.h"

#include "model/HexBytes.h"

#include <algorithm>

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
                                                        const std::optional<std::string>& hotkey, const PlaceText& place) {
    std::vector<Json> rows;
    if (!script.sites.empty() || !script.cave.empty()) {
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
        if (sites.empty()) {
            row["injection"] = {{"code", script.cave}}; // memory alone, placed when the row is switched on
        } else {
            row["injection"] = {{"sites", std::move(sites)}, {"code", script.cave}};
        }
        if (script.caveSize) {
            row["injection"]["caveSize"] = *script.caveSize;
        }
        rows.push_back(std::move(row));
        return rows;
    }
    if (script.patches.empty()) {
        return "it only registers places of the game (" + joinedNames(script.places) +
               "), which the entries that use them carry";
    }
    // One place is a Swap with its original bytes, as before; several are one
    // entry that patches them as one, all in or none.
    if (script.patches.size() == 1) {
        const ScriptPatch& patch = script.patches[0];
        const auto address = place(patch.address);
        if (!address) {
            return std::string(kNoProgram);
        }
        Json row;
        row["name"] = name;
        row["address"] = *address;
        row["valueType"] = "ByteString";
        row["value"] = valueText(patch.bytes);
        row["kind"] = "Swap";
        if (!patch.original.empty()) { // none: the runtime keeps what it finds, as the script does
            row["original"] = formatHexBytes(patch.original);
        }
        if (hotkey) {
            row["hotkey"] = *hotkey;
        }
        rows.push_back(std::move(row));
        return rows;
    }
    Json places = Json::array();
    if (std::ranges::any_of(script.patches, [](const ScriptPatch& patch) { return patch.original.empty(); })) {
        return std::string("its patches write back copies it keeps of the game's bytes, and the several places of one "
                           "entry are checked against their original bytes, which it does not tell");
    }
    for (const ScriptPatch& patch : script.patches) {
        const auto address = place(patch.address);
        if (!address) {
            return std::string(kNoProgram);
        }
        places.push_back({{"address", *address}, {"original", formatHexBytes(patch.original)},
                          {"patch", formatHexBytes(patch.bytes)}});
    }
    Json row;
    row["name"] = name;
    row["kind"] = "Patches";
    if (hotkey) {
        row["hotkey"] = *hotkey;
    }
    row["patches"] = std::move(places);
    rows.push_back(std::move(row));
    return rows;
}
