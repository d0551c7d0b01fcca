// The kept-bindings document, read with RapidJSON's SAX reader as the trainer
// extension is: the runtime reads it at every start.
#include "model/KeptBindingsDocument.h"

#include "model/FileNamePart.h"
#include "model/JsonEvents.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

#include <charconv>
#include <optional>

namespace {

// Each part of a file name, in characters: with the rest, at most 88 characters
// (176 UTF-16 units), far below the 255 of a name and leaving room for the folder.
constexpr size_t kMaxNamePartChars = 40;

// The document as a small state machine: any value where the document has no
// place for it stops the reading with a message, so nesting never goes deeper
// than the document's own.
class KeptBindingsReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, KeptBindingsReader> {
public:
    KeptBindingsDocument document;
    std::optional<std::string> format;
    std::optional<int64_t> version;
    bool hasProgram = false;
    bool hasTitle = false;
    std::string problem; // the first problem; the reader stops at it

    bool Default() { return fail(unexpected()); }

    bool Int(int v) { return Int64(v); }
    bool Uint(unsigned v) { return Uint64(v); }
    bool Int64(int64_t v) { return v >= 0 ? Uint64(static_cast<uint64_t>(v)) : number(v); }
    bool Uint64(uint64_t v) {
        if (state_ != State::Hotkey) {
            return number(v <= INT64_MAX ? static_cast<int64_t>(v) : -1);
        }
        HotkeyBinding& binding = current().hotkey;
        if (v > 255) {
            return fail(where_ + ": \"hotkey\" holds " + std::to_string(v) + ", which is not a scan code (0 to 255)");
        }
        if (binding.count >= HotkeyBinding::kMaxKeys) {
            return fail(where_ + ": \"hotkey\" lists more than " + std::to_string(HotkeyBinding::kMaxKeys) +
                        " scan codes");
        }
        binding.keys[binding.count++] = static_cast<uint8_t>(v);
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        std::string value(text, length);
        if (state_ == State::TopValue) {
            if (field_ == "format") {
                format = std::move(value);
            } else if (field_ == "targetProgram") {
                document.targetProgram = std::move(value);
                hasProgram = true;
            } else if (field_ == "trainerTitle") {
                document.trainerTitle = std::move(value);
                hasTitle = true;
            } else {
                return Default();
            }
            return next(State::Top);
        }
        if (state_ == State::EntryValue && field_ == "name") {
            current().name = std::move(value);
            hasName_ = true;
            return next(State::Entry);
        }
        return Default();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        field_.assign(text, length);
        switch (state_) {
        case State::Top:
            if (field_ != "format" && field_ != "version" && field_ != "targetProgram" && field_ != "trainerTitle" &&
                field_ != "entries") {
                return fail("unknown field \"" + field_ + "\"");
            }
            return next(State::TopValue);
        case State::Entries:
            if (!entryKey(field_, key_)) {
                return fail("\"" + field_ + "\" is not an entry key (a whole number from 1)");
            }
            where_ = "entry " + field_;
            return next(State::EntryStart);
        case State::Entry:
            if (field_ != "name" && field_ != "hotkey") {
                return fail(where_ + ": unknown field \"" + field_ + "\"");
            }
            return next(State::EntryValue);
        default:
            return Default();
        }
    }
    bool StartObject() {
        switch (state_) {
        case State::Start:
            return next(State::Top);
        case State::TopValue:
            return field_ == "entries" ? next(State::Entries) : Default();
        case State::EntryStart:
            document.entries[key_] = KeptBinding{};
            hasName_ = false;
            hasHotkey_ = false;
            return next(State::Entry);
        default:
            return Default();
        }
    }
    bool EndObject(rapidjson::SizeType) {
        switch (state_) {
        case State::Top:
            return next(State::Done);
        case State::Entries:
            return next(State::Top);
        case State::Entry:
            if (!hasName_ || !hasHotkey_) {
                return fail(where_ + " lacks its \"" + (hasName_ ? "hotkey" : "name") + "\"");
            }
            return next(State::Entries);
        default:
            return Default();
        }
    }
    bool StartArray() {
        if (state_ == State::EntryValue && field_ == "hotkey") {
            current().hotkey = HotkeyBinding{};
            hasHotkey_ = true;
            return next(State::Hotkey);
        }
        return Default();
    }
    bool EndArray(rapidjson::SizeType) { return state_ == State::Hotkey ? next(State::Entry) : Default(); }

private:
    enum class State : uint8_t { Start, Top, TopValue, Entries, EntryStart, Entry, EntryValue, Hotkey, Done };

    static bool entryKey(const std::string& text, uint32_t& key) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key, 10);
        return !text.empty() && text[0] != '0' && ec == std::errc() && end == text.data() + text.size();
    }

    bool number(int64_t v) {
        if (state_ == State::TopValue && field_ == "version") {
            version = v;
            return next(State::Top);
        }
        return Default();
    }
    std::string unexpected() const {
        switch (state_) {
        case State::Start:
            return "the document is not a JSON object";
        case State::TopValue:
            return "\"" + field_ + "\" has a value of the wrong kind";
        case State::EntryStart:
            return where_ + " is not an object";
        case State::EntryValue:
            return where_ + ": \"" + field_ + "\" is " + (field_ == "hotkey" ? "not a list of scan codes" : "not a string");
        case State::Hotkey:
            return where_ + ": \"hotkey\" holds something that is not a scan code (0 to 255)";
        default:
            return "the document is damaged";
        }
    }
    KeptBinding& current() { return document.entries[key_]; }
    bool next(State state) {
        state_ = state;
        return true;
    }
    bool fail(std::string message) {
        problem = std::move(message);
        return false;
    }

    State state_ = State::Start;
    std::string field_;
    std::string where_;
    uint32_t key_ = 0;
    bool hasName_ = false;
    bool hasHotkey_ = false;
};

void writeString(rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer, std::string_view text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

} // namespace

std::variant<KeptBindingsDocument, std::string> readKeptBindings(std::string_view json) {
    if (json.size() > kMaxKeptBindingsBytes) {
        return std::string("larger than ") + std::to_string(kMaxKeptBindingsBytes >> 20) + " MB";
    }
    KeptBindingsReader reader;
    JsonHandlerEvents events(reader);
    if (auto error = readJsonEvents(json, events)) {
        return reader.problem.empty() ? std::move(*error) : reader.problem;
    }
    if (reader.format != kKeptBindingsFormat) {
        return std::string("the document is not a file of kept bindings (no \"format\": \"trainer-bindings\")");
    }
    if (reader.version != kKeptBindingsVersion) {
        return std::string("the document is not of version ") + std::to_string(kKeptBindingsVersion);
    }
    if (!reader.hasProgram || !reader.hasTitle) {
        return std::string("the document does not name its trainer (\"targetProgram\" and \"trainerTitle\")");
    }
    return std::move(reader.document);
}

std::string writeKeptBindings(const KeptBindingsDocument& bindings) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    writer.StartObject();
    writer.Key("format");
    writeString(writer, kKeptBindingsFormat);
    writer.Key("version");
    writer.Int(kKeptBindingsVersion);
    writer.Key("targetProgram");
    writeString(writer, bindings.targetProgram);
    writer.Key("trainerTitle");
    writeString(writer, bindings.trainerTitle);
    writer.Key("entries");
    writer.StartObject();
    for (const auto& [key, entry] : bindings.entries) {
        writer.Key(std::to_string(key).c_str());
        writer.StartObject();
        writer.Key("name");
        writeString(writer, entry.name);
        writer.Key("hotkey");
        writer.StartArray();
        for (uint8_t i = 0; i < entry.hotkey.count; ++i) {
            writer.Uint(entry.hotkey.keys[i]);
        }
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string keptBindingsFileName(std::string_view targetProgram, std::string_view trainerTitle) {
    return fileNamePart(targetProgram, kMaxNamePartChars) + " - " + fileNamePart(trainerTitle, kMaxNamePartChars) +
           ".json";
}
