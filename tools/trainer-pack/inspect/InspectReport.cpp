#include "trainer-pack/inspect/InspectReport.h"

#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/inspect/ExpressionJson.h"
#include "trainer-pack/description/InfoFields.h"
#include "trainer-pack/inspect/InjectionReport.h"
#include "input/HotkeyText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

using Json = nlohmann::ordered_json;

std::string hex32(uint32_t v) {
    char buffer[11];
    std::snprintf(buffer, sizeof buffer, "0x%08X", v);
    return buffer;
}

// The shortest text that reads back as the same number.
template <typename Real>
std::string shortest(Real v) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool hasSignBit(uint64_t v, uint8_t valueType) {
    const uint32_t bits = 8 * inlineValueWidth(valueType);
    return bits > 0 && bits < 64 && ((v >> (bits - 1)) & 1) != 0;
}

int64_t signExtended(uint64_t v, uint8_t valueType) {
    const uint32_t bits = 8 * inlineValueWidth(valueType);
    return static_cast<int64_t>(v - (uint64_t{1} << bits));
}

Json numberJson(const InspectedEntry& e) {
    if (!e.number) {
        return nullptr;
    }
    return std::visit(
        [](auto v) -> Json {
            using T = decltype(v);
            if constexpr (std::is_same_v<T, float>) {
                // Widened through its shortest text, so 1.1f shows as 1.1, not 1.100000023841858.
                return std::strtod(shortest(v).c_str(), nullptr);
            } else {
                return v;
            }
        },
        *e.number);
}

std::string packageEntryRole(const InspectedFile& file, size_t index) {
    if (index == 0) {
        return "  (the trainer archive)";
    }
    if (static_cast<int32_t>(index) == file.extensionEntry) {
        return "  (the trainer extension)";
    }
    return {};
}

std::string extensionLine(const ExtensionInspection& x) {
    if (!x.applied) {
        return "extension: rejected: " + x.problem +
               " (the runtime shows an error box and runs the archive alone: its expression entries stay unreachable)";
    }
    std::string parts;
    if (x.addresses > 0) {
        parts = plural(x.addresses, "address expression", "address expressions");
    }
    if (x.hotkeys > 0) {
        parts += (parts.empty() ? "" : ", ") + plural(x.hotkeys, "author's hotkey", "author's hotkeys");
    }
    if (x.injections > 0) {
        parts += (parts.empty() ? "" : ", ") + plural(x.injections, "injection", "injections");
    }
    if (x.freezes > 0) {
        parts += (parts.empty() ? "" : ", ") + plural(x.freezes, "freeze entry", "freeze entries");
    }
    if (x.originals > 0) {
        parts += (parts.empty() ? "" : ", ") + plural(x.originals, "Swap's original bytes", "Swaps' original bytes");
    }
    return "extension: " + (parts.empty() ? std::string("nothing for any entry") : parts);
}

std::string addressLine(const InspectedEntry& e) {
    if (e.expressionText) {
        return "  address " + *e.expressionText + " (an address expression; the archive holds " + hex32(e.address) +
               (e.indirect ? ", and its indirect flag does not apply" : "") + ")";
    }
    return "  address " + hex32(e.address) + (e.indirect ? " (indirect: the pointer there gives the address)" : "");
}

Json hotkeyJson(const InspectedEntry& e) {
    return e.hotkey ? Json(hotkeyText(*e.hotkey)) : Json(nullptr);
}

Json expressionJson(const InspectedEntry& e) {
    if (!e.expressionText || !e.expression) {
        return nullptr;
    }
    return {{"text", *e.expressionText}, {"terms", expressionTermsJson(e.expression->terms)}};
}

Json extensionJson(const InspectedFile& file) {
    if (!file.archive.extension) {
        return nullptr;
    }
    const ExtensionInspection& x = *file.archive.extension;
    return {{"entry", file.extensionEntry},
            {"applied", x.applied},
            {"problem", x.applied ? Json(nullptr) : Json(x.problem)},
            {"addressExpressions", x.addresses},
            {"hotkeys", x.hotkeys},
            {"injections", x.injections},
            {"freezes", x.freezes},
            {"originals", x.originals}};
}

} // namespace

std::string hexBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buffer[4];
    for (const uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        out += out.empty() ? "" : " ";
        out += buffer;
    }
    return out;
}

std::string valueText(const InspectedEntry& e) {
    if (e.text) {
        return "\"" + *e.text + "\"";
    }
    if (!e.number) {
        return {};
    }
    return std::visit(
        [&](auto v) -> std::string {
            using T = decltype(v);
            if constexpr (std::is_same_v<T, uint64_t>) {
                std::string s = std::to_string(v);
                if (hasSignBit(v, e.valueType)) {
                    s += " (" + std::to_string(signExtended(v, e.valueType)) + ")";
                }
                return s;
            } else if constexpr (std::is_same_v<T, int64_t>) {
                return std::to_string(v);
            } else {
                return shortest(v);
            }
        },
        *e.number);
}

void printInspection(const InspectedFile& file, std::ostream& out) {
    const Inspection& a = file.archive;
    out << "file: " << file.path << "\n";
    if (file.package) {
        out << "package: " << plural(file.package->size(), "entry", "entries")
            << (!file.package->empty() && file.package->front().offset == 0 ? ", no runtime in front" : "") << "\n";
        for (size_t i = 0; i < file.package->size(); ++i) {
            const auto& p = (*file.package)[i];
            out << "  [" << i << "] \"" << p.name << "\"  offset " << p.offset << "  size " << p.size
                << packageEntryRole(file, i) << "\n";
        }
        if (a.extension) {
            out << extensionLine(*a.extension) << "\n";
        }
    } else {
        out << "package: none (a bare trainer archive)\n";
    }
    out << "archive: " << plural(a.entries.size(), "entry", "entries") << ", "
        << plural(a.rowKeys.size(), "list row", "list rows") << ", "
        << plural(a.backupCount, "backup slot", "backup slots") << "; texts in code page " << file.codePage << "\n";
    for (size_t i = 0; i < std::size(kInfoFieldNames); ++i) {
        std::string name(kInfoFieldNames[i]);
        name.resize(std::max<size_t>(name.size(), 15), ' ');
        out << "  " << name << " \"" << a.info.*kInfoFieldMembers[i] << "\"\n";
    }
    for (const InspectedEntry& e : a.entries) {
        out << "entry " << e.key << " \"" << e.name << "\"\n";
        out << "  " << nameOfCode(kindNames(), e.kind) << ", " << nameOfCode(groupRoleNames(), e.groupRole)
            << ", group " << e.groupId << "\n";
        out << addressLine(e) << "\n";
        out << "  value " << nameOfCode(valueTypeNames(), e.valueType);
        if (e.valueType == static_cast<uint8_t>(ValueType::Text)) {
            out << " " << nameOfCode(textEncodingNames(), e.textEncoding);
        }
        out << " (" << plural(e.bytes.size(), "byte", "bytes") << ")";
        if (!e.bytes.empty()) {
            out << ": " << hexBytes(e.bytes);
        }
        if (const auto v = valueText(e); !v.empty()) {
            out << " = " << v;
        }
        out << "\n";
        out << "  active " << (e.active ? "yes" : "no") << "; backup slot "
            << (e.backupSlot ? std::to_string(*e.backupSlot) : std::string("none")) << "; list row "
            << (e.row ? std::to_string(*e.row) : std::string("none (acted upon through its head)")) << "\n";
        if ((e.flags & ~0x1Fu) != 0 || (!e.backupSlot && e.storedBackupSlot != 0) || e.reserved != 0) {
            out << "  flags " << hex32(e.flags) << ", stored backup slot " << e.storedBackupSlot << ", reserved "
                << hex32(e.reserved) << "\n";
        }
        if (e.hotkey) {
            out << "  author's hotkey: " << hotkeyText(*e.hotkey) << "\n";
        }
        if (e.freeze) {
            out << "  Freeze: switched on, it keeps the value the game holds then (the archive holds a Toggle)\n";
        }
        if (e.original) {
            out << "  original bytes expected at its place: " << hexBytes(*e.original) << "\n";
        }
        if (e.injection) {
            printInjection(*e.injection, out);
        }
    }
    if (file.resolution) {
        printResolution(*file.resolution, out);
    }
}

void printInspectionJson(const InspectedFile& file, std::ostream& out) {
    const Inspection& a = file.archive;
    Json root;
    root["file"] = file.path;
    root["codePage"] = file.codePage;
    if (file.package) {
        Json entries = Json::array();
        for (size_t i = 0; i < file.package->size(); ++i) {
            const auto& p = (*file.package)[i];
            entries.push_back({{"index", i}, {"name", p.name}, {"offset", p.offset}, {"size", p.size}});
        }
        root["package"] = {{"entries", entries}};
    } else {
        root["package"] = nullptr;
    }
    Json info = Json::object();
    for (size_t i = 0; i < std::size(kInfoFieldNames); ++i) {
        info[std::string(kInfoFieldNames[i])] = a.info.*kInfoFieldMembers[i];
    }
    root["info"] = info;
    Json entries = Json::array();
    for (const InspectedEntry& e : a.entries) {
        Json j;
        j["key"] = e.key;
        j["name"] = e.name;
        j["kind"] = nameOfCode(kindNames(), e.kind);
        j["groupRole"] = nameOfCode(groupRoleNames(), e.groupRole);
        j["groupId"] = e.groupId;
        j["indirect"] = e.indirect;
        j["flags"] = e.flags;
        j["address"] = hex32(e.address);
        j["expression"] = expressionJson(e);
        j["valueType"] = nameOfCode(valueTypeNames(), e.valueType);
        j["textEncoding"] = nameOfCode(textEncodingNames(), e.textEncoding);
        j["active"] = e.active;
        j["bytes"] = hexBytes(e.bytes);
        j["value"] = e.text ? Json(*e.text) : numberJson(e);
        j["backupSlot"] = e.backupSlot ? Json(*e.backupSlot) : Json(nullptr);
        j["storedBackupSlot"] = e.storedBackupSlot;
        j["row"] = e.row ? Json(*e.row) : Json(nullptr);
        j["reserved"] = e.reserved;
        j["hotkey"] = hotkeyJson(e);
        j["freeze"] = e.freeze;
        j["original"] = e.original ? Json(hexBytes(*e.original)) : Json(nullptr);
        j["injection"] = e.injection ? injectionJson(*e.injection) : Json(nullptr);
        entries.push_back(std::move(j));
    }
    root["entries"] = std::move(entries);
    root["rows"] = a.rowKeys;
    root["backupSlots"] = a.backupCount;
    root["extension"] = extensionJson(file);
    if (file.resolution) {
        root["resolve"] = resolutionJson(*file.resolution);
    }
    out << root.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}
