#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The events of a JSON document as RapidJSON's SAX reader gives them (and by
// its names), behind one interface: every document of the runtime is read by
// one instance of the reader, which the 32-bit executable's size has room for
// once. Each event returns false to stop the reading.
class JsonEvents {
public:
    virtual ~JsonEvents() = default;
    virtual bool Null() = 0;
    virtual bool Bool(bool value) = 0;
    virtual bool Int(int value) = 0;
    virtual bool Uint(unsigned value) = 0;
    virtual bool Int64(int64_t value) = 0;
    virtual bool Uint64(uint64_t value) = 0;
    // A number with a fraction or an exponent. No document of ours has a place
    // for one, so its value is not passed on: the reader's code that would
    // compute it (and its tables: 2.5 KB of the i686 runtime) stays out.
    virtual bool Double() = 0;
    virtual bool String(const char* text, unsigned length, bool copy) = 0;
    virtual bool Key(const char* text, unsigned length, bool copy) = 0;
    virtual bool StartObject() = 0;
    virtual bool EndObject(unsigned memberCount) = 0;
    virtual bool StartArray() = 0;
    virtual bool EndArray(unsigned elementCount) = 0;
};

// Reads `json` (UTF-8, validated; iteratively, so deep nesting costs no stack)
// into `events`. None when the whole document was read; otherwise where and
// why the reading stopped, "not valid JSON at byte 12: ...", also when an
// event stopped it.
[[nodiscard]] std::optional<std::string> readJsonEvents(std::string_view json, JsonEvents& events);
