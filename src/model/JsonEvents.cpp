#include "model/JsonEvents.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace {

constexpr unsigned kParseFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;

// The one handler type the reader is instantiated for.
class Forwarder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Forwarder> {
public:
    explicit Forwarder(JsonEvents& events) : e_(events) {}
    bool Null() { return e_.Null(); }
    bool Bool(bool v) { return e_.Bool(v); }
    bool Int(int v) { return e_.Int(v); }
    bool Uint(unsigned v) { return e_.Uint(v); }
    bool Int64(int64_t v) { return e_.Int64(v); }
    bool Uint64(uint64_t v) { return e_.Uint64(v); }
    bool Double(double) { return e_.Double(); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return e_.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return e_.Key(text, length, copy); }
    bool StartObject() { return e_.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return e_.EndObject(n); }
    bool StartArray() { return e_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return e_.EndArray(n); }

private:
    JsonEvents& e_;
};

} // namespace

std::optional<std::string> readJsonEvents(std::string_view json, JsonEvents& events) {
    Forwarder forwarder(events);
    rapidjson::MemoryStream stream(json.data(), json.size());
    rapidjson::Reader parser;
    const rapidjson::ParseResult result = parser.Parse<kParseFlags>(stream, forwarder);
    if (!result.IsError()) {
        return std::nullopt;
    }
    return std::string("not valid JSON at byte ") + std::to_string(result.Offset()) + ": " +
           rapidjson::GetParseError_En(result.Code());
}
