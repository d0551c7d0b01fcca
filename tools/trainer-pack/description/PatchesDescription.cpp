#include "trainer-pack/description/PatchesDescription.h"

#include "trainer-pack/description/InjectionDescription.h"
#include "model/HexBytes.h"

#include <algorithm>

namespace {

constexpr std::string_view kPlaceFields[] = {"address", "original", "patch"};

// One place's bytes: "original" or "patch".
std::optional<std::vector<uint8_t>> bytesOf(FieldReader& reader, const std::string& where, const std::string& field,
                                            const DescriptionJson& place) {
    const auto it = place.find(field.substr(field.rfind('.') + 1));
    if (it == place.end()) {
        reader.error(where, field, "missing");
        return std::nullopt;
    }
    const auto hex = reader.text(where, field, *it);
    auto bytes = hex ? parseHexBytes(*hex) : std::nullopt;
    if (hex && (!bytes || bytes->empty() || bytes->size() > kMaxSiteBytes)) {
        reader.error(where, field,
                     "expected 1 to " + std::to_string(kMaxSiteBytes) + " bytes in hexadecimal, like \"29 47 08\"");
        return std::nullopt;
    }
    return bytes;
}

std::optional<InjectionSite> readPlace(FieldReader& reader, const std::string& where, const std::string& field,
                                       const DescriptionJson& place) {
    if (!place.is_object()) {
        reader.error(where, field, std::string("expected an object {\"address\", \"original\", \"patch\"}, got ") +
                                       place.type_name());
        return std::nullopt;
    }
    bool good = true;
    for (const auto& [key, value] : place.items()) {
        if (std::ranges::find(kPlaceFields, key) == std::end(kPlaceFields)) {
            reader.error(where, field + "." + key, "unknown field; known fields are address, original, patch");
            good = false;
        }
    }
    InjectionSite site;
    if (const auto address = place.find("address"); address == place.end()) {
        reader.error(where, field + ".address", "missing");
        good = false;
    } else if (auto at = reader.place(where, field + ".address", *address)) {
        siteAddressOf(std::move(*at), site.address, site.addressText);
    } else {
        good = false;
    }
    auto original = bytesOf(reader, where, field + ".original", place);
    auto patch = bytesOf(reader, where, field + ".patch", place);
    if (!original || !patch || !good) {
        return std::nullopt;
    }
    if (patch->size() != original->size()) {
        reader.error(where, field + ".patch",
                     "holds " + std::to_string(patch->size()) + " bytes, \"original\" " +
                         std::to_string(original->size()) + ": the patch goes where those bytes are");
        return std::nullopt;
    }
    site.original = std::move(*original);
    site.patch = std::move(*patch);
    checkSitePattern(reader, where, field, site.address, site.original);
    return site;
}

} // namespace

std::optional<Injection> readPatches(FieldReader& reader, const std::string& where, const DescriptionJson& value) {
    if (!value.is_array() || value.empty() || value.size() > kMaxInjectionSites) {
        reader.error(where, "patches",
                     "expected a list of 1 to " + std::to_string(kMaxInjectionSites) +
                         " places, each {\"address\", \"original\", \"patch\"}");
        return std::nullopt;
    }
    Injection patches;
    bool good = true;
    for (size_t i = 0; i < value.size(); ++i) {
        if (auto site = readPlace(reader, where, "patches[" + std::to_string(i) + "]", value[i])) {
            patches.sites.push_back(std::move(*site));
        } else {
            good = false;
        }
    }
    if (!good) {
        return std::nullopt;
    }
    return patches;
}
