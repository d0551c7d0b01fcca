// The trainer extension document, read with RapidJSON's SAX reader: the
// runtime reads it at every start, and a document model (and its code) would
// cost more than the document is worth.
#include "model/TrainerExtension.h"

#include "common/JoinedText.h"
#include "model/ExtensionMeaning.h"
#include "model/HexBytes.h"
#include "model/InfoStrings.h"
#include "model/InjectionReader.h"
#include "model/JsonEvents.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace {

// Takes only "format" and "version" of the top-level object, whatever else the
// document holds: a newer document is refused for its version, not for the
// fields that version brought.
class VersionReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, VersionReader> {
public:
    static constexpr int kMaxDepth = 32; // far deeper than any extension; stops hostile nesting early

    std::optional<std::string> format;
    std::optional<int64_t> version;
    std::string badVersion; // why "version" holds no version number, when it does not
    std::string_view repeated; // a top-level field that appears twice
    bool rootIsObject = false;
    bool tooDeep = false;

    bool Default() { return value(); }
    bool Int(int v) { return Int64(v); }
    bool Uint(unsigned v) { return Int64(v); }
    // A number above INT64_MAX does not fit `version`, so it is recorded as a reason. The reading
    // goes on, as noVersion accepts the event.
    bool Uint64(uint64_t v) {
        if (v <= INT64_MAX) {
            return Int64(static_cast<int64_t>(v));
        }
        return noVersion(joinedText({"\"version\" is ", DecimalText(v), ", which is not a version number"}));
    }
    bool Int64(int64_t v) {
        if (depth_ == 1 && expect_ == Expect::Version) {
            version = v;
        }
        return value();
    }
    // RapidJSON reports a number with a fraction or an exponent as a double, so 1.0 is refused as
    // well as 1.5.
    bool Double(double) { return noVersion("\"version\" is not a whole number"); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (depth_ == 1 && expect_ == Expect::Format) {
            format.emplace(text, length);
        }
        // A string given for "version" leaves both `version` and `badVersion` empty, and the
        // caller then reports that there is no version number.
        return value();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view key(text, length);
        // Only the known fields can come twice in a document that is read on:
        // the document reader refuses any other field.
        for (uint8_t i = 0; depth_ == 1 && i < std::size(kTopFields); ++i) {
            if (key == kTopFields[i]) {
                // The first repeated field is kept. The view refers to the static table and not to
                // the parser's text, so it stays valid after the event.
                repeated = (seen_ & (1u << i)) != 0 && repeated.empty() ? kTopFields[i] : repeated;
                seen_ |= static_cast<uint8_t>(1u << i);
            }
        }
        // Depth 1 is the inside of the root object. A "version" deeper down, say in an entry, sets
        // no expectation and cannot be taken for the document's.
        expect_ = depth_ != 1 ? Expect::Nothing
                  : key == "format" ? Expect::Format
                  : key == "version" ? Expect::Version
                                     : Expect::Nothing;
        return true;
    }
    bool StartObject() {
        // Depth is still 0 when the root opens. An object inside a root array arrives at depth 1
        // and does not count.
        rootIsObject = rootIsObject || depth_ == 0;
        return open();
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    enum class Expect : uint8_t { Nothing, Format, Version };
    static constexpr std::string_view kTopFields[] = {"format", "version", "entries", "info"};

    // Keeps the reason when the value belongs to the top-level "version"; for a number elsewhere
    // it does nothing but accept. It returns true either way, so that the rest of the document is
    // still read.
    bool noVersion(std::string why) {
        if (depth_ == 1 && expect_ == Expect::Version && badVersion.empty()) {
            badVersion = std::move(why);
        }
        return value();
    }
    bool value() {
        expect_ = Expect::Nothing;
        return true;
    }
    bool open() {
        // The 32nd level is accepted; opening the 33rd returns false, which ends the parse with
        // tooDeep set. The caller looks at that flag to replace the parser's error.
        tooDeep = ++depth_ > kMaxDepth;
        return value() && !tooDeep;
    }
    bool close() {
        --depth_;
        return value();
    }

    Expect expect_ = Expect::Nothing;
    int depth_ = 0;
    uint8_t seen_ = 0; // of kTopFields
};

// The whole document of the versions this reader knows, as a small state
// machine: any value where the document has no place for it stops the
// reading with a message. An injection's object is read by an InjectionReader
// of its own; address expressions are parsed once the whole document is read,
// as they may name slots that later entries declare.
class DocumentReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentReader> {
public:
    TrainerExtension extension;
    std::string problem; // the first problem; the reader looks at nothing after it

    // RapidJSON's base handler sends both null and booleans here, so an injection's reader gets a
    // true or false as Null too. The other handlers also call this for a value their state has no
    // place for; outside an injection it fails with the text that fits the state.
    bool Default() { return state_ == State::Injection ? forward([](auto& r) { return r.Null(); }) : fail(unexpected()); }

    bool Int(int v) { return v >= 0 ? Uint64(static_cast<uint64_t>(v)) : Int64(v); }
    bool Uint(unsigned v) { return Uint64(v); }
    bool Int64(int64_t v) {
        if (state_ == State::Injection) {
            return forward([v](auto& r) { return r.Int64(v); });
        }
        if (state_ == State::Hotkey) {
            return scanCodeProblem(DecimalText(v));
        }
        return state_ == State::TopValue && field_ == "version" ? next(State::Top) : Default();
    }
    bool Uint64(uint64_t v) {
        if (state_ == State::Injection) {
            return forward([v](auto& r) { return r.Uint64(v); });
        }
        if (state_ == State::Hotkey) {
            HotkeyBinding& binding = *current().hotkey;
            if (v == 0 || v >= kKeyCodeEnd) {
                return scanCodeProblem(DecimalText(v));
            }
            if (binding.count >= HotkeyBinding::kMaxKeys) {
                return hotkeyCountProblem();
            }
            for (uint8_t i = 0; i < binding.count; ++i) {
                if (binding.keys[i] == v) {
                    return fail({where_, ": \"hotkey\" names key code ", DecimalText(v), " twice"});
                }
            }
            binding.keys[binding.count++] = static_cast<KeyCode>(v);
            return true;
        }
        if (state_ == State::EntryValue && (field_ == "bitStart" || field_ == "bitLength")) {
            return bitFieldNumber(v);
        }
        return state_ == State::TopValue && field_ == "version" ? next(State::Top) : Default();
    }
    bool Double(double) {
        if (state_ == State::Injection) {
            return forward([](auto& r) { return r.Double(); });
        }
        return state_ == State::Hotkey ? scanCodeProblem("a number") : Default();
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (state_ == State::Injection) {
            return forward([&](auto& r) { return r.String(text, length); });
        }
        if (state_ == State::TopValue && field_ == "format") {
            return next(State::Top);
        }
        const std::string_view value(text, length);
        if (state_ == State::InfoValue) {
            if (value.find('\0') != std::string_view::npos) {
                return fail({"info: \"", field_, "\" holds a NUL character"});
            }
            extension.info[infoField_].emplace(value);
            return next(State::Info);
        }
        if (state_ != State::EntryValue) {
            return Default();
        }
        EntryExtension& entry = current();
        if (field_ == "name") {
            if (std::ranges::any_of(value, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
                return fail({where_, ": \"name\" holds a control character"});
            }
            entry.name.emplace(value);
        } else if (field_ == "address") {
            entry.addressText.emplace(value);
        } else if (field_ == "kind") {
            if (value != "freeze" && value != "add") {
                return fail({where_, ": \"kind\" is \"", value, "\", not \"freeze\" or \"add\""});
            }
            entry.kind = value == "add" ? ExtensionKind::Add : ExtensionKind::Freeze;
        } else if (field_ == "amount") {
            if (!isAmountText(value)) {
                return fail({where_, ": \"amount\" is \"", value,
                             "\", not a decimal number (\"10\", \"-1\", \"0.5\"; a whole one within 64 bits)"});
            }
            entry.amount.emplace(value);
        } else if (field_ == "valueType") {
            if (value != "pointer") {
                return fail({where_, ": \"valueType\" is \"", value, "\", not \"pointer\""});
            }
            entry.valueType = ExtensionValueType::Pointer;
        } else if (field_ == "original") {
            entry.original = value.size() <= kMaxSiteBytes * 3 ? parseHexBytes(value) : std::nullopt;
            if (!entry.original || entry.original->empty()) {
                return fail({where_, ": \"original\" is not 1 to ", DecimalText(uint64_t{kMaxSiteBytes}),
                             " bytes in hexadecimal (\"29 47 08\")"});
            }
        } else {
            return Default();
        }
        return next(State::Entry);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (state_ == State::Injection) {
            return forward([&](auto& r) { return r.Key(text, length); });
        }
        field_.assign(text, length);
        switch (state_) {
        case State::Top:
            if (field_ != "format" && field_ != "version" && field_ != "entries" && field_ != "info") {
                return fail({"unknown field \"", field_, "\""});
            }
            return next(State::TopValue);
        case State::Info:
            infoField_ = static_cast<size_t>(std::ranges::find(kInfoFieldNames, field_) - std::begin(kInfoFieldNames));
            if (infoField_ == std::size(kInfoFieldNames)) {
                return fail({"info: unknown field \"", field_, "\""});
            }
            if (extension.info[infoField_]) {
                return fail({"info: the field \"", field_, "\" appears twice"});
            }
            return next(State::InfoValue);
        case State::Entries:
            if (!entryKey(field_, key_)) {
                return fail({"\"", field_, "\" is not an entry key (a whole number from 1)"});
            }
            where_ = joinedText({"entry ", field_});
            if (extension.entries.contains(key_)) {
                return fail({where_, " appears twice"});
            }
            return next(State::EntryStart);
        case State::Entry: {
            const auto it = std::ranges::find(kEntryFields, field_);
            if (it == std::end(kEntryFields)) {
                return fail({where_, ": unknown field \"", field_, "\""});
            }
            const auto bit = static_cast<uint16_t>(1u << (it - std::begin(kEntryFields)));
            if ((seenEntryFields_ & bit) != 0) {
                return fail({where_, ": the field \"", field_, "\" appears twice"});
            }
            seenEntryFields_ |= bit;
            return next(State::EntryValue);
        }
        default:
            return Default();
        }
    }
    bool StartObject() {
        switch (state_) {
        case State::Start:
            return next(State::Top);
        case State::TopValue:
            return field_ == "entries" ? next(State::Entries) : field_ == "info" ? next(State::Info) : Default();
        case State::EntryStart:
            extension.entries[key_] = EntryExtension{};
            seenEntryFields_ = 0;
            return next(State::Entry);
        case State::EntryValue:
            if (field_ != "injection" && field_ != "patches") {
                return Default();
            }
            readingPatches_ = field_ == "patches";
            injection_.emplace(joinedText({where_, ": ", field_}),
                               readingPatches_ ? InjectionReader::Shape::Patches : InjectionReader::Shape::Injection);
            return next(State::Injection) && forward([](auto& r) { return r.StartObject(); });
        case State::Injection:
            return forward([](auto& r) { return r.StartObject(); });
        default:
            return Default();
        }
    }
    bool EndObject(rapidjson::SizeType) {
        switch (state_) {
        case State::Top:
            return next(State::Done);
        case State::Entries:
        case State::Info:
            return next(State::Top);
        case State::Entry:
            return bitFieldComplete() && next(State::Entries);
        case State::Injection:
            return forward([](auto& r) { return r.EndObject(); });
        default:
            return Default();
        }
    }
    bool StartArray() {
        if (state_ == State::Injection) {
            return forward([](auto& r) { return r.StartArray(); });
        }
        if (state_ == State::EntryValue && field_ == "hotkey") {
            current().hotkey = HotkeyBinding{};
            return next(State::Hotkey);
        }
        return Default();
    }
    bool EndArray(rapidjson::SizeType) {
        if (state_ == State::Injection) {
            return forward([](auto& r) { return r.EndArray(); });
        }
        if (state_ != State::Hotkey) {
            return Default();
        }
        return current().hotkey->count == 0 ? hotkeyCountProblem() : next(State::Entry);
    }

    // Whether the document used a field of version 2.
    [[nodiscard]] std::optional<std::string_view> newerField() const { return newerField_; }

private:
    enum class State : uint8_t {
        Start, Top, TopValue, Entries, EntryStart, Entry, EntryValue, Hotkey, Injection, Info, InfoValue, Done
    };
    static constexpr std::string_view kEntryFields[] = {"address",  "hotkey",   "kind",      "original", "injection", "name",
                                                        "patches", "bitStart", "bitLength", "amount",   "valueType"};
    static constexpr uint16_t kBitStartSeen = 1u << 7;
    static constexpr uint16_t kBitLengthSeen = 1u << 8;

    // Take key only when the result is true: for "3x" the number 3 is stored although the text is
    // refused.
    static bool entryKey(const std::string& text, uint32_t& key) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key, 10);
        return !text.empty() && text[0] != '0' && ec == std::errc() && end == text.data() + text.size();
    }

    // Hands an event to the injection's reader; takes what it read at its end.
    template <typename Event>
    bool forward(Event event) {
        // Needs an open injection_, so call it in State::Injection only. The event has finished
        // with the inner reader before the call that may destroy it.
        return afterInjectionEvent(event(*injection_));
    }
    // Out of the template, so that its work is in the runtime once, not once per event.
    bool afterInjectionEvent(bool taken);

    std::string unexpected() const {
        switch (state_) {
        case State::Start:
            return "the document is not a JSON object";
        case State::TopValue:
            return field_ == "entries" || field_ == "info" ? joinedText({"\"", field_, "\" is not an object"})
                                                           : joinedText({"\"", field_, "\" has a value of the wrong kind"});
        case State::InfoValue:
            return joinedText({"info: \"", field_, "\" is not a string"});
        case State::EntryStart:
            return joinedText({where_, " is not an object"});
        case State::EntryValue:
            return joinedText({where_, ": \"", field_, "\" is ",
                               field_ == "hotkey"                             ? "not a list of key codes"
                               : field_ == "injection" || field_ == "patches" ? "not an object"
                               : field_ == "bitStart"                         ? "not a whole number from 0 to 63"
                               : field_ == "bitLength"                        ? "not a whole number from 1 to 64"
                                                                              : "not a string"});
        case State::Hotkey:
            return joinedText({where_, ": \"hotkey\" holds something, which is not a key code (a scan code 1 to 255, or 256 to 271 for a game controller)"});
        default:
            return "the document is damaged";
        }
    }
    bool scanCodeProblem(std::string_view what) {
        return fail({where_, ": \"hotkey\" holds ", what, ", which is not a key code (a scan code 1 to 255, or 256 to 271 for a game controller)"});
    }
    bool hotkeyCountProblem() { return fail({where_, ": \"hotkey\" must list 1 to 7 key codes"}); }
    // "bitStart" 0 to 63, "bitLength" 1 to 64.
    bool bitFieldNumber(uint64_t v) {
        const bool start = field_ == "bitStart";
        if (start ? v >= BitField::kMaxBits : v == 0 || v > BitField::kMaxBits) {
            return Default();
        }
        BitField& bits = current().bits ? *current().bits : current().bits.emplace();
        (start ? bits.start : bits.length) = static_cast<uint8_t>(v);
        return next(State::Entry);
    }
    // At the end of an entry: both numbers of a bit field or neither, and the field within 64 bits.
    bool bitFieldComplete() {
        const uint16_t seen = seenEntryFields_ & (kBitStartSeen | kBitLengthSeen);
        if (seen != 0 && seen != (kBitStartSeen | kBitLengthSeen)) {
            return fail({where_, ": a bit field needs both \"bitStart\" and \"bitLength\""});
        }
        if (seen != 0 && !current().bits->valid()) {
            return fail({where_, ": the bit field passes bit 63 (\"bitStart\" + \"bitLength\" is at most 64)"});
        }
        return true;
    }
    EntryExtension& current() { return extension.entries[key_]; }
    bool next(State state) {
        state_ = state;
        return true;
    }
    bool fail(std::string message) {
        problem = std::move(message);
        return false;
    }
    bool fail(std::initializer_list<std::string_view> parts) { return fail(joinedText(parts)); }

    State state_ = State::Start;
    std::string field_;
    std::string where_;
    uint32_t key_ = 0;
    size_t infoField_ = 0; // of the info text being read, in kInfoFieldNames
    uint16_t seenEntryFields_ = 0;
    std::optional<InjectionReader> injection_;
    bool readingPatches_ = false; // what injection_ reads: an entry's "patches", not its "injection"
    std::optional<std::string_view> newerField_;
};

bool DocumentReader::afterInjectionEvent(bool taken) {
    if (!taken) {
        return fail(injection_->problem());
    }
    if (injection_->done()) {
        (readingPatches_ ? current().patches : current().injection) = std::move(injection_->injection());
        injection_.reset();
        return next(State::Entry);
    }
    return true;
}

// Both readers in one pass (JsonEvents.h has the one instance of the parser): the
// version reader sees every value; the document reader until its first problem.
class ExtensionReader final : public JsonEvents {
public:
    VersionReader header;
    DocumentReader document;

    bool Null() override { return both([](auto& r) { return r.Null(); }); }
    bool Bool(bool v) override { return both([v](auto& r) { return r.Bool(v); }); }
    bool Int(int v) override { return both([v](auto& r) { return r.Int(v); }); }
    bool Uint(unsigned v) override { return both([v](auto& r) { return r.Uint(v); }); }
    bool Int64(int64_t v) override { return both([v](auto& r) { return r.Int64(v); }); }
    bool Uint64(uint64_t v) override { return both([v](auto& r) { return r.Uint64(v); }); }
    // The number is not passed on: neither reader looks at the value of a double, so 0 stands in.
    bool Double() override { return both([](auto& r) { return r.Double(0); }); }
    bool String(const char* text, unsigned length, bool copy) override {
        return both([&](auto& r) { return r.String(text, length, copy); });
    }
    bool Key(const char* text, unsigned length, bool copy) override {
        return both([&](auto& r) { return r.Key(text, length, copy); });
    }
    bool StartObject() override { return both([](auto& r) { return r.StartObject(); }); }
    bool EndObject(unsigned n) override { return both([n](auto& r) { return r.EndObject(n); }); }
    bool StartArray() override { return both([](auto& r) { return r.StartArray(); }); }
    bool EndArray(unsigned n) override { return both([n](auto& r) { return r.EndArray(n); }); }

private:
    template <typename Event>
    bool both(Event event) {
        // A problem in the document does not stop the parser; the header's answer alone does. With
        // an unknown field first and "version": 4 after it, the version is still reached and gives
        // the refusal.
        if (document.problem.empty()) {
            (void)event(document);
        }
        return event(header);
    }
};

} // namespace

std::variant<TrainerExtension, std::string> readTrainerExtension(std::string_view json) {
    if (json.size() > kMaxTrainerExtensionBytes) {
        return std::string("larger than 16 MB");
    }
    ExtensionReader reader;
    const VersionReader& header = reader.header;
    if (auto error = readJsonEvents(json, reader)) {
        if (header.tooDeep) {
            return std::string("the document nests deeper than a trainer extension ever does");
        }
        return std::move(*error);
    }
    if (!header.rootIsObject) {
        return std::string("the document is not a JSON object");
    }
    if (!header.repeated.empty()) {
        return joinedText({"the field \"", header.repeated, "\" appears twice"});
    }
    if (header.format != kTrainerExtensionFormat) {
        return std::string("the document is not a trainer extension (no \"format\": \"trainer-ext\")");
    }
    if (!header.badVersion.empty()) {
        return header.badVersion;
    }
    if (!header.version) {
        return std::string("the document has no version number");
    }
    if (*header.version < kTrainerExtensionFirstVersion || *header.version > kTrainerExtensionVersion) {
        return joinedText({"version ", DecimalText(*header.version), " is not one this runtime reads (it reads versions 1 to ",
                           DecimalText(uint64_t{kTrainerExtensionVersion}), "); a newer trainer-pack made it"});
    }
    if (!reader.document.problem.empty()) {
        return reader.document.problem;
    }
    TrainerExtension& extension = reader.document.extension;
    if (auto problem = meaningProblem(extension, *header.version)) {
        return std::move(*problem);
    }
    return std::move(extension);
}
