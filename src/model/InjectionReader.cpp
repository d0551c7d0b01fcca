#include "model/InjectionReader.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 8> kFields = {"bits",        "caveSize", "alignment", "code",
                                                     "relocations", "labels",   "slots",     "sites"};
constexpr std::array<std::string_view, 4> kSiteFields = {"address", "original", "patch", "relocations"};
constexpr std::array<std::string_view, 7> kRelocationFields = {"offset", "kind",   "next",  "label",
                                                               "return", "symbol", "addend"};
constexpr std::array<std::string_view, 2> kSlotFields = {"offset", "size"};

template <size_t N>
uint32_t bitOf(const std::array<std::string_view, N>& fields, std::string_view field) {
    const auto it = std::ranges::find(fields, field);
    return it == fields.end() ? 0 : 1u << (it - fields.begin());
}

// The first of `required` missing from `seen`, or none.
template <size_t N>
std::optional<std::string_view> missing(const std::array<std::string_view, N>& fields, uint32_t seen,
                                        std::initializer_list<std::string_view> required) {
    for (const auto field : required) {
        if ((seen & bitOf(fields, field)) == 0) {
            return field;
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<Relocation>& InjectionReader::relocations() {
    return inSite_ ? injection_.sites.back().relocations : injection_.relocations;
}

std::string InjectionReader::here() const {
    std::string at = where_;
    const bool inRelocation = state_ == State::RelocationFields || state_ == State::RelocationValue;
    const bool inSite = state_ == State::SiteFields || state_ == State::SiteValue ||
                        ((inRelocation || state_ == State::Relocations) && inSite_);
    if (inSite) {
        at += ": sites[" + std::to_string(injection_.sites.size() - 1) + "]";
    }
    if (inRelocation) {
        const auto& list = inSite_ ? injection_.sites.back().relocations : injection_.relocations;
        at += ": relocations[" + std::to_string(list.size() - 1) + "]";
    }
    if (state_ == State::Labels || state_ == State::LabelValue) {
        at += ": labels";
    }
    if (state_ == State::Slots || state_ == State::SlotStart || state_ == State::SlotFields ||
        state_ == State::SlotValue) {
        at += ": slots";
        if (state_ != State::Slots) {
            at += ": \"" + injection_.slots.back().name + "\"";
        }
    }
    return at;
}

bool InjectionReader::fail(std::string message) {
    problem_ = std::move(message);
    return false;
}

bool InjectionReader::unexpected() {
    switch (state_) {
    case State::Start:
        return fail(here() + " is not an object");
    case State::FieldValue:
    case State::SiteValue:
    case State::RelocationValue:
    case State::SlotValue:
        return fail(here() + ": \"" + field_ + "\" has a value of the wrong kind");
    case State::LabelValue:
        return fail(here() + ": \"" + field_ + "\" is not an offset (a whole number)");
    case State::Sites:
        return fail(here() + ": \"sites\" holds something that is not a site object");
    case State::Relocations:
        return fail(here() + ": \"relocations\" holds something that is not a relocation object");
    case State::SlotStart:
        return fail(here() + " is not an object");
    default:
        return fail(here() + ": the injection is damaged");
    }
}

bool InjectionReader::Key(const char* text, unsigned length) {
    field_.assign(text, length);
    const auto take = [&](const auto& fields, uint32_t& seen, State valueState) {
        const uint32_t bit = bitOf(fields, field_);
        if (bit == 0) {
            return fail(here() + ": unknown field \"" + field_ + "\"");
        }
        if ((seen & bit) != 0) {
            return fail(here() + ": the field \"" + field_ + "\" appears twice");
        }
        seen |= bit;
        return next(valueState);
    };
    const auto nameTaken = [&] {
        return caveOffsetOf(injection_, field_).has_value();
    };
    switch (state_) {
    case State::Fields:
        return take(kFields, seenFields_, State::FieldValue);
    case State::SiteFields:
        return take(kSiteFields, seenSiteFields_, State::SiteValue);
    case State::RelocationFields:
        return take(kRelocationFields, seenRelocationFields_, State::RelocationValue);
    case State::SlotFields:
        return take(kSlotFields, seenSlotFields_, State::SlotValue);
    case State::Labels:
    case State::Slots:
        if (injection_.labels.size() + injection_.slots.size() >= kMaxCaveNames) {
            return fail(here() + ": more than " + std::to_string(kMaxCaveNames) + " labels and slots");
        }
        if (!isCaveName(field_)) {
            return fail(here() + ": \"" + field_ + "\" is not a name (a letter or _, then letters, digits and _)");
        }
        if (nameTaken()) {
            return fail(here() + ": \"" + field_ + "\" names two places of the cave");
        }
        if (state_ == State::Labels) {
            injection_.labels.push_back({field_, 0});
            return next(State::LabelValue);
        }
        injection_.slots.push_back({field_, 0, 0});
        seenSlotFields_ = 0;
        return next(State::SlotStart);
    default:
        return unexpected();
    }
}

bool InjectionReader::Int64(int64_t value) {
    return value < 0 ? number(uint64_t{0} - static_cast<uint64_t>(value), true)
                     : number(static_cast<uint64_t>(value), false);
}

bool InjectionReader::Uint64(uint64_t value) { return number(value, false); }

bool InjectionReader::Double() {
    switch (state_) {
    case State::FieldValue:
    case State::RelocationValue:
    case State::LabelValue:
    case State::SlotValue:
        return fail(here() + ": \"" + field_ + "\" is not a whole number");
    default:
        return unexpected();
    }
}

bool InjectionReader::number(uint64_t value, bool negative) {
    const auto small = [&](uint32_t& out, uint64_t limit, State after) {
        if (negative || value > limit) {
            return fail(here() + ": \"" + field_ + "\" is " + (negative ? "-" : "") + std::to_string(value) +
                        ", not 0 to " + std::to_string(limit));
        }
        out = static_cast<uint32_t>(value);
        return next(after);
    };
    switch (state_) {
    case State::FieldValue:
        if (field_ == "bits") {
            if (negative || (value != 32 && value != 64)) {
                return fail(here() + ": \"bits\" must be 32 or 64");
            }
            injection_.bits = static_cast<uint8_t>(value);
            return next(State::Fields);
        }
        if (field_ == "caveSize") {
            return small(injection_.caveSize, kMaxCaveBytes, State::Fields);
        }
        if (field_ == "alignment") {
            return small(injection_.alignment, kMaxCaveAlignment, State::Fields);
        }
        return unexpected();
    case State::RelocationValue: {
        Relocation& r = relocations().back();
        if (field_ == "addend") {
            constexpr uint64_t kMostNegative = uint64_t{1} << 63;
            if (value > (negative ? kMostNegative : kMostNegative - 1)) {
                return fail(here() + ": \"addend\" does not fit 64 bits");
            }
            r.addend = negative ? static_cast<int64_t>(uint64_t{0} - value) : static_cast<int64_t>(value);
            return next(State::RelocationFields);
        }
        if (field_ == "offset") {
            return small(r.offset, kMaxCaveBytes, State::RelocationFields);
        }
        if (field_ == "next") {
            return small(r.next, kMaxCaveBytes, State::RelocationFields);
        }
        if (field_ == "return") {
            r.target = RelocationTarget::Return;
            return small(r.site, kMaxInjectionSites, State::RelocationFields);
        }
        return unexpected();
    }
    case State::LabelValue:
        return small(injection_.labels.back().offset, kMaxCaveBytes, State::Labels);
    case State::SlotValue:
        return small(field_ == "offset" ? injection_.slots.back().offset : injection_.slots.back().sizeBytes,
                     kMaxCaveBytes, State::SlotFields);
    default:
        return unexpected();
    }
}

bool InjectionReader::bytes(std::string_view text) {
    const bool cave = state_ == State::FieldValue;
    const size_t limit = cave ? kMaxCaveBytes : kMaxSiteBytes;
    if (text.size() > limit * 3) {
        return fail(here() + ": \"" + field_ + "\" holds more than " + std::to_string(limit) + " bytes");
    }
    auto parsed = parseHexBytes(text);
    if (!parsed) {
        return fail(here() + ": \"" + field_ + "\" is not bytes in hexadecimal (\"48 8B 05\")");
    }
    if (cave) {
        injection_.code = std::move(*parsed);
        return next(State::Fields);
    }
    InjectionSite& site = injection_.sites.back();
    (field_ == "original" ? site.original : site.patch) = std::move(*parsed);
    return next(State::SiteFields);
}

bool InjectionReader::String(const char* text, unsigned length) {
    const std::string_view value(text, length);
    switch (state_) {
    case State::FieldValue:
        return field_ == "code" ? bytes(value) : unexpected();
    case State::SiteValue:
        if (field_ == "address") {
            injection_.sites.back().addressText.assign(value);
            return next(State::SiteFields);
        }
        return field_ == "original" || field_ == "patch" ? bytes(value) : unexpected();
    case State::RelocationValue: {
        Relocation& r = relocations().back();
        if (field_ == "kind") {
            const auto kind = relocationKindNamed(value);
            if (!kind) {
                return fail(here() + ": \"kind\" is \"" + std::string(value) +
                            "\", not one of rel32, rel8, abs64, abs32");
            }
            r.kind = *kind;
            return next(State::RelocationFields);
        }
        if (field_ == "label" || field_ == "symbol") {
            if (!isCaveName(value)) {
                return fail(here() + ": \"" + field_ + "\" is \"" + std::string(value) + "\", which is not a name");
            }
            r.target = field_ == "label" ? RelocationTarget::Label : RelocationTarget::Symbol;
            r.name.assign(value);
            return next(State::RelocationFields);
        }
        return unexpected();
    }
    default:
        return unexpected();
    }
}

bool InjectionReader::StartObject() {
    switch (state_) {
    case State::Start:
        return next(State::Fields);
    case State::FieldValue:
        if (field_ == "labels") {
            return next(State::Labels);
        }
        return field_ == "slots" ? next(State::Slots) : unexpected();
    case State::Sites:
        if (injection_.sites.size() >= kMaxInjectionSites) {
            return fail(here() + ": more than " + std::to_string(kMaxInjectionSites) + " sites");
        }
        injection_.sites.emplace_back();
        seenSiteFields_ = 0;
        return next(State::SiteFields);
    case State::Relocations:
        return startRelocation();
    case State::SlotStart:
        return next(State::SlotFields);
    default:
        return unexpected();
    }
}

bool InjectionReader::startRelocation() {
    if (relocations().size() >= kMaxCaveBytes) {
        return fail(here() + ": more relocations than bytes");
    }
    relocations().emplace_back();
    seenRelocationFields_ = 0;
    return next(State::RelocationFields);
}

bool InjectionReader::endRelocation() {
    const uint32_t targets = seenRelocationFields_ & (bitOf(kRelocationFields, "label") |
                                                      bitOf(kRelocationFields, "return") |
                                                      bitOf(kRelocationFields, "symbol"));
    if (const auto field = missing(kRelocationFields, seenRelocationFields_, {"offset", "kind"})) {
        return fail(here() + ": \"" + std::string(*field) + "\" is missing");
    }
    if (targets == 0 || (targets & (targets - 1)) != 0) {
        return fail(here() + ": give exactly one of \"label\", \"return\" and \"symbol\"");
    }
    const bool hasNext = (seenRelocationFields_ & bitOf(kRelocationFields, "next")) != 0;
    const bool relative = isRelative(relocations().back().kind);
    if (relative && !hasNext) {
        return fail(here() + ": \"next\" is missing (where the displacement counts from)");
    }
    if (!relative && hasNext) {
        return fail(here() + ": an absolute field has no \"next\"");
    }
    return next(State::Relocations);
}

bool InjectionReader::EndObject() {
    switch (state_) {
    case State::Fields:
        if (const auto field = missing(kFields, seenFields_, {"bits", "caveSize", "alignment", "code", "sites"})) {
            return fail(here() + ": \"" + std::string(*field) + "\" is missing");
        }
        return next(State::Done);
    case State::SiteFields:
        if (const auto field = missing(kSiteFields, seenSiteFields_, {"address", "original", "patch"})) {
            return fail(here() + ": \"" + std::string(*field) + "\" is missing");
        }
        return next(State::Sites);
    case State::RelocationFields:
        return endRelocation();
    case State::Labels:
    case State::Slots:
        return next(State::Fields);
    case State::SlotFields:
        if (const auto field = missing(kSlotFields, seenSlotFields_, {"offset", "size"})) {
            return fail(here() + ": \"" + std::string(*field) + "\" is missing");
        }
        return next(State::Slots);
    default:
        return unexpected();
    }
}

bool InjectionReader::StartArray() {
    if (state_ == State::FieldValue && field_ == "sites") {
        return next(State::Sites);
    }
    if ((state_ == State::FieldValue || state_ == State::SiteValue) && field_ == "relocations") {
        inSite_ = state_ == State::SiteValue;
        return next(State::Relocations);
    }
    return unexpected();
}

bool InjectionReader::EndArray() {
    if (state_ == State::Sites) {
        return next(State::Fields);
    }
    if (state_ == State::Relocations) {
        return next(inSite_ ? State::SiteFields : State::Fields);
    }
    return unexpected();
}
