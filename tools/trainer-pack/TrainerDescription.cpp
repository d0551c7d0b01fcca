#include "TrainerDescription.h"

#include "EntryNames.h"
#include "ValueTextCheck.h"
#include "model/CodePage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kInfoFields[] = {"trainerTitle",   "trainerComment", "targetProgram",
                                            "trainerVersion", "authorDate",     "authorEmail",
                                            "authorLocation", "authorName",     "authorSystem"};
constexpr std::string_view kRequiredInfoFields[] = {"trainerTitle", "targetProgram"};
constexpr std::string_view kEntryFields[] = {"name",      "address", "valueType", "value",        "kind",
                                             "groupRole", "groupId", "indirect",  "textEncoding", "active"};
constexpr std::string_view kTopFields[] = {"info", "entries"};

std::string lowered(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string joined(std::span<const std::string_view> names) {
    std::string out;
    for (const auto n : names) {
        out += out.empty() ? "" : ", ";
        out += n;
    }
    return out;
}

// One UTF-8 character at text[i] (the JSON reader has checked the encoding).
std::string_view nextCharacter(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return text.substr(i, length);
}

class Reader {
public:
    Reader(unsigned codePageNumber, const CodePage& codePage, DescriptionResult& result)
        : codePageNumber_(codePageNumber), codePage_(codePage), result_(result) {}

    void error(const std::string& where, std::string_view field, const std::string& message) {
        result_.errors.push_back(where + ": field \"" + std::string(field) + "\": " + message);
    }

    // Reports every field of `object` that is not in `known`.
    void rejectUnknownFields(const std::string& where, const Json& object, std::span<const std::string_view> known) {
        for (const auto& [key, value] : object.items()) {
            if (std::ranges::find(known, key) != known.end()) {
                continue;
            }
            std::string message = "unknown field";
            for (const auto k : known) {
                if (lowered(k) == lowered(key)) {
                    message += "; did you mean \"" + std::string(k) + "\"?";
                }
            }
            if (message == "unknown field") {
                message += "; known fields are " + joined(known);
            }
            error(where, key, message);
        }
    }

    // The string field in the code page, or none (reported) when it is of another
    // type or holds characters that the code page cannot.
    std::optional<std::string> text(const std::string& where, std::string_view field, const Json& value) {
        if (!value.is_string()) {
            error(where, field, std::string("expected a string, got ") + value.type_name());
            return std::nullopt;
        }
        const auto& utf8 = value.get_ref<const std::string&>();
        if (utf8.find('\0') != std::string::npos) {
            error(where, field, "contains a NUL character");
            return std::nullopt;
        }
        std::string ansi = codePage_.utf8ToAnsi(utf8);
        if (codePage_.ansiToUtf8(ansi) != utf8) {
            error(where, field, "\"" + utf8 + "\" has characters that code page " + std::to_string(codePageNumber_) +
                                    " cannot hold: " + unrepresentable(utf8));
            return std::nullopt;
        }
        return ansi;
    }

    std::optional<bool> flag(const std::string& where, std::string_view field, const Json& value) {
        if (!value.is_boolean()) {
            error(where, field, std::string("expected true or false, got ") + value.type_name());
            return std::nullopt;
        }
        return value.get<bool>();
    }

    std::optional<uint32_t> number(const std::string& where, std::string_view field, const Json& value) {
        if (value.is_number_unsigned() && value.get<uint64_t>() <= 0xFFFFFFFFu) {
            return static_cast<uint32_t>(value.get<uint64_t>());
        }
        if (value.is_number_integer() || (value.is_number_float() && std::abs(value.get<double>()) >= 4294967296.0)) {
            error(where, field, value.dump() + " is out of range (0 to 4294967295)");
        } else if (value.is_number_float()) {
            error(where, field, "expected a whole number, got " + value.dump());
        } else {
            error(where, field, std::string("expected a number, got ") + value.type_name());
        }
        return std::nullopt;
    }

    // A number, or hexadecimal text "0x...".
    std::optional<uint32_t> address(const std::string& where, std::string_view field, const Json& value) {
        if (!value.is_string()) {
            if (value.is_number()) {
                return number(where, field, value);
            }
            error(where, field,
                  std::string("expected a number or hexadecimal text like \"0x00401000\", got ") + value.type_name());
            return std::nullopt;
        }
        const auto& s = value.get_ref<const std::string&>();
        std::string_view digits = s;
        if (digits.size() < 3 || digits[0] != '0' || (digits[1] != 'x' && digits[1] != 'X') ||
            !std::all_of(digits.begin() + 2, digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) {
            error(where, field, "\"" + s + "\" is not hexadecimal text like \"0x00401000\"");
            return std::nullopt;
        }
        digits.remove_prefix(2);
        while (digits.size() > 1 && digits[0] == '0') {
            digits.remove_prefix(1);
        }
        uint64_t v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
        if (ec != std::errc() || v > 0xFFFFFFFFu) {
            error(where, field, "\"" + s + "\" is out of range (0x0 to 0xFFFFFFFF)");
            return std::nullopt;
        }
        return static_cast<uint32_t>(v);
    }

    // A code by its name, e.g. "Dword".
    std::optional<uint8_t> code(const std::string& where, std::string_view field, const Json& value,
                                std::span<const CodeName> names, std::string_view what) {
        if (!value.is_string()) {
            error(where, field, std::string("expected a string, got ") + value.type_name());
            return std::nullopt;
        }
        const auto& s = value.get_ref<const std::string&>();
        if (const auto c = codeNamed(names, s)) {
            return c;
        }
        error(where, field,
              "unknown " + std::string(what) + " \"" + s + "\" (one of " + nameList(names) + ")");
        return std::nullopt;
    }

    // Why the text value cannot be stored in the OEM code page, or none.
    std::optional<std::string> oemProblem(std::string_view ansi) const {
        const std::string oem = codePage_.ansiToOem(ansi);
        for (size_t i = 0; i < ansi.size(); ++i) {
            if (oem[i] == '?' && ansi[i] != '?') {
                return "\"" + codePage_.ansiToUtf8(ansi.substr(i, 1)) + "\" has no place in the OEM code page that goes with code page " +
                       std::to_string(codePageNumber_);
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] const CodePage& codePage() const { return codePage_; }
    [[nodiscard]] DescriptionResult& result() { return result_; }

private:
    std::string unrepresentable(std::string_view utf8) const {
        std::string out;
        std::set<std::string_view> seen;
        for (size_t i = 0; i < utf8.size();) {
            const auto c = nextCharacter(utf8, i);
            i += c.size();
            if (codePage_.ansiToUtf8(codePage_.utf8ToAnsi(c)) != c && seen.insert(c).second) {
                out += out.empty() ? "\"" : " \"";
                out += c;
                out += "\"";
            }
        }
        return out;
    }

    unsigned codePageNumber_;
    const CodePage& codePage_;
    DescriptionResult& result_;
};

void readInfo(Reader& reader, const Json& info, InfoStrings& out) {
    const std::string where = "info";
    reader.rejectUnknownFields(where, info, kInfoFields);
    std::string* targets[] = {&out.trainerTitle,   &out.trainerComment, &out.targetProgram,
                              &out.trainerVersion, &out.authorDate,     &out.authorEmail,
                              &out.authorLocation, &out.authorName,     &out.authorSystem};
    for (size_t i = 0; i < std::size(kInfoFields); ++i) {
        const auto field = kInfoFields[i];
        const auto it = info.find(field);
        if (it == info.end()) {
            if (std::ranges::find(kRequiredInfoFields, field) != std::end(kRequiredInfoFields)) {
                reader.error(where, field, "missing");
            }
            continue;
        }
        if (auto s = reader.text(where, field, *it)) {
            *targets[i] = std::move(*s);
        }
    }
}

// A field that must be present: reports it missing otherwise.
const Json* required(Reader& reader, const std::string& where, const Json& entry, std::string_view field) {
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

ConfirmedAdress readEntry(Reader& reader, const Json& entry, const std::string& where) {
    ConfirmedAdress record;
    reader.rejectUnknownFields(where, entry, kEntryFields);

    if (const auto* v = required(reader, where, entry, "name")) {
        if (auto s = reader.text(where, "name", *v)) {
            record.name = std::move(*s);
        }
    }
    if (const auto* v = required(reader, where, entry, "address")) {
        record.address = reader.address(where, "address", *v).value_or(0);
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
        setBits(record.flags, kIndirectFlag, reader.flag(where, "indirect", *v).value_or(false) ? kIndirectFlag : 0);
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

    Reader reader(codePageNumber, codePage, result);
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
        if (entries->is_array()) {
            for (size_t i = 0; i < entries->size(); ++i) {
                const Json& entry = (*entries)[i];
                const std::string where = entryWhere(i, entry);
                if (!entry.is_object()) {
                    result.errors.push_back(where + ": expected an object, got " + entry.type_name());
                    continue;
                }
                description.entries.push_back(readEntry(reader, entry, where));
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
