#include "app/ControlAnswer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The length of the UTF-8 character at the front of `text` (no overlong
// forms, no surrogates, nothing past U+10FFFF); 0 when it is none.
size_t characterLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF; // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t length = characterLength(text);
        if (length == 0) {
            out += '?';
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

void text(Writer& writer, std::string_view value) {
    const std::string valid = validUtf8(value);
    writer.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
}

void row(Writer& writer, const RowFacts& facts) {
    writer.StartObject();
    writer.Key("name");
    text(writer, facts.name);
    writer.Key("kind");
    text(writer, facts.kind);
    writer.Key("active");
    writer.Bool(facts.active);
    writer.Key("reachable");
    writer.Bool(facts.reachable);
    writer.Key("value");
    text(writer, facts.value);
    writer.Key("hotkey");
    text(writer, facts.hotkey);
    writer.EndObject();
}

} // namespace

std::string writeRowsAnswer(const RowsAnswer& answer) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("attached");
    if (answer.attached) {
        writer.Uint(*answer.attached);
    } else {
        writer.Null();
    }
    writer.Key("title");
    text(writer, answer.title);
    writer.Key("status");
    text(writer, answer.status);
    writer.Key("rows");
    writer.StartArray();
    for (const RowFacts& facts : answer.rows) {
        row(writer, facts);
    }
    writer.EndArray();
    writer.EndObject();
    return buffer.GetString();
}

std::string writeDoneAnswer(const RowFacts& facts, std::string_view status) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("ok");
    writer.Bool(true);
    writer.Key("row");
    row(writer, facts);
    writer.Key("status");
    text(writer, status);
    writer.EndObject();
    return buffer.GetString();
}

std::string writeErrorAnswer(std::string_view problem) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("error");
    text(writer, problem);
    writer.EndObject();
    return buffer.GetString();
}
