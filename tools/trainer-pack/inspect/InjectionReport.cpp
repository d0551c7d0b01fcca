#include "trainer-pack/inspect/InjectionReport.h"

#include "trainer-pack/assembly/CaveDisassembly.h"
#include "model/HexBytes.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

std::string offsetText(uint32_t offset) {
    std::ostringstream text;
    text << "+" << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << offset;
    return text.str();
}

std::string relocationText(const Relocation& r) {
    std::string text = std::string(relocationKindName(r.kind)) + " at " + offsetText(r.offset);
    if (isRelative(r.kind)) {
        text += " (from " + offsetText(r.next) + ")";
    }
    return text + " -> " + relocationTargetText(r);
}

Json relocationJson(const Relocation& r) {
    Json j = {{"kind", relocationKindName(r.kind)}, {"offset", r.offset}};
    j["next"] = isRelative(r.kind) ? Json(r.next) : Json(nullptr);
    j["target"] = r.target == RelocationTarget::Label    ? "label"
                  : r.target == RelocationTarget::Return ? "return"
                                                         : "symbol";
    j["name"] = r.target == RelocationTarget::Return ? Json(nullptr) : Json(r.name);
    j["site"] = r.target == RelocationTarget::Return ? Json(r.site) : Json(nullptr);
    j["addend"] = r.addend;
    return j;
}

Json relocationsJson(const std::vector<Relocation>& relocations) {
    Json list = Json::array();
    for (const Relocation& r : relocations) {
        list.push_back(relocationJson(r));
    }
    return list;
}

void printCode(std::span<const uint8_t> code, uint8_t bits, const std::vector<Relocation>& relocations,
               const std::vector<CaveLabel>& labels, const std::vector<DataSlot>& slots, std::ostream& out) {
    const auto lines = disassemble(code, bits, relocations, slots);
    for (const DisassemblyLine& line : lines) {
        for (const CaveLabel& label : labels) {
            if (label.offset == line.offset) {
                out << "      " << label.name << ":\n";
            }
        }
        std::string bytes = formatHexBytes(line.bytes);
        bytes.resize(std::max<size_t>(bytes.size(), 24), ' ');
        out << "      " << offsetText(line.offset) << "  " << bytes << "  " << line.text;
        if (!line.target.empty()) {
            out << "    ; -> " << line.target;
        }
        out << "\n";
    }
}

Json codeJson(std::span<const uint8_t> code, uint8_t bits, const std::vector<Relocation>& relocations,
              const std::vector<DataSlot>& slots) {
    Json list = Json::array();
    for (const DisassemblyLine& line : disassemble(code, bits, relocations, slots)) {
        list.push_back({{"offset", line.offset},
                        {"bytes", formatHexBytes(line.bytes)},
                        {"text", line.text},
                        {"target", line.target.empty() ? Json(nullptr) : Json(line.target)}});
    }
    return list;
}

} // namespace

void printInjection(const Injection& i, std::ostream& out) {
    out << "  injection: " << static_cast<int>(i.bits) << "-bit code, " << i.code.size() << " bytes in a cave of "
        << i.caveSize << ", aligned to " << i.alignment << "\n";
    if (isMemoryOnly(i)) {
        out << "    memory alone: placed when switched on, its slots named by other entries; no place of the game "
               "changes, and off leaves it as it is, its slots unreachable\n";
    }
    for (size_t s = 0; s < i.sites.size(); ++s) {
        const InjectionSite& site = i.sites[s];
        out << "    site " << s + 1 << ": " << site.addressText << "\n";
        out << "      original " << formatHexBytes(site.original) << "\n";
        out << "      patch    " << formatHexBytes(site.patch) << "\n";
        for (const Relocation& r : site.relocations) {
            out << "      " << relocationText(r) << "\n";
        }
    }
    for (const DataSlot& slot : i.slots) {
        out << "    slot " << slot.name << " at " << offsetText(slot.offset) << ", " << slot.sizeBytes << " bytes\n";
    }
    for (const Relocation& r : i.relocations) {
        out << "    " << relocationText(r) << "\n";
    }
    out << "    cave:\n";
    printCode(i.code, i.bits, i.relocations, i.labels, i.slots, out);
}

Json injectionJson(const Injection& i) {
    Json sites = Json::array();
    for (const InjectionSite& site : i.sites) {
        sites.push_back({{"address", site.addressText},
                         {"original", formatHexBytes(site.original)},
                         {"patch", formatHexBytes(site.patch)},
                         {"relocations", relocationsJson(site.relocations)},
                         {"disassembly", codeJson(site.patch, i.bits, site.relocations, {})}});
    }
    Json slots = Json::array();
    for (const DataSlot& slot : i.slots) {
        slots.push_back({{"name", slot.name}, {"offset", slot.offset}, {"size", slot.sizeBytes}});
    }
    Json labels = Json::array();
    for (const CaveLabel& label : i.labels) {
        labels.push_back({{"name", label.name}, {"offset", label.offset}});
    }
    return {{"bits", i.bits},
            {"codeSize", i.code.size()},
            {"caveSize", i.caveSize},
            {"alignment", i.alignment},
            {"sites", std::move(sites)},
            {"slots", std::move(slots)},
            {"labels", std::move(labels)},
            {"relocations", relocationsJson(i.relocations)},
            {"code", formatHexBytes(i.code)},
            {"disassembly", codeJson(i.code, i.bits, i.relocations, i.slots)}};
}
