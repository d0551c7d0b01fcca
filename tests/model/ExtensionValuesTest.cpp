#include "fakes/InjectionSample.h"
#include "model/ExtensionValues.h"
#include "model/TrainerExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

std::string problemOf(std::string_view json) {
    const auto result = readTrainerExtension(json);
    const auto* problem = std::get_if<std::string>(&result);
    return problem != nullptr ? *problem : "(accepted)";
}

EntryExtension at(std::string text) {
    EntryExtension entry;
    entry.address = std::get<AddressExpression>(parseAddressExpression(text));
    entry.addressText = std::move(text);
    return entry;
}

// One entry of a version 4 document, its fields given.
std::string document(std::string_view fields, int version = 4) {
    return "{\"format\": \"trainer-ext\", \"version\": " + std::to_string(version) + ", \"entries\": {\"1\": {" +
           std::string(fields) + "}}}";
}

} // namespace

TEST(ExtensionValuesTest, BitFieldsAddsPointersAndIndexesAreVersionFourAndReadBack) {
    TrainerExtension extension;
    EntryExtension flag = at("game.exe+2A40");
    flag.bits = BitField{3, 1};
    extension.entries[1] = flag;
    EntryExtension more = at("game.exe+10");
    more.kind = ExtensionKind::Add;
    more.amount = "-2.5e1";
    extension.entries[2] = more;
    EntryExtension pointer = at("[game.exe+20]");
    pointer.valueType = ExtensionValueType::Pointer;
    pointer.kind = ExtensionKind::Freeze;
    extension.entries[3] = pointer;
    extension.entries[4] = at("game.exe+3000+1C*[game.exe+2FF8]");

    const std::string json = writeTrainerExtension(extension);
    EXPECT_NE(json.find("\"version\": 4"), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\": \"add\""), std::string::npos) << json;
    const auto read = readTrainerExtension(json);
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<TrainerExtension>(read), extension);

    // Each of them alone takes the document to version 4; none of them leaves it where it was.
    for (uint32_t key = 1; key <= 4; ++key) {
        const TrainerExtension one{{{key, extension.entries[key]}}, {}};
        EXPECT_NE(writeTrainerExtension(one).find("\"version\": 4"), std::string::npos) << "entry " << key;
    }
    const TrainerExtension plain{{{1, at("[game.exe+10]+4")}}, {}};
    EXPECT_NE(writeTrainerExtension(plain).find("\"version\": 1"), std::string::npos);
}

TEST(ExtensionValuesTest, RefusesWhatIsDamagedOrDoesNotGoTogether) {
    const struct {
        std::string json;
        std::string_view problem;
    } cases[] = {
        {document(R"("address": "1000", "bitStart": 3, "bitLength": 1)", 3), "\"bitStart\" needs version 4"},
        {document(R"("address": "1000", "valueType": "pointer")", 3), "\"valueType\" needs version 4"},
        {document(R"("address": "1000", "kind": "add", "amount": "1")", 3), "\"kind\" needs version 4"},
        {document(R"("address": "1000+4*[1000]")", 3), "index term (n*[ ]), which needs version 4"},
        {document(R"("address": "1000", "bitStart": 64, "bitLength": 1)"), "\"bitStart\" is not a whole number from 0 to 63"},
        {document(R"("address": "1000", "bitStart": -1, "bitLength": 1)"), "\"bitStart\" is not a whole number"},
        {document(R"("address": "1000", "bitStart": "3", "bitLength": 1)"), "\"bitStart\" is not a whole number"},
        {document(R"("address": "1000", "bitStart": 0, "bitLength": 0)"), "\"bitLength\" is not a whole number from 1 to 64"},
        {document(R"("address": "1000", "bitStart": 0, "bitLength": 65)"), "from 1 to 64"},
        {document(R"("address": "1000", "bitStart": 0, "bitLength": 1.5)"), "\"bitLength\" is not a whole number"},
        {document(R"("address": "1000", "bitStart": 3)"), "needs both \"bitStart\" and \"bitLength\""},
        {document(R"("address": "1000", "bitLength": 3)"), "needs both"},
        {document(R"("address": "1000", "bitStart": 60, "bitLength": 5)"), "passes bit 63"},
        {document(R"("address": "1000", "bitStart": 1, "bitStart": 2, "bitLength": 1)"), "\"bitStart\" appears twice"},
        {document(R"("address": "1000", "kind": "add")"), "an add needs its \"amount\""},
        {document(R"("address": "1000", "amount": "1")"), "\"amount\" goes only with \"kind\": \"add\""},
        {document(R"("address": "1000", "kind": "freeze", "amount": "1")"), "goes only with"},
        {document(R"("address": "1000", "kind": "add", "amount": "0x10")"), "\"amount\" is \"0x10\", not a decimal number"},
        {document(R"("address": "1000", "kind": "add", "amount": 5)"), "\"amount\" is not a string"},
        {document(R"("address": "1000", "kind": "sub", "amount": "1")"), "\"kind\" is \"sub\", not \"freeze\" or \"add\""},
        {document(R"("address": "1000", "valueType": "float")"), "\"valueType\" is \"float\", not \"pointer\""},
        {document(R"("address": "1000", "valueType": "pointer", "bitStart": 0, "bitLength": 8)"), "not in a pointer"},
        {document(R"("bitStart": 0, "bitLength": 8)"), "a bit field, an add or a pointer needs an \"address\""},
        {document(R"("kind": "add", "amount": "1")"), "needs an \"address\""},
        {document(R"("valueType": "pointer")"), "needs an \"address\""},
        {document(R"("address": "1000", "original": "90", "bitStart": 0, "bitLength": 8)"), "no \"original\" bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(problemOf(c.json).find(c.problem), std::string::npos) << c.json << ": " << problemOf(c.json);
    }
}

TEST(ExtensionValuesTest, AnAmountIsADecimalNumberAndAWholeOneFits64Bits) {
    for (const std::string_view text : {"10", "-1", "+5", "0", "0.5", "-2.5e1", "1E+3", "7e-2", "9223372036854775807",
                                        "-9223372036854775808", "99999999999999999999.5"}) {
        EXPECT_TRUE(isAmountText(text)) << text;
    }
    for (const std::string_view text : {"", "-", "1.", ".5", "1e", "1e+", "0x10", "1,5", " 1", "1 ", "9223372036854775808",
                                        "-9223372036854775809", "1.5.2", "nan", "inf", "H10", "--1"}) {
        EXPECT_FALSE(isAmountText(text)) << text;
    }
    EXPECT_TRUE(isRealAmount("0.5"));
    EXPECT_TRUE(isRealAmount("1e3"));
    EXPECT_FALSE(isRealAmount("-15"));
}

// An injection stands alone, and the index terms of its sites count for the version too.
TEST(ExtensionValuesTest, AnInjectionTakesNoneOfThemButItsSitesMayIndex) {
    TrainerExtension extension;
    extension.entries[1].injection = sampleInjection();
    extension.entries[1].injection->relocations.pop_back(); // its symbol is another injection's
    InjectionSite& site = extension.entries[1].injection->sites[0];
    site.addressText = "game.exe+8*[game.exe+10]";
    site.address = std::get<AddressExpression>(parseAddressExpression(site.addressText));
    std::string json = writeTrainerExtension(extension);
    const auto version = json.find("\"version\": 4");
    ASSERT_NE(version, std::string::npos) << json;
    EXPECT_EQ(problemOf(json), "(accepted)");
    json.replace(version, std::string_view("\"version\": 4").size(), "\"version\": 3");
    EXPECT_NE(problemOf(json).find("sites[0]: \"address\" holds an index term"), std::string::npos) << problemOf(json);

    extension.entries[1].bits = BitField{0, 8};
    EXPECT_NE(problemOf(writeTrainerExtension(extension)).find("an injection has no \"bitStart\""), std::string::npos)
        << problemOf(writeTrainerExtension(extension));
}
