#pragma once

#include "model/Injection.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Reads one "injection" object of the trainer extension from the SAX events
// of its value (see TrainerExtension.h for the document): the shape and the
// types of every field, each field once. What the values mean together is
// injectionProblem's to check once the object is read.
//
//   "injection": {
//     "bits": 64, "caveSize": 64, "alignment": 16,
//     "code": "48 89 3D 00 00 00 00 ...",
//     "relocations": [{"offset": 3, "kind": "rel32", "next": 7, "label": "hero"}],
//     "labels": {"start": 0},
//     "slots": {"hero": {"offset": 32, "size": 8}},
//     "sites": [{"address": "aob(game.exe, 29 47 08 ...)", "original": "29 47 08 8B 47 0C",
//                "patch": "E9 00 00 00 00 90",
//                "relocations": [{"offset": 1, "kind": "rel32", "next": 5, "label": "start"}]}]
//   }
//
// The "patches" of an entry (several places patched as one) are read as an
// injection without a cave: "sites" alone, of "address", "original" and
// "patch", with no relocations.
//
// "relocations", "labels" and "slots" may be left out when empty. A
// relocation names its target with one of "label", "return" (a site's index,
// 0 for the first) or "symbol"; "next" goes with rel32 and rel8 only, and
// "addend" (a whole number, may be negative) is 0 when left out.
class InjectionReader {
public:
    enum class Shape : uint8_t { Injection, Patches };
    explicit InjectionReader(std::string where, Shape shape = Shape::Injection)
        : where_(std::move(where)), shape_(shape) {}

    // Each event returns false when the reading must stop at a problem (see
    // problem()). The reader is done() after the object's end.
    bool Null() { return wrongKind(); }
    bool Bool(bool) { return wrongKind(); }
    bool Int64(int64_t value);
    bool Uint64(uint64_t value);
    bool Double();
    bool String(const char* text, unsigned length);
    bool Key(const char* text, unsigned length);
    bool StartObject();
    bool EndObject();
    bool StartArray();
    bool EndArray();

    [[nodiscard]] bool done() const { return frame_ == Frame::Done; }
    [[nodiscard]] const std::string& problem() const { return problem_; }
    // The injection read so far; whole once done().
    [[nodiscard]] Injection& injection() { return injection_; }

private:
    // What the reader is inside of.
    enum class Frame : uint8_t { Start, Injection, Sites, Site, Relocations, Relocation, Labels, Slots, Slot, Done };

    bool number(uint64_t magnitude, bool negative);
    bool text(std::string_view value);
    bool enter(Frame frame);
    bool enterNew(Frame frame); // an object of the frame's kind, its fields not yet seen
    bool leaveObject();
    bool nameKey(std::string_view name);
    // Whether a field of `type` (the reader's Type) belongs to the shape read.
    [[nodiscard]] bool allowed(uint8_t type) const;
    bool wrongKind();
    // Fails with the place, then `parts`.
    bool fail(std::initializer_list<std::string_view> parts);
    [[nodiscard]] std::string place() const;
    [[nodiscard]] std::vector<Relocation>& relocations();
    [[nodiscard]] uint32_t& seen();
    // The field table of the frame, when it is an object with fields; -1 otherwise.
    [[nodiscard]] int table() const;

    std::string where_;
    Shape shape_;
    Injection injection_;
    Frame frame_ = Frame::Start;
    int8_t field_ = -1;            // the field whose value comes next, in its frame's table; -1: none
    bool awaitingValue_ = false;   // a key was read, its value not yet
    bool siteRelocations_ = false; // the relocations being read are a site's
    uint32_t seen_[4] = {};        // fields read of the injection, the site, the relocation, the slot
    std::string problem_;
};
