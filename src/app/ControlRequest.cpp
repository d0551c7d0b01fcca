#include "app/ControlRequest.h"

#include "model/JsonEvents.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <limits>
#include <optional>

namespace {

constexpr std::string_view kOps[] = {"rows", "press", "set"};

// A flat object of three known fields; anything else stops the reading with
// the reason, so no nesting ever goes deeper than one object.
class RequestReader final : public JsonEvents {
public:
    std::optional<std::string> op;
    std::optional<int64_t> row;
    std::optional<std::string> value;
    std::string problem;

    bool Null() override { return misplaced("null"); }
    bool Bool(bool) override { return misplaced("true or false"); }
    bool Int(int v) override { return number(v); }
    bool Uint(unsigned v) override { return number(v); }
    bool Int64(int64_t v) override { return number(v); }
    bool Uint64(uint64_t) override { return number(-1); }
    bool Double() override { return misplaced("a number with a fraction or an exponent"); }
    bool String(const char* text, unsigned length, bool) override {
        if (depth_ != 1 || field_ == Field::Row || field_ == Field::None) {
            return misplaced("a text");
        }
        auto& slot = field_ == Field::Op ? op : value;
        slot.emplace(text, length);
        field_ = Field::None;
        return true;
    }
    bool Key(const char* text, unsigned length, bool) override {
        const std::string_view key(text, length);
        if (key == "op") {
            return take(Field::Op, op.has_value(), key);
        }
        if (key == "row") {
            return take(Field::Row, row.has_value(), key);
        }
        if (key == "value") {
            return take(Field::Value, value.has_value(), key);
        }
        return fail("unknown field \"" + std::string(key) + "\"");
    }
    bool StartObject() override {
        if (depth_ != 0) {
            return misplaced("an object");
        }
        depth_ = 1;
        return true;
    }
    bool EndObject(unsigned) override {
        depth_ = 2; // the document is whole: nothing may follow
        return true;
    }
    bool StartArray() override { return misplaced("an array"); }
    bool EndArray(unsigned) override { return false; }

private:
    enum class Field : uint8_t { None, Op, Row, Value };

    bool take(Field field, bool seen, std::string_view key) {
        if (seen) {
            return fail("field \"" + std::string(key) + "\" given twice");
        }
        field_ = field;
        return true;
    }
    bool number(int64_t v) {
        if (depth_ != 1 || field_ != Field::Row) {
            return misplaced("a number");
        }
        if (v < 0 || v > std::numeric_limits<int>::max()) {
            return fail("\"row\" must be a row number from 0");
        }
        row = v;
        field_ = Field::None;
        return true;
    }
    bool misplaced(std::string_view what) {
        if (depth_ == 0) {
            return fail("a request is a JSON object");
        }
        switch (field_) {
        case Field::Op:
            return fail("\"op\" must be a text");
        case Field::Row:
            return fail("\"row\" must be a row number from 0");
        case Field::Value:
            return fail("\"value\" must be a text");
        case Field::None:
            break;
        }
        return fail("unexpected " + std::string(what));
    }
    bool fail(std::string why) {
        problem = std::move(why);
        return false;
    }

    int depth_ = 0;
    Field field_ = Field::None;
};

} // namespace

std::variant<ControlRequest, std::string> readControlRequest(std::string_view line) {
    if (line.size() > kMaxControlLineBytes) {
        return std::string("the line is longer than ") + std::to_string(kMaxControlLineBytes) + " bytes";
    }
    RequestReader reader;
    if (const auto error = readJsonEvents(line, reader)) {
        return reader.problem.empty() ? *error : reader.problem;
    }
    if (!reader.op) {
        return std::string("field \"op\" is missing");
    }
    ControlRequest request;
    size_t op = 0;
    while (op < std::size(kOps) && kOps[op] != *reader.op) {
        ++op;
    }
    if (op == std::size(kOps)) {
        return "unknown op \"" + *reader.op + "\": one of rows, press, set";
    }
    request.op = static_cast<ControlRequest::Op>(op);
    const bool wantsRow = request.op != ControlRequest::Op::Rows;
    const bool wantsValue = request.op == ControlRequest::Op::Set;
    if (reader.row.has_value() != wantsRow) {
        return std::string(wantsRow ? "field \"row\" is missing" : "\"rows\" takes no \"row\"");
    }
    if (reader.value.has_value() != wantsValue) {
        return std::string(wantsValue ? "field \"value\" is missing" : "only \"set\" takes a \"value\"");
    }
    request.row = static_cast<int>(reader.row.value_or(0));
    request.value = reader.value.value_or(std::string());
    return request;
}

std::string writeControlRequest(const ControlRequest& request) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("op");
    const std::string_view op = kOps[static_cast<size_t>(request.op)];
    writer.String(op.data(), static_cast<rapidjson::SizeType>(op.size()));
    if (request.op != ControlRequest::Op::Rows) {
        writer.Key("row");
        writer.Int(request.row);
    }
    if (request.op == ControlRequest::Op::Set) {
        writer.Key("value");
        writer.String(request.value.data(), static_cast<rapidjson::SizeType>(request.value.size()));
    }
    writer.EndObject();
    return buffer.GetString();
}
