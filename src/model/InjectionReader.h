#pragma once

#include "model/Injection.h"

#include <cstdint>
#include <string>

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
// A relocation names its target with one of "label", "return" (a site's
// index) or "symbol", and may add "addend" (a whole number, may be negative).
class InjectionReader {
public:
    explicit InjectionReader(std::string where) : where_(std::move(where)) {}

    // Each event returns false when the reading must stop: a problem (see
    // problem()), or the object's end (done()).
    bool Null() { return unexpected(); }
    bool Bool(bool) { return unexpected(); }
    bool Int64(int64_t value);
    bool Uint64(uint64_t value);
    bool Double();
    bool String(const char* text, unsigned length);
    bool Key(const char* text, unsigned length);
    bool StartObject();
    bool EndObject();
    bool StartArray();
    bool EndArray();

    [[nodiscard]] bool done() const { return state_ == State::Done; }
    [[nodiscard]] const std::string& problem() const { return problem_; }
    // The injection read so far; whole once done().
    [[nodiscard]] Injection& injection() { return injection_; }

private:
    enum class State : uint8_t {
        Start,
        Fields,
        FieldValue,
        Sites,
        SiteFields,
        SiteValue,
        Relocations,
        RelocationFields,
        RelocationValue,
        Labels,
        LabelValue,
        Slots,
        SlotStart,
        SlotFields,
        SlotValue,
        Done,
    };

    bool number(uint64_t value, bool negative);
    bool bytes(std::string_view text);
    bool startRelocation();
    bool endRelocation();
    [[nodiscard]] std::string here() const;
    bool unexpected();
    bool fail(std::string message);
    bool next(State state) {
        state_ = state;
        return true;
    }
    std::vector<Relocation>& relocations();

    std::string where_;
    Injection injection_;
    State state_ = State::Start;
    std::string field_;
    bool inSite_ = false; // the relocations being read are a site's
    uint32_t seenFields_ = 0, seenSiteFields_ = 0, seenRelocationFields_ = 0, seenSlotFields_ = 0;
    std::string problem_;
};
