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
    virtual bool Double(double value) = 0;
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

// A handler of RapidJSON's SAX shape as JsonEvents.
template <typename Handler>
class JsonHandlerEvents final : public JsonEvents {
public:
    explicit JsonHandlerEvents(Handler& handler) : h_(handler) {}
    bool Null() override { return h_.Null(); }
    bool Bool(bool value) override { return h_.Bool(value); }
    bool Int(int value) override { return h_.Int(value); }
    bool Uint(unsigned value) override { return h_.Uint(value); }
    bool Int64(int64_t value) override { return h_.Int64(value); }
    bool Uint64(uint64_t value) override { return h_.Uint64(value); }
    bool Double(double value) override { return h_.Double(value); }
    bool String(const char* text, unsigned length, bool copy) override { return h_.String(text, length, copy); }
    bool Key(const char* text, unsigned length, bool copy) override { return h_.Key(text, length, copy); }
    bool StartObject() override { return h_.StartObject(); }
    bool EndObject(unsigned memberCount) override { return h_.EndObject(memberCount); }
    bool StartArray() override { return h_.StartArray(); }
    bool EndArray(unsigned elementCount) override { return h_.EndArray(elementCount); }

private:
    Handler& h_;
};
