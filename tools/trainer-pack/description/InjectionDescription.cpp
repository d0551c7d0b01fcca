#include "trainer-pack/description/InjectionDescription.h"

#include "trainer-pack/assembly/InstructionWalk.h"
#include "model/HexBytes.h"

#include <algorithm>

namespace {

constexpr std::string_view kInjectionFields[] = {"sites", "code", "caveSize"};
constexpr std::string_view kSiteFields[] = {"address", "original", "jumpTo", "return", "code"};

void rejectUnknown(FieldReader& reader, const std::string& where, const std::string& path, const DescriptionJson& object,
                   std::span<const std::string_view> known) {
    for (const auto& [key, value] : object.items()) {
        if (std::ranges::find(known, key) == known.end()) {
            std::string list;
            for (const auto k : known) {
                list += (list.empty() ? "" : ", ") + std::string(k);
            }
            reader.error(where, path + "." + key, "unknown field; known fields are " + list);
        }
    }
}

std::optional<std::string> text(FieldReader& reader, const std::string& where, const std::string& field,
                                const DescriptionJson& value) {
    if (!value.is_string()) {
        reader.error(where, field, std::string("expected a string, got ") + value.type_name());
        return std::nullopt;
    }
    return value.get<std::string>();
}

} // namespace

void checkSitePattern(FieldReader& reader, const std::string& where, const std::string& field,
                      const AddressExpression& address, const std::vector<uint8_t>& original) {
    const auto& terms = address.terms;
    if (terms.empty() || terms[0].kind != AddressTerm::Kind::Pattern || terms.size() > 2 ||
        (terms.size() == 2 && (terms[1].kind != AddressTerm::Kind::Number || terms[1].negative))) {
        return;
    }
    const BytePattern& pattern = terms[0].pattern;
    const uint64_t offset = terms.size() == 2 ? terms[1].number : 0;
    bool covered = false;
    for (size_t i = 0; i < original.size() && offset < pattern.bytes.size(); ++i) {
        const auto at = static_cast<size_t>(offset) + i;
        if (at >= pattern.bytes.size() || pattern.fixed[at] == 0) {
            continue;
        }
        if (((pattern.bytes[at] ^ original[i]) & pattern.fixed[at]) != 0) {
            reader.error(where, field + ".original",
                         "byte " + std::to_string(i) + " is " + formatHexBytes(std::span(&original[i], 1)) +
                             ", but the address's pattern has " +
                             formatBytePattern({{pattern.bytes[at]}, {pattern.fixed[at]}}) +
                             " there");
            return;
        }
        covered = true;
    }
    if (covered) {
        reader.warning(where, field + ".address",
                       "the pattern holds bytes that the patch replaces: a trainer started again while the patch "
                       "is in cannot find its place; write ?? for them (see examples/README.md)");
    }
}

void siteAddressOf(EntryPlace place, AddressExpression& address, std::string& text) {
    if (place.expression) {
        address = std::move(*place.expression);
        text = place.expressionText.value_or("");
    } else { // a fixed address, as an expression of one number
        AddressTerm number;
        number.number = place.archiveAddress;
        address.terms = {number};
        text = formatAddressExpression(address);
    }
}

namespace {

std::optional<InjectionSiteSource> readSite(FieldReader& reader, const std::string& where, const std::string& field,
                                            const DescriptionJson& value, bool alone) {
    if (!value.is_object()) {
        reader.error(where, field, std::string("expected an object, got ") + value.type_name());
        return std::nullopt;
    }
    rejectUnknown(reader, where, field, value, kSiteFields);
    InjectionSiteSource site;
    bool good = true;
    const auto take = [&](std::string_view name) -> const DescriptionJson* {
        const auto it = value.find(name);
        return it == value.end() ? nullptr : &*it;
    };
    if (const auto* address = take("address")) {
        if (auto place = reader.place(where, field + ".address", *address)) {
            siteAddressOf(std::move(*place), site.address, site.addressText);
        } else {
            good = false;
        }
    } else {
        reader.error(where, field + ".address", "missing");
        good = false;
    }
    if (const auto* original = take("original")) {
        const auto hex = text(reader, where, field + ".original", *original);
        auto bytes = hex ? parseHexBytes(*hex) : std::nullopt;
        if (!bytes || bytes->empty() || bytes->size() > kMaxSiteBytes) {
            if (hex) {
                reader.error(where, field + ".original",
                             "expected 1 to " + std::to_string(kMaxSiteBytes) + " bytes in hexadecimal, like \"29 47 08\"");
            }
            good = false;
        } else {
            site.original = std::move(*bytes);
        }
    } else {
        reader.error(where, field + ".original", "missing: the bytes the game's code holds at the site");
        good = false;
    }
    if (const auto* jumpTo = take("jumpTo")) {
        site.jumpTo = text(reader, where, field + ".jumpTo", *jumpTo);
        good = good && site.jumpTo;
    }
    if (const auto* returnName = take("return")) {
        const auto name = text(reader, where, field + ".return", *returnName);
        site.returnName = name.value_or("");
        good = good && name;
    } else if (alone) {
        site.returnName = "return";
    } else {
        reader.error(where, field + ".return", "missing: with several sites, each names its return point");
        good = false;
    }
    if (const auto* code = take("code")) {
        site.code = codeLines(*code);
        if (!site.code) {
            reader.error(where, field + ".code", "expected a list of lines of assembly, or one text");
            good = false;
        } else if (site.jumpTo) {
            reader.error(where, field + ".jumpTo", "a site with code of its own jumps where its code says");
            good = false;
        }
    } else if (!site.jumpTo && !alone) {
        reader.error(where, field + ".jumpTo", "missing: with several sites, each names the label it jumps to");
        good = false;
    }
    if (!good) {
        return std::nullopt;
    }
    checkSitePattern(reader, where, field, site.address, site.original);
    return site;
}

} // namespace

std::optional<std::vector<std::string>> codeLines(const DescriptionJson& value) {
    std::vector<std::string> lines;
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        for (size_t start = 0;;) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) {
                return lines;
            }
            start = end + 1;
        }
    }
    if (!value.is_array()) {
        return std::nullopt;
    }
    for (const auto& line : value) {
        if (!line.is_string()) {
            return std::nullopt;
        }
        lines.push_back(line.get<std::string>());
    }
    return lines;
}

std::vector<std::string> slotsOfEntry(const DescriptionJson& entry) {
    const auto injection = entry.find("injection");
    if (injection == entry.end() || !injection->is_object()) {
        return {};
    }
    const auto code = injection->find("code");
    const auto lines = code == injection->end() ? std::nullopt : codeLines(*code);
    return lines ? declaredSlots(*lines) : std::vector<std::string>{};
}

std::optional<Injection> readInjection(FieldReader& reader, const std::string& where, const DescriptionJson& value,
                                       uint8_t bits, const SymbolSet& symbols) {
    if (!value.is_object()) {
        reader.error(where, "injection", std::string("expected an object, got ") + value.type_name());
        return std::nullopt;
    }
    rejectUnknown(reader, where, "injection", value, kInjectionFields);
    InjectionSource source;
    bool good = true;
    const auto code = value.find("code");
    if (code == value.end()) {
        reader.error(where, "injection.code", "missing: the cave's assembly text");
        good = false;
    } else if (auto lines = codeLines(*code)) {
        source.code = std::move(*lines);
    } else {
        reader.error(where, "injection.code", "expected a list of lines of assembly, or one text");
        good = false;
    }
    const auto sites = value.find("sites");
    if (sites == value.end()) {
        // Memory alone: its slots are what other injections and entries use.
    } else if (!sites->is_array() || sites->size() > kMaxInjectionSites) {
        reader.error(where, "injection.sites",
                     "expected a list of up to " + std::to_string(kMaxInjectionSites) + " sites, each {\"address\", \"original\"}");
        good = false;
    } else {
        for (size_t i = 0; i < sites->size(); ++i) {
            auto site = readSite(reader, where, "injection.sites[" + std::to_string(i) + "]", (*sites)[i],
                                 sites->size() == 1);
            if (site) {
                source.sites.push_back(std::move(*site));
            } else {
                good = false;
            }
        }
    }
    if (const auto size = value.find("caveSize"); size != value.end()) {
        const auto number = reader.number(where, "injection.caveSize", *size);
        source.caveSize = number;
        good = good && number;
    }
    if (!good) {
        return std::nullopt;
    }
    auto assembled = assembleInjection(source, bits, symbols);
    if (auto* errors = std::get_if<std::vector<AssemblyError>>(&assembled)) {
        for (const AssemblyError& e : *errors) {
            std::string message = e.message;
            if (e.line > 0) {
                const std::vector<std::string>& lines =
                    e.where == "code" ? source.code : *source.sites[std::stoul(e.where.substr(6))].code;
                message = "line " + std::to_string(e.line) + ", column " +
                          std::to_string(characterColumn(lines[e.line - 1], e.column)) + ": " + message;
            }
            reader.error(where, "injection." + e.where, message);
        }
        return std::nullopt;
    }
    Injection& injection = std::get<Injection>(assembled);
    for (size_t i = 0; i < injection.sites.size(); ++i) {
        for (const WalkedInstruction& left : relativesNotCarried(injection, i)) {
            reader.warning(where, "injection.sites[" + std::to_string(i) + "].original",
                           "byte " + std::to_string(left.offset) + " begins " + left.text +
                               ", which is relative to where it lies, and the cave carries no " + left.mnemonic +
                               " of its own to a place it names: once the game runs the cave instead, it goes "
                               "elsewhere; write it out in the cave, its target as an address of the game");
        }
    }
    return std::move(injection);
}
