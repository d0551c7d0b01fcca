#include "process/CaveRelocation.h"


namespace {

constexpr uint64_t k4GiB = uint64_t{1} << 32;

std::string hex(uint64_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[value & 15]);
        value >>= 4;
    } while (value != 0);
    return "0x" + digits;
}

std::string targetText(const Relocation& r) {
    std::string text;
    switch (r.target) {
    case RelocationTarget::Label:
        text = "label \"" + r.name + "\"";
        break;
    case RelocationTarget::Return:
        text = "the return point of site " + std::to_string(r.site + 1);
        break;
    case RelocationTarget::Symbol:
        text = "symbol \"" + r.name + "\"";
        break;
    }
    // Appended: GCC 12 warns falsely on "text" + std::string (GCC bug 105651).
    if (r.addend < 0) {
        text += '-';
        text += std::to_string(uint64_t{0} - static_cast<uint64_t>(r.addend));
    } else if (r.addend > 0) {
        text += '+';
        text += std::to_string(r.addend);
    }
    return text;
}

void store(std::vector<uint8_t>& code, uint32_t offset, uint64_t value, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) {
        code[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t load(std::span<const uint8_t> code, uint32_t offset, uint32_t width) {
    uint64_t value = 0;
    for (uint32_t i = 0; i < width; ++i) {
        value |= uint64_t{code[offset + i]} << (8 * i);
    }
    return value;
}

int64_t signExtended(uint64_t value, uint32_t width) {
    const unsigned shift = 64 - 8 * width;
    return static_cast<int64_t>(value << shift) >> shift;
}

// Fills the fields of one code (the cave, or a site's patch) lying at `address`.
class Filler {
public:
    Filler(const Injection& injection, const CavePlacement& placement, const SymbolLookup& symbols)
        : injection_(injection), placement_(placement), symbols_(symbols) {}

    std::optional<std::string> fill(std::vector<uint8_t>& code, uint64_t address, const std::string& codeName,
                                    const std::vector<Relocation>& relocations) {
        for (const Relocation& r : relocations) {
            const std::string field = codeName + "+" + std::to_string(r.offset);
            const uint32_t width = relocationWidth(r.kind);
            if (uint64_t{r.offset} + width > code.size()) {
                return field + ": the field does not lie within the code";
            }
            uint64_t target = 0;
            if (auto problem = targetOf(r, target)) {
                return field + ": " + *problem;
            }
            target += static_cast<uint64_t>(r.addend);
            uint64_t value = target;
            if (injection_.bits == 32 && target >= k4GiB) {
                return field + ": " + targetText(r) + " at " + hex(target) + " lies above 4 GiB, where 32-bit code cannot reach";
            }
            if (isRelative(r.kind)) {
                const uint64_t from = address + r.next;
                // 32-bit code computes its addresses modulo 4 GiB: every place is in reach of rel32.
                const int64_t displacement = injection_.bits == 32 ? signExtended((target - from) & 0xFFFFFFFF, 4)
                                                                   : static_cast<int64_t>(target - from);
                const int64_t limit = r.kind == RelocationKind::Rel8 ? 128 : int64_t{1} << 31;
                if (displacement < -limit || displacement >= limit) {
                    return field + ": " + targetText(r) + " at " + hex(target) + " is out of reach of a " +
                           std::string(relocationKindName(r.kind)) + " field at " + hex(address + r.offset) + " (" +
                           (r.kind == RelocationKind::Rel8 ? "-128 to 127 bytes" : "+-2 GiB") + ")";
                }
                value = static_cast<uint64_t>(displacement);
            } else if (r.kind == RelocationKind::Abs32 && target >= k4GiB) {
                return field + ": " + targetText(r) + " at " + hex(target) + " lies above 4 GiB, beyond an abs32 field";
            }
            store(code, r.offset, value, width);
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> targetOf(const Relocation& r, uint64_t& target) const {
        switch (r.target) {
        case RelocationTarget::Label:
            if (const auto offset = caveOffsetOf(injection_, r.name)) {
                target = placement_.cave + *offset;
                return std::nullopt;
            }
            return "the label \"" + r.name + "\" is not one of the cave's";
        case RelocationTarget::Return:
            if (r.site < injection_.sites.size()) {
                target = returnPointOf(injection_.sites[r.site], placement_.sites[r.site]);
                return std::nullopt;
            }
            return "site " + std::to_string(r.site + 1) + " does not exist";
        case RelocationTarget::Symbol:
            if (const auto address = symbols_ ? symbols_(r.name) : std::nullopt) {
                target = *address;
                return std::nullopt;
            }
            return "the symbol \"" + r.name + "\" has no address yet: the injection that declares it is not on in this game";
        }
        return "a relocation of an unknown kind";
    }

    const Injection& injection_;
    const CavePlacement& placement_;
    const SymbolLookup& symbols_;
};

// The bytes of `code` that no relocation field covers.
std::vector<bool> fixedBytes(size_t size, const std::vector<Relocation>& relocations) {
    std::vector<bool> fixed(size, true);
    for (const Relocation& r : relocations) {
        for (uint32_t i = 0; i < relocationWidth(r.kind) && r.offset + i < size; ++i) {
            fixed[r.offset + i] = false;
        }
    }
    return fixed;
}

} // namespace

uint64_t returnPointOf(const InjectionSite& site, uint64_t siteAddress) { return siteAddress + site.patch.size(); }

std::variant<RelocatedInjection, std::string> relocateInjection(const Injection& injection,
                                                                const CavePlacement& placement,
                                                                const SymbolLookup& symbols) {
    if (placement.sites.size() != injection.sites.size()) {
        return "the injection has " + std::to_string(injection.sites.size()) + " sites, the placement " +
               std::to_string(placement.sites.size());
    }
    if (injection.bits == 32) {
        for (size_t i = 0; i < placement.sites.size(); ++i) {
            if (placement.sites[i] >= k4GiB || placement.cave >= k4GiB) {
                return "a 32-bit injection placed above 4 GiB (cave " + hex(placement.cave) + ", site " +
                       std::to_string(i + 1) + " " + hex(placement.sites[i]) + ")";
            }
        }
    }
    Filler filler(injection, placement, symbols);
    RelocatedInjection out;
    out.cave = injection.code;
    if (auto problem = filler.fill(out.cave, placement.cave, "cave", injection.relocations)) {
        return std::move(*problem);
    }
    out.sites.reserve(injection.sites.size());
    for (size_t i = 0; i < injection.sites.size(); ++i) {
        const InjectionSite& site = injection.sites[i];
        std::vector<uint8_t> patch = site.patch;
        if (auto problem =
                filler.fill(patch, placement.sites[i], "site " + std::to_string(i + 1), site.relocations)) {
            return std::move(*problem);
        }
        out.sites.push_back(std::move(patch));
    }
    return out;
}

OwnPatch matchOwnPatch(const Injection& injection, size_t site, uint64_t siteAddress, std::span<const uint8_t> found) {
    if (site >= injection.sites.size()) {
        return {};
    }
    const InjectionSite& s = injection.sites[site];
    if (found.size() != s.patch.size()) {
        return {};
    }
    const std::vector<bool> fixed = fixedBytes(s.patch.size(), s.relocations);
    for (size_t i = 0; i < found.size(); ++i) {
        if (fixed[i] && found[i] != s.patch[i]) {
            return {};
        }
    }
    const uint64_t mask = injection.bits == 32 ? 0xFFFFFFFF : ~uint64_t{0};
    OwnPatch result{true, std::nullopt};
    for (const Relocation& r : s.relocations) {
        const uint32_t width = relocationWidth(r.kind);
        if (uint64_t{r.offset} + width > found.size()) {
            return {};
        }
        const uint64_t raw = load(found, r.offset, width);
        const uint64_t target =
            (isRelative(r.kind) ? siteAddress + r.next + static_cast<uint64_t>(signExtended(raw, width)) : raw) &
            mask;
        const uint64_t meant = target - static_cast<uint64_t>(r.addend);
        if (r.target == RelocationTarget::Return && r.site == site &&
            ((returnPointOf(s, siteAddress) & mask) != (meant & mask))) {
            return {};
        }
        if (r.target != RelocationTarget::Label) {
            continue;
        }
        const uint64_t cave = (meant - caveOffsetOf(injection, r.name).value_or(0)) & mask;
        if (result.cave && *result.cave != cave) {
            return {};
        }
        result.cave = cave;
    }
    return result;
}

bool matchesOwnCave(const Injection& injection, const CavePlacement& placement, const SymbolLookup& symbols,
                    std::span<const uint8_t> found) {
    if (found.size() < injection.code.size()) {
        return false;
    }
    // A symbol without an address stands in as the cave itself, in reach of
    // every field; its fields are not compared.
    std::vector<bool> compared(injection.code.size(), true);
    for (const Relocation& r : injection.relocations) {
        if (r.target == RelocationTarget::Symbol && !(symbols && symbols(r.name))) {
            for (uint32_t i = 0; i < relocationWidth(r.kind) && r.offset + i < compared.size(); ++i) {
                compared[r.offset + i] = false;
            }
        }
    }
    const auto relocated = relocateInjection(injection, placement, [&](std::string_view name) {
        const auto address = symbols ? symbols(name) : std::nullopt;
        return address ? address : std::optional<uint64_t>(placement.cave);
    });
    const auto* made = std::get_if<RelocatedInjection>(&relocated);
    if (made == nullptr) {
        return false;
    }
    for (const DataSlot& slot : injection.slots) {
        for (uint32_t i = 0; i < slot.sizeBytes && slot.offset + i < compared.size(); ++i) {
            compared[slot.offset + i] = false;
        }
    }
    for (size_t i = 0; i < made->cave.size(); ++i) {
        if (compared[i] && found[i] != made->cave[i]) {
            return false;
        }
    }
    return true;
}
