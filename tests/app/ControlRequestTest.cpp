#include "app/ControlRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using Op = ControlRequest::Op;

TEST(ControlRequestTest, ReadsTheThreeRequests) {
    struct Case {
        const char* line;
        ControlRequest request;
    };
    const Case cases[] = {
        {R"({"op":"rows"})", {Op::Rows, 0, ""}},
        {R"( {"op" : "press", "row" : 3} )", {Op::Press, 3, ""}},
        {R"({"row":0,"value":"999","op":"set"})", {Op::Set, 0, "999"}},
        {R"({"op":"set","row":2147483647,"value":"Герой \"1\""})", {Op::Set, 2147483647, "Герой \"1\""}},
        {R"({"op":"set","row":1,"value":"a\u0000b"})", {Op::Set, 1, std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto read = readControlRequest(c.line);
        ASSERT_TRUE(std::holds_alternative<ControlRequest>(read)) << std::get<std::string>(read);
        EXPECT_EQ(std::get<ControlRequest>(read), c.request);
    }
}

TEST(ControlRequestTest, RefusesWhatIsNotARequestAndSaysWhy) {
    struct Case {
        std::string line;
        const char* problem; // a part of the reason
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"rows", "not valid JSON"},
        {R"({"op":"rows"} {"op":"rows"})", "not valid JSON"},
        {R"(["rows"])", "a request is a JSON object"},
        {R"("rows")", "a request is a JSON object"},
        {R"({})", "\"op\" is missing"},
        {R"({"op":"jump"})", "unknown op \"jump\""},
        {R"({"op":7})", "\"op\" must be a text"},
        {R"({"op":"rows","op":"rows"})", "\"op\" given twice"},
        {R"({"op":"rows","force":true})", "unknown field \"force\""},
        {R"({"op":"rows","row":1})", "\"rows\" takes no \"row\""},
        {R"({"op":"press"})", "\"row\" is missing"},
        {R"({"op":"press","row":-1})", "\"row\" must be a row number"},
        {R"({"op":"press","row":2147483648})", "\"row\" must be a row number"},
        {R"({"op":"press","row":18446744073709551615})", "\"row\" must be a row number"},
        {R"({"op":"press","row":1.0})", "\"row\" must be a row number"},
        {R"({"op":"press","row":"1"})", "\"row\" must be a row number"},
        {R"({"op":"press","row":{"n":1}})", "\"row\" must be a row number"},
        {R"({"op":"press","row":1,"value":"9"})", "only \"set\" takes a \"value\""},
        {R"({"op":"set","row":1})", "\"value\" is missing"},
        {R"({"op":"set","row":1,"value":999})", "\"value\" must be a text"},
        {R"({"op":"set","row":1,"value":["9"]})", "\"value\" must be a text"},
        {"{\"op\":\"set\",\"row\":1,\"value\":\"\xC0\xAF\"}", "not valid JSON"}, // an overlong '/'
        {R"({"op":"set","row":1,"value":"\uDC00"})", "half of a surrogate pair"},
        {std::string(kMaxControlLineBytes + 1, ' '), "longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 80));
        const auto read = readControlRequest(c.line);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_NE(std::get<std::string>(read).find(c.problem), std::string::npos) << std::get<std::string>(read);
    }
}

TEST(ControlRequestTest, WrittenRequestsReadBack) {
    for (const ControlRequest& request : {ControlRequest{Op::Rows, 0, ""}, ControlRequest{Op::Press, 12, ""},
                                          ControlRequest{Op::Set, 4, "h1F \"x\" \\ Ж"}}) {
        const std::string line = writeControlRequest(request);
        const auto read = readControlRequest(line);
        ASSERT_TRUE(std::holds_alternative<ControlRequest>(read)) << line;
        EXPECT_EQ(std::get<ControlRequest>(read), request) << line;
    }
}

} // namespace
