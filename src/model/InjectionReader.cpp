#include "model/InjectionReader.h"

#include "common/JoinedText.h"
#include "model/HexBytes.h"

namespace {

// What a field holds; it says how its value is read and checked.
enum class Type : uint8_t {
    Bits,
    CaveSize,
    Alignment,
    Offset,
    SiteIndex,
    Addend,
    Address,
    CodeBytes,
    SiteBytes,
    Name,
    Kind,
    Sites,
    Relocations,
    Labels,
    Slots,
};

struct Field {
    std::string_view name;
    Type type;
};

// The order of the entries counts in all four arrays: entry i owns bit i of seen() and of
// Table::required, and some members are chosen by field_ alone.
constexpr Field kInjectionFields[] = {{"bits", Type::Bits},          {"caveSize", Type::CaveSize},
                                      {"alignment", Type::Alignment}, {"code", Type::CodeBytes},
                                      {"relocations", Type::Relocations}, {"labels", Type::Labels},
                                      {"slots", Type::Slots},        {"sites", Type::Sites}};
constexpr Field kSiteFields[] = {{"address", Type::Address},
                                 {"original", Type::SiteBytes},
                                 {"patch", Type::SiteBytes},
                                 {"relocations", Type::Relocations}};
constexpr Field kRelocationFields[] = {{"offset", Type::Offset}, {"kind", Type::Kind},   {"next", Type::Offset},
                                       {"label", Type::Name},    {"return", Type::SiteIndex},
                                       {"symbol", Type::Name},   {"addend", Type::Addend}};
constexpr Field kSlotFields[] = {{"offset", Type::Offset}, {"size", Type::Offset}};

// The eight bits of `required` are all taken by the injection's eight fields, so a ninth field
// there needs a wider type.
struct Table {
    const Field* fields;
    uint8_t count;
    uint8_t required; // a bit per field
};

// By frame: the injection, a site, a relocation, a slot.
constexpr Table kTables[] = {
    {kInjectionFields, 8, 0b1000'1111}, // bits, caveSize, alignment, code, sites
    {kSiteFields, 4, 0b0111},           // address, original, patch
    {kRelocationFields, 7, 0b0000'0011}, // offset, kind; the target and "next" are checked apart
    {kSlotFields, 2, 0b11},
};

// These have to follow the order of kRelocationFields; number(), text() and leaveObject() choose
// members and test seen bits by them.
constexpr uint8_t kLabel = 3, kReturn = 4, kSymbol = 5, kNext = 2; // relocation fields by index

// The greatest number a field may hold, itself allowed. Zero makes number() refuse the value as
// the wrong kind; bits and addends would give zero too, so number() deals with them before it
// asks.
uint64_t limitOf(Type type) {
    switch (type) {
    case Type::CaveSize:
    case Type::Offset:
        return kMaxCaveBytes;
    case Type::Alignment:
        return kMaxCaveAlignment;
    case Type::SiteIndex:
        return kMaxInjectionSites;
    default:
        return 0;
    }
}

} // namespace

// The index serves both kTables and seen_, so their order must stay the same. Frames whose
// contents are not looked up by field name give -1.
int InjectionReader::table() const {
    switch (frame_) {
    case Frame::Injection:
        return 0;
    case Frame::Site:
        return 1;
    case Frame::Relocation:
        return 2;
    case Frame::Slot:
        return 3;
    default:
        return -1;
    }
}

// Follows siteRelocations_, so the same code fills the cave's list and a site's. With the flag
// set, a site must already have been appended.
std::vector<Relocation>& InjectionReader::relocations() {
    return siteRelocations_ ? injection_.sites.back().relocations : injection_.relocations;
}

// Each level has a word of its own, so the bits of the injection and of a site survive while the
// objects inside them are read. A frame without a table falls back to the first word, which keeps
// the index in range.
uint32_t& InjectionReader::seen() {
    const int index = table();
    return seen_[index < 0 ? 0 : index];
}

// Builds the path from the frame and the newest elements: in the first relocation of the second
// site it appends ": sites[1]: relocations[0]". The size() - 1 needs the element to be appended
// before its frame is entered.
std::string InjectionReader::place() const {
    std::string at = where_;
    const bool inRelocation = frame_ == Frame::Relocation;
    if (frame_ == Frame::Site || ((inRelocation || frame_ == Frame::Relocations) && siteRelocations_)) {
        at += joinedText({": sites[", DecimalText(uint64_t{injection_.sites.size() - 1}), "]"});
    }
    if (inRelocation) {
        const auto& list = siteRelocations_ ? injection_.sites.back().relocations : injection_.relocations;
        at += joinedText({": relocations[", DecimalText(uint64_t{list.size() - 1}), "]"});
    }
    if (frame_ == Frame::Labels) {
        at += ": labels";
    }
    if (frame_ == Frame::Slots || frame_ == Frame::Slot) {
        at += ": slots";
    }
    if (frame_ == Frame::Slot) {
        at += joinedText({": \"", injection_.slots.back().name, "\""});
    }
    return at;
}

bool InjectionReader::fail(std::initializer_list<std::string_view> parts) {
    problem_ = place() + ": " + joinedText(parts);
    return false;
}

// Chooses the message from the state at the time of the call, so awaitingValue_ must still be set
// if the field is to be named. A field_ of 0 or more occurs only in a frame with a table, since
// enter() resets it, so the lookup by table() is valid.
bool InjectionReader::wrongKind() {
    if (frame_ == Frame::Start || (frame_ == Frame::Slots && awaitingValue_)) {
        return fail({"not an object"});
    }
    if (frame_ == Frame::Labels && awaitingValue_) {
        return fail({"\"", injection_.labels.back().name, "\" is not an offset (a whole number)"});
    }
    if (awaitingValue_ && field_ >= 0) {
        return fail({"\"", kTables[table()].fields[field_].name, "\" has a value of the wrong kind"});
    }
    if (frame_ == Frame::Sites || frame_ == Frame::Relocations) {
        return fail({frame_ == Frame::Sites ? "\"sites\"" : "\"relocations\"", " holds something that is not an object"});
    }
    return fail({"the injection is damaged"});
}

bool InjectionReader::Key(const char* text, unsigned length) {
    const std::string_view key(text, length);
    if (frame_ == Frame::Labels || frame_ == Frame::Slots) {
        return nameKey(key);
    }
    const int index = table();
    if (index < 0) {
        return wrongKind();
    }
    for (uint8_t i = 0; i < kTables[index].count; ++i) {
        if (kTables[index].fields[i].name == key && allowed(static_cast<uint8_t>(kTables[index].fields[i].type))) {
            if ((seen() & (1u << i)) != 0) {
                return fail({"the field \"", key, "\" appears twice"});
            }
            seen() |= 1u << i;
            field_ = static_cast<int8_t>(i);
            awaitingValue_ = true;
            return true;
        }
    }
    return fail({"unknown field \"", key, "\""});
}

bool InjectionReader::allowed(uint8_t type) const {
    // Patches have no cave: their sites are all there is, and nothing is relocated.
    return shape_ == Shape::Injection || static_cast<Type>(type) == Type::Sites ||
           (frame_ == Frame::Site && static_cast<Type>(type) != Type::Relocations);
}

// The name is stored at once with zeros. A label's number then fills its offset and a slot's
// object fills the slot, both through back().
bool InjectionReader::nameKey(std::string_view name) {
    if (injection_.labels.size() + injection_.slots.size() >= kMaxCaveNames) {
        return fail({"more than ", DecimalText(uint64_t{kMaxCaveNames}), " labels and slots"});
    }
    if (!isCaveName(name)) {
        return fail({"\"", name, "\" is not a name (a letter or _, then letters, digits and _)"});
    }
    // No seen bit can catch a repeated name, so the injection read so far is asked instead.
    if (caveOffsetOf(injection_, name)) {
        return fail({"\"", name, "\" names two places of the cave"});
    }
    if (frame_ == Frame::Labels) {
        injection_.labels.push_back({std::string(name), 0});
    } else {
        injection_.slots.push_back({std::string(name), 0, 0});
    }
    awaitingValue_ = true;
    return true;
}

// Splits the value into magnitude and sign, so that number() serves both integer events: -5
// becomes 5 and true. The unsigned subtraction also covers INT64_MIN, whose magnitude 2^63 has no
// int64_t form.
bool InjectionReader::Int64(int64_t value) {
    return value < 0 ? number(uint64_t{0} - static_cast<uint64_t>(value), true)
                     : number(static_cast<uint64_t>(value), false);
}

bool InjectionReader::Uint64(uint64_t value) { return number(value, false); }

bool InjectionReader::Double() {
    // A slot's value has no field and is not a number at all, so it gets wrongKind()'s message, as
    // does a number where no value is awaited.
    if (!awaitingValue_ || (frame_ != Frame::Labels && field_ < 0)) {
        return wrongKind();
    }
    const std::string_view name = frame_ == Frame::Labels ? std::string_view(injection_.labels.back().name)
                                                          : kTables[table()].fields[field_].name;
    return fail({"\"", name, "\" is not a whole number"});
}

// Labels come first because they have no table, then bits and addends because their ranges are not
// 0 to a limit. The remaining fields share limitOf().
bool InjectionReader::number(uint64_t magnitude, bool negative) {
    if (!awaitingValue_) {
        return wrongKind();
    }
    awaitingValue_ = false;
    if (frame_ == Frame::Labels) {
        if (negative || magnitude > kMaxCaveBytes) {
            return fail({"\"", injection_.labels.back().name, "\" is not an offset within the cave"});
        }
        injection_.labels.back().offset = static_cast<uint32_t>(magnitude);
        return true;
    }
    const int index = table();
    if (index < 0 || field_ < 0) {
        return wrongKind();
    }
    const Field& field = kTables[index].fields[field_];
    if (field.type == Type::Bits) {
        if (negative || (magnitude != 32 && magnitude != 64)) {
            return fail({"\"bits\" must be 32 or 64"});
        }
        injection_.bits = static_cast<uint8_t>(magnitude);
        return true;
    }
    if (field.type == Type::Addend) {
        // A negative addend may have a magnitude of 2^63, any other one only 2^63 - 1, which is
        // the range of int64_t. Negating in unsigned arithmetic keeps the lowest value from
        // overflowing.
        constexpr uint64_t kMostNegative = uint64_t{1} << 63;
        if (magnitude > (negative ? kMostNegative : kMostNegative - 1)) {
            return fail({"\"addend\" does not fit 64 bits"});
        }
        relocations().back().addend = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
        return true;
    }
    const uint64_t limit = limitOf(field.type);
    if (limit == 0) {
        // The field takes no number. The flag is set again so that wrongKind() can name the field.
        awaitingValue_ = true;
        return wrongKind();
    }
    if (negative || magnitude > limit) {
        return fail({"\"", field.name, "\" is ", negative ? "-" : "", DecimalText(magnitude), ", not 0 to ",
                     DecimalText(limit)});
    }
    const auto value = static_cast<uint32_t>(magnitude);
    switch (frame_) {
    case Frame::Injection:
        (field.type == Type::CaveSize ? injection_.caveSize : injection_.alignment) = value;
        return true;
    case Frame::Relocation: {
        Relocation& r = relocations().back();
        // Giving a site's index is itself the choice of target; text() does the same for the two
        // names.
        if (field_ == kReturn) {
            r.target = RelocationTarget::Return;
        }
        (field_ == kReturn ? r.site : field_ == kNext ? r.next : r.offset) = value;
        return true;
    }
    // A site has no numeric field and was stopped by the zero limit, so only a slot's offset and
    // size get here.
    default: // a slot
        (field_ == 0 ? injection_.slots.back().offset : injection_.slots.back().sizeBytes) = value;
        return true;
    }
}

bool InjectionReader::text(std::string_view value) {
    const int index = table();
    if (!awaitingValue_ || index < 0 || field_ < 0) {
        return wrongKind();
    }
    const Field& field = kTables[index].fields[field_];
    switch (field.type) {
    case Type::Address:
        injection_.sites.back().addressText.assign(value);
        break;
    case Type::CodeBytes:
    case Type::SiteBytes: {
        const size_t limit = field.type == Type::CodeBytes ? kMaxCaveBytes : kMaxSiteBytes;
        // Three characters a byte, two digits and a space, bound the text before it is parsed: "48
        // 8B 05" has 8 characters for 3 bytes, within the 9 allowed. The bytes are counted
        // afterwards too, since the length alone does not fix their number.
        auto bytes = value.size() <= limit * 3 ? parseHexBytes(value) : std::nullopt;
        if (!bytes || bytes->size() > limit) {
            return fail({"\"", field.name, "\" is not up to ", DecimalText(uint64_t{limit}),
                         " bytes in hexadecimal (\"48 8B 05\")"});
        }
        if (field.type == Type::CodeBytes) {
            injection_.code = std::move(*bytes);
        } else {
            (field_ == 1 ? injection_.sites.back().original : injection_.sites.back().patch) = std::move(*bytes);
        }
        break;
    }
    case Type::Name:
        if (!isCaveName(value)) {
            return fail({"\"", field.name, "\" is \"", value, "\", which is not a name"});
        }
        // Only "label" and "symbol" are of this type in the table. If both are given, the later
        // one overwrites the earlier here, and leaveObject() refuses the pair by its seen bits.
        relocations().back().target = field_ == kLabel ? RelocationTarget::Label : RelocationTarget::Symbol;
        relocations().back().name.assign(value);
        break;
    case Type::Kind:
        if (const auto kind = relocationKindNamed(value)) {
            relocations().back().kind = *kind;
            break;
        }
        return fail({"\"kind\" is \"", value, "\", not one of rel32, rel8, abs64, abs32"});
    // awaitingValue_ is still set here, so wrongKind() can name the field that got a string.
    default:
        return wrongKind();
    }
    awaitingValue_ = false;
    return true;
}

bool InjectionReader::String(const char* value, unsigned length) { return text(std::string_view(value, length)); }

// Drops the pending key at each change of frame. The seen bits stay, so an object that is entered
// again after an inner array still knows its earlier fields.
bool InjectionReader::enter(Frame frame) {
    frame_ = frame;
    awaitingValue_ = false;
    field_ = -1;
    return true;
}

bool InjectionReader::enterNew(Frame frame) {
    enter(frame);
    // seen() depends on frame_, so the frame has to change first; in the other order the
    // injection's bits would be cleared.
    seen() = 0;
    return true;
}

bool InjectionReader::StartObject() {
    if (frame_ == Frame::Start) {
        // A reader enters the injection from Start only once, when its seen bits are still zero,
        // so enter() is enough.
        return enter(Frame::Injection);
    }
    if (frame_ == Frame::Slots && awaitingValue_) {
        return enterNew(Frame::Slot);
    }
    if (frame_ == Frame::Sites) {
        if (injection_.sites.size() >= kMaxInjectionSites) {
            return fail({"more than ", DecimalText(uint64_t{kMaxInjectionSites}), " sites"});
        }
        injection_.sites.emplace_back();
        return enterNew(Frame::Site);
    }
    if (frame_ == Frame::Relocations) {
        // The limit applies to the current list alone, the cave's or one site's.
        if (relocations().size() >= kMaxCaveBytes) {
            return fail({"more relocations than bytes"});
        }
        relocations().emplace_back();
        return enterNew(Frame::Relocation);
    }
    // A value awaited in this frame means that Key() has set field_, so it is a valid index.
    if (frame_ == Frame::Injection && awaitingValue_ &&
        (kInjectionFields[field_].type == Type::Labels || kInjectionFields[field_].type == Type::Slots)) {
        return enter(kInjectionFields[field_].type == Type::Labels ? Frame::Labels : Frame::Slots);
    }
    return wrongKind();
}

bool InjectionReader::leaveObject() {
    const int index = table();
    constexpr uint32_t kSitesOnly = 0b1000'0000;
    const uint32_t required = shape_ == Shape::Patches && frame_ == Frame::Injection ? kSitesOnly : kTables[index].required;
    const uint32_t missing = required & ~seen();
    for (uint8_t i = 0; i < kTables[index].count; ++i) {
        if ((missing & (1u << i)) != 0) {
            return fail({"\"", kTables[index].fields[i].name, "\" is missing"});
        }
    }
    if (frame_ == Frame::Relocation) {
        const uint32_t targets = seen() & ((1u << kLabel) | (1u << kReturn) | (1u << kSymbol));
        if (targets == 0 || (targets & (targets - 1)) != 0) {
            return fail({"give exactly one of \"label\", \"return\" and \"symbol\""});
        }
        const bool hasNext = (seen() & (1u << kNext)) != 0;
        if (isRelative(relocations().back().kind) != hasNext) {
            return fail({hasNext ? "an absolute field has no \"next\"" : "\"next\" is missing (where the displacement counts from)"});
        }
    }
    switch (frame_) {
    case Frame::Injection:
        return enter(Frame::Done);
    case Frame::Site:
        return enter(Frame::Sites);
    case Frame::Relocation:
        return enter(Frame::Relocations);
    default: // a slot
        return enter(Frame::Slots);
    }
}

bool InjectionReader::EndObject() {
    // These have no required fields, so an empty object is accepted. They must not reach
    // leaveObject(), which uses table() as an index.
    if (frame_ == Frame::Labels || frame_ == Frame::Slots) {
        return enter(Frame::Injection);
    }
    if (awaitingValue_ || table() < 0) {
        return wrongKind();
    }
    return leaveObject();
}

bool InjectionReader::StartArray() {
    const bool fromSite = frame_ == Frame::Site;
    if (!awaitingValue_ || (frame_ != Frame::Injection && !fromSite)) {
        return wrongKind();
    }
    const Type type = (fromSite ? kSiteFields : kInjectionFields)[field_].type;
    if (type == Type::Sites) {
        return enter(Frame::Sites);
    }
    if (type == Type::Relocations) {
        // Both kinds of list use the same frame, so this flag is what leads EndArray() back to the
        // right parent.
        siteRelocations_ = fromSite;
        return enter(Frame::Relocations);
    }
    return wrongKind();
}

bool InjectionReader::EndArray() {
    if (frame_ == Frame::Sites) {
        return enter(Frame::Injection);
    }
    if (frame_ == Frame::Relocations) {
        return enter(siteRelocations_ ? Frame::Site : Frame::Injection);
    }
    return wrongKind();
}
