/*
 * Converts a trainer extension between its JSON text and a TrainerExtension, using an nlohmann
 * document tree in both directions. Reading parses the whole text, checks format and version
 * before it looks at the entries, then descends from document to entry to hotkey. A helper that
 * meets bad data throws Damaged, and the public reader turns that into the message it returns, so
 * the caller gets a complete extension or a text, not a half-filled result. Writing builds a tree
 * of addresses and hotkeys and prints it. No state is kept between calls.
 */
#include "model/TrainerExtension.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace {

using Json = nlohmann::json;

// Failures unwind to readTrainerExtension, which turns them into the message.
struct Damaged {
    std::string message;
};

[[noreturn]] void damaged(std::string message) { throw Damaged{std::move(message)}; }

// Gives each key a single accepted spelling: "3" passes, while "03", "0", "+3" and "3x" do not,
// the last because from_chars stops at the x, short of the end. A number beyond 32 bits, such as
// "4294967296", fails through ec.
uint32_t entryKey(const std::string& text) {
    uint32_t key = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key, 10);
    if (text.empty() || text[0] == '0' || ec != std::errc() || end != text.data() + text.size()) {
        damaged("\"" + text + "\" is not an entry key (a whole number from 1)");
    }
    return key;
}

HotkeyBinding readHotkey(const Json& value, const std::string& where) {
    if (!value.is_array() || value.empty() || value.size() > HotkeyBinding::kMaxKeys) {
        damaged(where + ": \"hotkey\" must list 1 to " + std::to_string(HotkeyBinding::kMaxKeys) + " scan codes");
    }
    HotkeyBinding binding;
    for (const Json& code : value) {
        // nlohmann stores a whole number without a minus sign as unsigned, so -1 and 1.5 fail the
        // type test before get is reached; 255 passes and 256 does not.
        if (!code.is_number_unsigned() || code.get<uint64_t>() > 255) {
            damaged(where + ": \"hotkey\" holds " + code.dump() + ", which is not a scan code (0 to 255)");
        }
        // The size test above keeps count below kMaxKeys here.
        binding.keys[binding.count++] = static_cast<uint8_t>(code.get<uint64_t>());
    }
    return binding;
}

EntryExtension readEntry(const Json& value, const std::string& where) {
    if (!value.is_object()) {
        damaged(where + " is not an object");
    }
    EntryExtension entry;
    for (const auto& [field, item] : value.items()) {
        if (field == "address") {
            if (!item.is_string()) {
                damaged(where + ": \"address\" is not a string");
            }
            const auto& text = item.get_ref<const std::string&>();
            auto parsed = parseAddressExpression(text);
            if (const auto* error = std::get_if<AddressSyntaxError>(&parsed)) {
                damaged(where + ": \"address\" column " + std::to_string(error->column) + ": " + error->message);
            }
            entry.addressText = text;
            // The get cannot throw: damaged does not return, so parsed holds an expression by now.
            entry.address = std::get<AddressExpression>(std::move(parsed));
        } else if (field == "hotkey") {
            entry.hotkey = readHotkey(item, where);
        } else {
            damaged(where + ": unknown field \"" + field + "\"");
        }
    }
    return entry;
}

TrainerExtension readDocument(const Json& root) {
    if (!root.is_object()) {
        damaged("the document is not a JSON object");
    }
    const auto format = root.find("format");
    if (format == root.end() || !format->is_string() || *format != kTrainerExtensionFormat) {
        damaged("the document is not a trainer extension (no \"format\": \"trainer-ext\")");
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer()) {
        damaged("the document has no version number");
    }
    // Tested before the fields, so that another version is refused as such and not for a field
    // unknown here.
    if (*version != kTrainerExtensionVersion) {
        damaged("version " + version->dump() + " is not one this runtime reads (it reads version " +
                std::to_string(kTrainerExtensionVersion) + "); a newer trainer-pack made it");
    }
    TrainerExtension extension;
    for (const auto& [field, value] : root.items()) {
        if (field == "format" || field == "version") {
            continue;
        }
        if (field != "entries") {
            damaged("unknown field \"" + field + "\"");
        }
        if (!value.is_object()) {
            damaged("\"entries\" is not an object");
        }
        for (const auto& [key, entry] : value.items()) {
            // The right side of an assignment is evaluated first since C++17, so a bad entry is
            // reported ahead of a bad key, and the map gains the key once its entry has been read.
            extension.entries[entryKey(key)] = readEntry(entry, "entry " + key);
        }
    }
    return extension;
}

} // namespace

std::variant<TrainerExtension, std::string> readTrainerExtension(std::string_view json) {
    if (json.size() > kMaxTrainerExtensionBytes) {
        return std::string("larger than ") + std::to_string(kMaxTrainerExtensionBytes >> 20) + " MB";
    }
    // With exceptions off, malformed text comes back as a discarded value.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        return std::string("not valid JSON");
    }
    try {
        return readDocument(root);
    } catch (const Damaged& d) {
        return d.message;
    }
}

std::string writeTrainerExtension(const TrainerExtension& extension) {
    Json entries = Json::object();
    for (const auto& [key, entry] : extension.entries) {
        Json item = Json::object();
        // The author's own text wins over the parsed expression, which keeps its spelling through
        // a read and a write.
        if (entry.addressText) {
            item["address"] = *entry.addressText;
        } else if (entry.address) {
            item["address"] = formatAddressExpression(*entry.address);
        }
        if (entry.hotkey) {
            Json codes = Json::array();
            for (uint8_t i = 0; i < entry.hotkey->count; ++i) {
                codes.push_back(entry.hotkey->keys[i]);
            }
            item["hotkey"] = std::move(codes);
        }
        // nlohmann's default object sorts its names as strings, so entry "10" is printed before
        // entry "2".
        entries[std::to_string(key)] = std::move(item);
    }
    Json root = Json::object();
    root["format"] = kTrainerExtensionFormat;
    root["version"] = kTrainerExtensionVersion;
    root["entries"] = std::move(entries);
    return root.dump(2) + "\n";
}
