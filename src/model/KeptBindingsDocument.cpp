// The kept-bindings document, read with RapidJSON's SAX reader as the trainer
// extension is: the runtime reads it at every start.
#include "model/KeptBindingsDocument.h"

#include "model/JsonEvents.h"

#include <rapidjson/writer.h>
#include <rapidjson/stringbuffer.h>

#include <charconv>
#include <optional>

namespace {

// The document as a small state machine: any value where the document has no
// place for it stops the reading, so nesting never goes deeper than the
// document's own. It says why in a code rather than in words: nobody reads
// the reason at start, and the words would cost the executable kilobytes.
class KeptBindingsReader final : public JsonEvents {
public:
    // Partly filled when the reading stops early, so it is of use only after a full reading and
    // the checks in readKeptBindings().
    KeptBindingsDocument document;
    bool formatSeen = false;
    std::optional<int64_t> version;
    bool hasProgram = false;
    bool hasTitle = false;
    std::optional<KeptBindingsProblem> problem; // the first problem; the reader stops at it

    // The answer to an event that the current state has no place for. Before the first object it
    // means that the document is not an object at all.
    bool Default() {
        return fail(state_ == State::Start ? KeptBindingsProblem::NotAnObject : KeptBindingsProblem::Misplaced);
    }

    bool Null() override { return Default(); }
    bool Bool(bool) override { return Default(); }
    bool Int(int v) override { return Int64(v); }
    bool Uint(unsigned v) override { return Uint64(v); }
    // Values from 0 up go on to Uint64(), so key codes are checked in one place. A negative number
    // is refused in a hotkey but accepted as a version, for readKeptBindings() to compare.
    bool Int64(int64_t v) override {
        if (v >= 0) {
            return Uint64(static_cast<uint64_t>(v));
        }
        return state_ == State::Hotkey ? fail(KeptBindingsProblem::BadHotkey) : number(v);
    }
    bool Uint64(uint64_t v) override {
        if (state_ != State::Hotkey) {
            // Values from 2^63 up have no int64_t form and are passed on as -1.
            return number(v <= INT64_MAX ? static_cast<int64_t>(v) : -1);
        }
        HotkeyBinding& binding = current().hotkey;
        // Both tests come before the write: the code must be below kKeyCodeEnd before the cast,
        // and the count below kMaxKeys before it serves as an index.
        if (v >= kKeyCodeEnd || binding.count >= HotkeyBinding::kMaxKeys) {
            return fail(KeptBindingsProblem::BadHotkey);
        }
        binding.keys[binding.count++] = static_cast<KeyCode>(v);
        return true;
    }
    bool Double() override {
        return fail(state_ == State::Hotkey ? KeptBindingsProblem::BadHotkey : KeptBindingsProblem::Misplaced);
    }
    bool String(const char* text, unsigned length, bool) override {
        std::string value(text, length);
        if (state_ == State::TopValue) {
            if (field_ == Field::Format) {
                // Another format stops the reading at once. Fields may come in any order, so a
                // missing format shows only after the reading, when formatSeen is still false.
                formatSeen = value == kKeptBindingsFormat;
                return formatSeen ? next(State::Top) : fail(KeptBindingsProblem::NotKeptBindings);
            }
            if (field_ == Field::Program) {
                document.targetProgram = std::move(value);
                hasProgram = true;
                return next(State::Top);
            }
            if (field_ == Field::Title) {
                document.trainerTitle = std::move(value);
                hasTitle = true;
                return next(State::Top);
            }
        }
        if (state_ == State::EntryValue && field_ == Field::Name) {
            current().name = std::move(value);
            hasName_ = true;
            return next(State::Entry);
        }
        return Default();
    }
    // A key picks the field and moves on to a state that awaits its value. The value events test
    // both state_ and field_, so a string given for "version" ends in Default().
    bool Key(const char* text, unsigned length, bool) override {
        const std::string_view name(text, length);
        switch (state_) {
        case State::Top:
            field_ = name == "format"          ? Field::Format
                     : name == "version"       ? Field::Version
                     : name == "targetProgram" ? Field::Program
                     : name == "trainerTitle"  ? Field::Title
                     : name == "entries"       ? Field::Entries
                                               : Field::Unknown;
            return field_ == Field::Unknown ? fail(KeptBindingsProblem::UnknownField) : next(State::TopValue);
        case State::Entries:
            return entryKey(name, key_) ? next(State::EntryStart) : fail(KeptBindingsProblem::NotAnEntryKey);
        case State::Entry:
            field_ = name == "name" ? Field::Name : name == "hotkey" ? Field::Hotkey : Field::Unknown;
            return field_ == Field::Unknown ? fail(KeptBindingsProblem::UnknownField) : next(State::EntryValue);
        default:
            return Default();
        }
    }
    bool StartObject() override {
        switch (state_) {
        case State::Start:
            return next(State::Top);
        case State::TopValue:
            return field_ == Field::Entries ? next(State::Entries) : Default();
        case State::EntryStart:
            // Puts the entry in place for current() to find. A key that appears twice starts again
            // from an empty binding, so the later entry replaces the earlier one whole.
            document.entries[key_] = KeptBinding{};
            hasName_ = false;
            hasHotkey_ = false;
            return next(State::Entry);
        default:
            return Default();
        }
    }
    bool EndObject(unsigned) override {
        switch (state_) {
        case State::Top:
            return next(State::Done);
        case State::Entries:
            return next(State::Top);
        case State::Entry:
            // Both fields are needed, but an empty hotkey array is enough, since StartArray()
            // already sets hasHotkey_.
            return hasName_ && hasHotkey_ ? next(State::Entries) : fail(KeptBindingsProblem::IncompleteEntry);
        default:
            return Default();
        }
    }
    bool StartArray() override {
        if (state_ == State::EntryValue && field_ == Field::Hotkey) {
            // Starting from an empty binding makes a repeated "hotkey" replace the keys instead of
            // adding to them.
            current().hotkey = HotkeyBinding{};
            hasHotkey_ = true;
            return next(State::Hotkey);
        }
        return state_ == State::Hotkey ? fail(KeptBindingsProblem::BadHotkey) : Default();
    }
    bool EndArray(unsigned) override { return state_ == State::Hotkey ? next(State::Entry) : Default(); }

private:
    // The value states return to their object's state once the value is read: a title goes from
    // Top to TopValue and back. An entry goes from Entries through EntryStart to Entry, and its
    // end leads back to Entries.
    enum class State : uint8_t { Start, Top, TopValue, Entries, EntryStart, Entry, EntryValue, Hotkey, Done };
    enum class Field : uint8_t { Unknown, Format, Version, Program, Title, Entries, Name, Hotkey };

    // Accepts only plain decimal without leading zeros, so each number has one spelling. "12"
    // gives 12; "", "0", "012", "-1", "12x" and "4294967296", which does not fit 32 bits, are
    // refused.
    static bool entryKey(std::string_view text, uint32_t& key) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key, 10);
        return !text.empty() && text[0] != '0' && ec == std::errc() && end == text.data() + text.size();
    }

    bool number(int64_t v) {
        if (state_ == State::TopValue && field_ == Field::Version) {
            version = v;
            return next(State::Top);
        }
        return Default();
    }
    // The lookup would add an entry for an absent key, so this is for the states after
    // StartObject() has put the entry in place.
    KeptBinding& current() { return document.entries[key_]; }
    // Returns true, as fail() returns false, so that an event can change the state and give its
    // answer in one expression.
    bool next(State state) {
        state_ = state;
        return true;
    }
    bool fail(KeptBindingsProblem why) {
        problem = why;
        return false;
    }

    State state_ = State::Start;
    Field field_ = Field::Unknown;
    uint32_t key_ = 0;
    bool hasName_ = false;
    bool hasHotkey_ = false;
};

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Passes the length along, because a string_view need not end in a zero byte.
void writeString(JsonWriter& writer, std::string_view text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

} // namespace

std::variant<KeptBindingsDocument, KeptBindingsProblem> readKeptBindings(std::string_view json) {
    // Tested before the parsing, so the limit also bounds the work spent on the text.
    if (json.size() > kMaxKeptBindingsBytes) {
        return KeptBindingsProblem::TooLarge;
    }
    KeptBindingsReader reader;
    if (readJsonEvents(json, reader)) {
        // The reader records a problem only when it refuses an event itself. A syntax error leaves
        // it empty and so becomes NotJson.
        return reader.problem.value_or(KeptBindingsProblem::NotJson);
    }
    // Checked before the version, so that other valid JSON, such as {}, is reported as a different
    // kind of document and not as another version.
    if (!reader.formatSeen) {
        return KeptBindingsProblem::NotKeptBindings;
    }
    // An empty optional is unequal to any number, so a missing version ends here too.
    if (reader.version != kKeptBindingsVersion) {
        return KeptBindingsProblem::OtherVersion;
    }
    // "entries" is not asked for; a document without it simply holds no bindings.
    if (!reader.hasProgram || !reader.hasTitle) {
        return KeptBindingsProblem::NoTrainer;
    }
    // A member is not moved on return by itself, so without std::move the whole document would be
    // copied.
    return std::move(reader.document);
}

// The names and the nesting must stay those that KeptBindingsReader knows, since it refuses
// unknown fields. Entry keys must be above 0 to be read back, as entryKey() does not take "0".
std::string writeKeptBindings(const KeptBindingsDocument& bindings) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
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
