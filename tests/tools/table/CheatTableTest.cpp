#include "trainer-pack/table/CheatTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string problemOf(const std::string& xml) {
    const auto read = readCheatTable(xml);
    return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "read";
}

TEST(CheatTableTest, EntriesInTableOrderWithTheirParents) {
    const auto read = readCheatTable(R"(<?xml version="1.0" encoding="utf-8"?>
<CheatTable>
  <CheatEntries>
    <CheatEntry>
      <ID>1</ID><Description>"Group"</Description><GroupHeader>1</GroupHeader>
      <CheatEntries>
        <CheatEntry>
          <ID>2</ID><Description>"Health &amp; armor"</Description>
          <LastState Value=" 100 " RealAddress="00401000"/>
          <ShowAsHex>1</ShowAsHex>
          <VariableType>4 Bytes</VariableType>
          <Address> "game.exe"+10 </Address>
          <Offsets><Offset>8</Offset><Offset>10</Offset></Offsets>
          <Hotkeys>
            <Hotkey><Action>Set Value</Action><Keys><Key>17</Key><Key>112</Key></Keys><Value>999</Value><ID>0</ID></Hotkey>
            <Hotkey><Action>Toggle Activation</Action><Keys/></Hotkey>
          </Hotkeys>
          <CheatEntries>
            <CheatEntry><ID>3</ID><Description>"Inner"</Description><VariableType>String</VariableType>
              <Unicode>1</Unicode><Address>+4</Address></CheatEntry>
          </CheatEntries>
        </CheatEntry>
      </CheatEntries>
    </CheatEntry>
    <CheatEntry><ID>4</ID><Description>No quotes</Description><VariableType>Custom</VariableType>
      <CustomType>BE</CustomType></CheatEntry>
  </CheatEntries>
  <UserdefinedSymbols>
    <SymbolEntry><Name>Player</Name><Address>game.exe+20</Address></SymbolEntry>
    <SymbolEntry><Name></Name><Address>game.exe+30</Address></SymbolEntry>
  </UserdefinedSymbols>
  <LuaScript>openProcess("game.exe")</LuaScript>
</CheatTable>)");
    ASSERT_TRUE(std::holds_alternative<CheatTable>(read)) << std::get<std::string>(read);
    const CheatTable& table = std::get<CheatTable>(read);
    ASSERT_EQ(table.entries.size(), 4u);

    const TableEntry& group = table.entries[0];
    EXPECT_EQ(group.id, "1");
    EXPECT_EQ(group.description, "Group");
    EXPECT_TRUE(group.groupHeader);
    EXPECT_EQ(group.depth, 0u);
    EXPECT_EQ(group.parent, std::nullopt);
    EXPECT_EQ(group.variableType, std::nullopt);

    const TableEntry& health = table.entries[1];
    EXPECT_EQ(health.description, "Health & armor");
    EXPECT_EQ(health.depth, 1u);
    EXPECT_EQ(health.parent, 0u);
    EXPECT_FALSE(health.groupHeader);
    EXPECT_EQ(health.variableType, "4 Bytes");
    EXPECT_EQ(health.address, "\"game.exe\"+10");
    EXPECT_EQ(health.offsets, (std::vector<std::string>{"8", "10"}));
    EXPECT_TRUE(health.showAsHex);
    EXPECT_EQ(health.lastValue, "100");
    ASSERT_EQ(health.hotkeys.size(), 2u);
    EXPECT_EQ(health.hotkeys[0].action, "Set Value");
    EXPECT_EQ(health.hotkeys[0].keys, (std::vector<std::string>{"17", "112"}));
    EXPECT_EQ(health.hotkeys[0].value, "999");
    EXPECT_EQ(health.hotkeys[1].action, "Toggle Activation");
    EXPECT_TRUE(health.hotkeys[1].keys.empty());
    EXPECT_EQ(health.hotkeys[1].value, std::nullopt);

    const TableEntry& inner = table.entries[2];
    EXPECT_EQ(inner.depth, 2u);
    EXPECT_EQ(inner.parent, 1u);
    EXPECT_TRUE(inner.unicode);
    EXPECT_EQ(inner.address, "+4");

    const TableEntry& custom = table.entries[3];
    EXPECT_EQ(custom.depth, 0u);
    EXPECT_EQ(custom.parent, std::nullopt);
    EXPECT_EQ(custom.description, "No quotes");
    EXPECT_EQ(custom.customType, "BE");
    EXPECT_EQ(custom.address, std::nullopt);

    EXPECT_EQ(table.symbols, (std::map<std::string, std::string>{{"player", "game.exe+20"}}));
    EXPECT_EQ(table.luaScript, "openProcess(\"game.exe\")");
}

TEST(CheatTableTest, ADamagedTableSaysWhatIsWrong) {
    const struct {
        std::string xml;
        std::string problem;
    } cases[] = {
        {"", "not valid XML: the file holds no element"},
        {"just text", "not valid XML: line 1: malformed text"},
        {"<CheatTable>\n<CheatEntries>\n</CheatTable>",
         "not valid XML: line 2: the element that starts here ends with another's end tag"},
        {"<CheatTable>\n<CheatEntry a=>\n", "not valid XML: line 2: a malformed attribute"},
        {"<CheatTable><!-- no end", "not valid XML: line 1: a malformed comment"},
        {"<Other/>", "not a cheat table: the root element is <Other>, not <CheatTable>"},
        {std::string("<CheatTable>\0</CheatTable>", 26), "not valid XML: line 1: "},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(problemOf(c.xml).starts_with(c.problem)) << c.xml << ": " << problemOf(c.xml);
    }
}

TEST(CheatTableTest, EntityDeclarationsAreNeverExpanded) {
    // Nine levels of ten: expanded, the name would be a thousand million "lol"s.
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE CheatTable [\n<!ENTITY lol \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        xml += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) {
            xml += "&lol" + (level == 1 ? std::string() : std::to_string(level - 1)) + ";";
        }
        xml += "\">\n";
    }
    xml += "<!ENTITY file SYSTEM \"file:///etc/passwd\">\n]>\n";
    xml += "<CheatTable><CheatEntries><CheatEntry><Description>\"&lol9;&file;\"</Description>"
           "<VariableType>4 Bytes</VariableType><Address>&lol9;</Address></CheatEntry></CheatEntries></CheatTable>";
    const auto read = readCheatTable(xml);
    ASSERT_TRUE(std::holds_alternative<CheatTable>(read)) << std::get<std::string>(read);
    const auto& entries = std::get<CheatTable>(read).entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].description, "&lol9;&file;");
    EXPECT_EQ(entries[0].address, "&lol9;");
}

TEST(CheatTableTest, NestingAndCountsHaveLimits) {
    std::string deep = "<CheatTable><CheatEntries>";
    for (int i = 0; i < 60; ++i) {
        deep += "<CheatEntry><CheatEntries>";
    }
    EXPECT_TRUE(problemOf(deep).starts_with("not valid XML: line 1: elements nested deeper than 100 levels"))
        << problemOf(deep);

    std::string many = "<CheatTable><CheatEntries>";
    for (size_t i = 0; i <= kMaxTableEntries; ++i) {
        many += "<CheatEntry/>";
    }
    many += "</CheatEntries></CheatTable>";
    EXPECT_EQ(problemOf(many), "more than 65536 entries");

    std::string huge(kMaxTableBytes + 1, ' ');
    EXPECT_EQ(problemOf(huge), "larger than 32 MB");
}

TEST(CheatTableTest, NestedEntriesAreReadWithoutRecursionUpToTheXmlLimit) {
    // 45 levels of entries are 90 levels of elements: within the XML reader's limit.
    std::string xml = "<CheatTable><CheatEntries>";
    for (int i = 0; i < 45; ++i) {
        xml += "<CheatEntry><Description>\"" + std::to_string(i) + "\"</Description><CheatEntries>";
    }
    for (int i = 0; i < 45; ++i) {
        xml += "</CheatEntries></CheatEntry>";
    }
    xml += "</CheatEntries></CheatTable>";
    const auto read = readCheatTable(xml);
    ASSERT_TRUE(std::holds_alternative<CheatTable>(read)) << std::get<std::string>(read);
    const auto& entries = std::get<CheatTable>(read).entries;
    ASSERT_EQ(entries.size(), 45u);
    EXPECT_EQ(entries[44].depth, 44u);
    EXPECT_EQ(entries[44].parent, 43u);
    EXPECT_EQ(entries[44].description, "44");
}

} // namespace
