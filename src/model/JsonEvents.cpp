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
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return isUtf8(text, length) && e_.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return isUtf8(text, length) && e_.Key(text, length, copy);
    }

    // The reader validates the document's bytes, but turns the escape of a
    // lone low surrogate ("\uDC00" with no high one before it) into ED B0 80,
    // which is not UTF-8: such a text would not read back once written out.
    bool halfSurrogate = false;
    bool StartObject() { return e_.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return e_.EndObject(n); }
    bool StartArray() { return e_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return e_.EndArray(n); }

private:
    bool isUtf8(const char* text, rapidjson::SizeType length) {
        for (rapidjson::SizeType i = 0; i + 1 < length; ++i) {
            if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
                halfSurrogate = true;
                return false;
            }
        }
        return true;
    }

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
           (forwarder.halfSurrogate ? "a \\u escape gives half of a surrogate pair"
                                    : rapidjson::GetParseError_En(result.Code()));
}
