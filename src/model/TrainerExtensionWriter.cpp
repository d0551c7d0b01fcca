#include "model/TrainerExtension.h"

#include "model/ExtensionValues.h"
#include "model/HexBytes.h"

#include <algorithm>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Passes the length along, because a string_view need not end in a zero byte.
void text(Writer& writer, std::string_view value) {
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void field(Writer& writer, std::string_view key, std::string_view value) {
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    text(writer, value);
}

// Takes unsigned numbers only; a value that can be negative has to go through Int64, as the addend
// does.
void field(Writer& writer, std::string_view key, uint64_t value) {
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    writer.Uint64(value);
}

// Adds its member to the object the caller has open; an empty list leaves no key behind.
void relocations(Writer& writer, const std::vector<Relocation>& list) {
    if (list.empty()) {
        return;
    }
    writer.Key("relocations");
    writer.StartArray();
    for (const Relocation& r : list) {
        writer.StartObject();
        field(writer, "offset", r.offset);
        field(writer, "kind", relocationKindName(r.kind));
        if (isRelative(r.kind)) {
            field(writer, "next", r.next);
        }
        // The key that is written tells the kind of target. Label and Symbol both take their text
        // from r.name, while Return takes r.site.
        switch (r.target) {
        case RelocationTarget::Label:
            field(writer, "label", r.name);
            break;
        case RelocationTarget::Return:
            field(writer, "return", r.site);
            break;
        case RelocationTarget::Symbol:
            field(writer, "symbol", r.name);
            break;
        }
        // An addend of zero is left out; others keep their sign, so -4 is written as -4.
        if (r.addend != 0) {
            writer.Key("addend");
            writer.Int64(r.addend);
        }
        writer.EndObject();
    }
    writer.EndArray();
}

void sites(Writer& writer, const Injection& injection) {
    writer.Key("sites");
    writer.StartArray();
    for (const InjectionSite& site : injection.sites) {
        writer.StartObject();
        field(writer, "address", site.addressText);
        field(writer, "original", formatHexBytes(site.original));
        field(writer, "patch", formatHexBytes(site.patch));
        relocations(writer, site.relocations);
        writer.EndObject();
    }
    writer.EndArray();
}

void injection(Writer& writer, const Injection& injection) {
    writer.StartObject();
    field(writer, "bits", injection.bits);
    field(writer, "caveSize", injection.caveSize);
    field(writer, "alignment", injection.alignment);
    field(writer, "code", formatHexBytes(injection.code));
    relocations(writer, injection.relocations);
    if (!injection.labels.empty()) {
        writer.Key("labels");
        writer.StartObject();
        for (const CaveLabel& label : injection.labels) {
            field(writer, label.name, label.offset);
        }
        writer.EndObject();
    }
    if (!injection.slots.empty()) {
        writer.Key("slots");
        writer.StartObject();
        for (const DataSlot& slot : injection.slots) {
            writer.Key(slot.name.data(), static_cast<rapidjson::SizeType>(slot.name.size()));
            writer.StartObject();
            field(writer, "offset", slot.offset);
            field(writer, "size", slot.sizeBytes);
            writer.EndObject();
        }
        writer.EndObject();
    }
    sites(writer, injection);
    writer.EndObject();
}

} // namespace

std::string writeTrainerExtension(const TrainerExtension& extension) {
    bool newer = false;
    bool info = false;
    for (const auto& text : extension.info) {
        info = info || text;
    }
    bool names = info;
    bool values = false; // of version 4, which also holds the patches of several places
    bool memory = false; // an injection without sites
    for (const auto& [key, entry] : extension.entries) {
        memory = memory || (entry.injection && entry.injection->sites.empty());
        newer = newer || entry.kind || entry.original || entry.injection || (entry.hotkey && hasPadKey(*entry.hotkey));
        names = names || entry.name;
        values = values || entry.patches || valuesField(entry) != nullptr ||
                 (entry.injection && std::ranges::any_of(entry.injection->sites, [](const InjectionSite& site) {
                      return addressNeedsVersion(site.address) != nullptr;
                  }));
    }
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    field(writer, "format", kTrainerExtensionFormat);
    writer.Key("version");
    writer.Int(memory  ? kTrainerExtensionMemoryVersion
               : values  ? kTrainerExtensionValuesVersion
               : names ? kTrainerExtensionNamesVersion
               : newer ? 2
                       : kTrainerExtensionFirstVersion);
    if (info) {
        writer.Key("info");
        writer.StartObject();
        for (size_t i = 0; i < extension.info.size(); ++i) {
            if (extension.info[i]) {
                field(writer, kInfoFieldNames[i], *extension.info[i]);
            }
        }
        writer.EndObject();
    }
    writer.Key("entries");
    writer.StartObject();
    for (const auto& [key, entry] : extension.entries) {
        writer.Key(std::to_string(key).c_str());
        writer.StartObject();
        if (entry.name) {
            field(writer, "name", *entry.name);
        }
        if (entry.addressText || entry.address) {
            field(writer, "address", entry.addressText ? *entry.addressText : formatAddressExpression(*entry.address));
        }
        if (entry.hotkey) {
            writer.Key("hotkey");
            writer.StartArray();
            for (uint8_t i = 0; i < entry.hotkey->count; ++i) {
                writer.Uint(entry.hotkey->keys[i]);
            }
            writer.EndArray();
        }
        if (entry.kind) {
            field(writer, "kind", *entry.kind == ExtensionKind::Add ? "add" : "freeze");
        }
        if (entry.amount) {
            field(writer, "amount", *entry.amount);
        }
        if (entry.valueType == ExtensionValueType::Pointer) {
            field(writer, "valueType", "pointer");
        }
        if (entry.bits) {
            field(writer, "bitStart", entry.bits->start);
            field(writer, "bitLength", entry.bits->length);
        }
        if (entry.original) {
            field(writer, "original", formatHexBytes(*entry.original));
        }
        if (entry.injection) {
            writer.Key("injection");
            injection(writer, *entry.injection);
        }
        if (entry.patches) {
            writer.Key("patches");
            writer.StartObject();
            sites(writer, *entry.patches);
            writer.EndObject();
        }
        writer.EndObject();
    }
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}
