#include "trainer-pack/table/TableValue.h"
#include "model/CodePage.h"
#include "model/EntryTypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(TableValueTest, TableTextsAsTheDescriptionWritesThem) {
    const auto codePage = codePageFor(1252);
    const struct {
        ValueType type;
        const char* text;
        bool hex;
        std::optional<std::string> expected;
    } cases[] = {
        {ValueType::Dword, "100", false, "100"},
        {ValueType::Dword, " 100 ", false, "100"},
        {ValueType::Word, "-2", false, "-2"},
        {ValueType::Byte, "300", false, std::nullopt},
        {ValueType::Dword, "1F", false, std::nullopt},
        {ValueType::Dword, "1F", true, "H1F"},
        {ValueType::Dword, "0x1F", true, "H1F"},
        {ValueType::Byte, "1FF", true, std::nullopt},
        {ValueType::Qword, "FFFFFFFFFFFFFFFF", true, "-1"},
        {ValueType::Qword, "10", true, "16"},
        {ValueType::Qword, "12345678901", false, "12345678901"},
        {ValueType::Float, "851.8578491", false, "851.8578491"},
        {ValueType::Float, "1,5", false, "1.5"},
        {ValueType::Double, "1,000.5", false, std::nullopt},
        {ValueType::Double, "(float)1.5", false, std::nullopt},
        {ValueType::Text, "Hero", false, "Hero"},
        {ValueType::Text, "Hero", true, "Hero"},
        {ValueType::ByteString, "90 90 EB 05", true, "9090EB05"},
        {ValueType::ByteString, "90 ?? 90", true, std::nullopt},
        {ValueType::Dword, "??", false, std::nullopt},
        {ValueType::Dword, "", false, std::nullopt},
        {ValueType::Text, "  ", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(descriptionValue(static_cast<uint8_t>(c.type), c.text, c.hex, *codePage), c.expected)
            << static_cast<int>(c.type) << " \"" << c.text << "\"";
    }
}

} // namespace
