#include "trainer-pack/Commands.h"
#include "trainer-pack/Utf8Path.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

std::string tablePath(const char* name) { return TRAINER_TEST_TABLES_DIR "/" + std::string(name); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct Imported {
    ExitCode code;
    std::string out;
    std::vector<std::string> notes; // standard error, without the "trainer-pack: TABLE: " in front
    Json description;
    std::string text; // the file as written
};

class TableImportTest : public ::testing::Test {
protected:
    TableImportTest() {
        std::random_device random;
        dir = fs::temp_directory_path() / ("trainer-pack-import-" + std::to_string(random()));
        fs::create_directories(dir);
    }
    ~TableImportTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Imported import(const std::string& table) const {
        const std::string output = utf8Of(dir / "out.json");
        std::ostringstream out;
        std::ostringstream err;
        const std::vector<std::string> args = {"import", table, "-o", output};
        Imported result{runTrainerPack(args, out, err), out.str(), {}, {}, {}};
        const std::string lead = "trainer-pack: " + table + ": ";
        for (const std::string& line : linesOf(err.str())) {
            EXPECT_TRUE(line.starts_with(lead)) << line;
            result.notes.push_back(line.substr(std::min(line.size(), lead.size())));
        }
        std::ifstream in(dir / "out.json", std::ios::binary);
        result.text.assign(std::istreambuf_iterator<char>(in), {});
        if (!result.text.empty()) {
            result.description = Json::parse(result.text, nullptr, true, /*ignore_comments=*/true);
        }
        return result;
    }

    fs::path dir;
};

TEST_F(TableImportTest, EveryVariableTypeAndTheLastValueItShowed) {
    const Imported imported = import(tablePath("types.CT"));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    EXPECT_EQ(imported.description["entries"], Json::parse(R"([
        {"name": "Byte", "address": "0x00401000", "valueType": "Byte", "value": "200", "kind": "SetValue"},
        {"name": "2 Bytes", "address": "0x00401002", "valueType": "Word", "value": "-2", "kind": "SetValue"},
        {"name": "4 Bytes hex", "address": "0x00401004", "valueType": "Dword", "value": "H0001F4", "kind": "SetValue"},
        {"name": "8 Bytes", "address": "0x00401008", "valueType": "Qword", "value": "12345678901", "kind": "SetValue"},
        {"name": "8 Bytes hex", "address": "0x00401010", "valueType": "Qword", "value": "-1", "kind": "SetValue"},
        {"name": "Float", "address": "0x00401018", "valueType": "Float", "value": "851.8578491", "kind": "SetValue"},
        {"name": "Double", "address": "0x00401020", "valueType": "Double", "value": "2.5", "kind": "SetValue"},
        {"name": "String", "address": "0x00401028", "valueType": "Text", "textEncoding": "Ansi", "value": "Hero",
         "kind": "SetValue"},
        {"name": "Unicode string", "address": "0x00401030", "valueType": "Text", "textEncoding": "Utf16",
         "value": "Герой", "kind": "SetValue"},
        {"name": "Array of byte", "address": "0x00401040", "valueType": "ByteString", "value": "9090EB05",
         "kind": "SetValue"},
        {"name": "Unreadable", "address": "0x00401048", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Wildcard bytes", "address": "0x00401050", "valueType": "ByteString", "kind": "SetValue"}
    ])"));
    // No address names a program: the author writes it in.
    EXPECT_EQ(imported.notes, std::vector<std::string>{"info: no target program: the table names none, or more than "
                                                       "one equally often; write the game's file name into "
                                                       "\"targetProgram\""});
    EXPECT_EQ(imported.description["info"]["targetProgram"], "");
}

TEST_F(TableImportTest, ModulesPointerChainsSymbolsAndRelativeAddresses) {
    const Imported imported = import(tablePath("addresses.CT"));
    const Json expected = Json::parse(R"([
        ["Quoted module", "Game.exe+257F7C8"],
        ["Plain module", "client.dll+908594"],
        ["Module with a space", "\"my game.exe\"+10"],
        ["Chain", "[[[Game.exe+322D28]+10]+D0]+AC"],
        ["Chain from 64-bit", "[[[[145011760]+50]+C0]+8]+78"],
        ["Negative offset", "[Game.exe+100]-8"],
        ["Brackets of its own", "[[[Game.exe+30]+60]+50]+20"],
        ["Symbol", "[Game.exe+1FD660]+24"],
        ["Symbol subtracted", "FF0-[Game.exe+1FD660]"],
        ["Base", "[Game.exe+200]+10"],
        ["Relative", "[Game.exe+200]+14"],
        ["Relative chain", "[[Game.exe+200]+E]+1"]
    ])");
    const Json& entries = imported.description["entries"];
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]["name"], expected[i][0]);
        EXPECT_EQ(entries[i]["address"], expected[i][1]) << expected[i][0];
    }
    // Two programs are named, Game.exe most often: it is the guess, and a line says so.
    EXPECT_EQ(imported.description["info"]["targetProgram"], "Game.exe");
    EXPECT_EQ(imported.notes, std::vector<std::string>{"info: target program \"Game.exe\" guessed: the table's "
                                                       "addresses and scans name it 9 times, more than any other program"});
    EXPECT_EQ(imported.code, ExitCode::Ok);
}

TEST_F(TableImportTest, HotkeysBecomeKindAndBinding) {
    const Imported imported = import(tablePath("hotkeys.CT"));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    EXPECT_EQ(imported.description["entries"], Json::parse(R"([
        {"name": "Toggle", "address": "0x00401000", "valueType": "Dword", "value": "100", "kind": "Toggle",
         "hotkey": "LCTRL+F1"},
        {"name": "Set value", "address": "0x00401004", "valueType": "Dword", "value": "999", "kind": "SetValue",
         "hotkey": "LCTRL+LALT+NUM+"},
        {"name": "Set hex value", "address": "0x00401008", "valueType": "Word", "value": "H3E8", "kind": "SetValue",
         "hotkey": "RCTRL+-"},
        {"name": "Allow increase", "address": "0x0040100C", "valueType": "Byte", "value": "7", "kind": "Toggle",
         "hotkey": "A"},
        {"name": "Two hotkeys", "address": "0x00401010", "valueType": "Dword", "value": "50", "kind": "SetValue",
         "hotkey": "LCTRL+2"},
        {"name": "Mouse", "address": "0x00401014", "valueType": "Dword", "value": "1", "kind": "SetValue"},
        {"name": "Toggle without a value", "address": "0x00401018", "valueType": "Dword", "kind": "Freeze",
         "hotkey": "PAUSE"},
        {"name": "Bad set value", "address": "0x0040101C", "valueType": "Byte", "kind": "SetValue", "hotkey": "F9"}
    ])"));
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "Two hotkeys" (ID 5): hotkey 1 (Increase Value, key codes 17+49) left out: the action "Increase Value" is not one a trainer has)",
        R"(entry "Two hotkeys" (ID 5): hotkey 3 (Toggle Activation, key codes 17+51) left out: a trainer's row has one hotkey, and it takes the first)",
        R"(entry "Mouse" (ID 6): hotkey 1 (Toggle Activation, key codes 2) left out: key code 2 is a mouse button)",
        R"(entry "Bad set value" (ID 8): the value "300" of its Set Value hotkey is not a Byte that a trainer writes: it sets what the player types)",
        R"(info: no target program: the table names none, or more than one equally often; write the game's file name into "targetProgram")",
    }));
}

TEST_F(TableImportTest, GroupHeadersBecomeHeadingsWithTheirChildrenAfterThem) {
    const Imported imported = import(tablePath("groups.CT"));
    EXPECT_EQ(imported.description["entries"], Json::parse(R"([
        {"name": "Player", "address": 0, "valueType": "Dword", "kind": "Inert"},
        {"name": "Health", "address": "0x00401000", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Inventory", "address": 0, "valueType": "Dword", "kind": "Inert"},
        {"name": "Gold", "address": "0x00401004", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Mana", "address": "0x00401008", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Max mana", "address": "0x0040100C", "valueType": "Dword", "kind": "SetValue"},
        {"name": "World", "address": 0, "valueType": "Dword", "kind": "Inert"},
        {"name": "Time", "address": "0x00402010", "valueType": "Float", "kind": "SetValue"},
        {"name": "Last", "address": "0x00403000", "valueType": "Byte", "kind": "SetValue"}
    ])"));
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "Inventory" (ID 3): its hotkeys are left out: a group header becomes a heading row, which does nothing)",
        R"(entry "Empty group" (ID 5): left out: a group header with nothing a trainer carries under it)",
        "summary: 9 rows written, 1 entry left out",
        "summary: 1 left out: a group header with nothing carried under it",
    }));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    // The program that the table's script attaches to; the other info texts are the author's to fill.
    EXPECT_EQ(imported.description["info"], Json::parse(R"({
        "trainerTitle": "groups", "trainerComment": "", "targetProgram": "Game.exe", "trainerVersion": "",
        "authorDate": "", "authorEmail": "", "authorLocation": "", "authorName": "", "authorSystem": ""})"));
}

TEST_F(TableImportTest, WhatCannotBeCarriedIsLeftOutWithOneLineEach) {
    const Imported imported = import(tablePath("left-out.CT"));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "God mode" (ID 1): left out: it registers hpBase, which it never places)",
        R"(entry "Health through the script" (ID 2): left out: it uses the symbol "hpBase", which entry "God mode" (ID 1) registers, and that entry is left out: it registers hpBase, which it never places)",
        R"(entry "Custom" (ID 3): left out: its custom type "2 Byte Big Endian" is defined by a script)",
        R"(entry "Bits" (ID 4): left out: it is a bit field (Binary), which a trainer cannot write)",
        R"(entry "No base" (ID 5): left out: it is a pointer without a base address)",
        R"(entry "Stack" (ID 6): left out: it uses the symbol "THREADSTACK0", which the table does not define among its symbols (a script registers it, or the scanner does))",
        R"(entry "Decrease" (ID 7): hotkey 1 (Decrease Value, key codes 109) left out: the action "Decrease Value" is not one a trainer has)",
        R"(entry "Unknown type" (ID 8): left out: its variable type "Grouped" is not one a trainer has)",
        R"(info: target program "game.exe" guessed: the table's addresses and scans name it 6 times, more than any other program)",
        "summary: 2 rows written, 7 entries left out",
        "summary: 3 left out: a type a trainer does not have (custom types, bit fields, ...)",
        "summary: 1 left out: a script that registers a name it never places",
        "summary: 1 left out: a symbol of a script that is left out",
        "summary: 1 left out: a symbol the table does not define (the scanner's own, or a script's)",
        "summary: 1 left out: no address",
    }));
    // The rest is still written, and build takes it.
    EXPECT_EQ(imported.description["entries"], Json::parse(R"([
        {"name": "Decrease", "address": "game.exe+18", "valueType": "Dword", "value": "3", "kind": "SetValue"},
        {"name": "Kept", "address": "game.exe+20", "valueType": "Dword", "kind": "SetValue"}
    ])"));
    EXPECT_EQ(imported.description["info"]["targetProgram"], "game.exe");
    EXPECT_NE(imported.out.find("out.json: trainer description, 2 entries from "), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("; 8 things left out or to fill in, one line each on standard error"),
              std::string::npos)
        << imported.out;
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> build = {"build", utf8Of(dir / "out.json"), "-o", utf8Of(dir / "out.pkg")};
    EXPECT_EQ(runTrainerPack(build, out, err), ExitCode::Ok) << err.str();
}

TEST_F(TableImportTest, ManyHotkeysLeftOutAreSaidInAFewLines) {
    std::string hotkeys;
    for (int i = 0; i < 7; ++i) {
        hotkeys.append("<Hotkey><Action>Increase Value</Action><Keys><Key>")
            .append(std::to_string(112 + i))
            .append("</Key></Keys></Hotkey>");
    }
    std::ofstream(dir / "many.CT") << "<CheatTable><CheatEntries><CheatEntry><ID>1</ID><Description>\"Many\"</Description>"
                                      "<VariableType>Byte</VariableType><Address>game.exe+1</Address><Hotkeys>"
                                   << hotkeys << "</Hotkeys></CheatEntry></CheatEntries></CheatTable>";
    const Imported imported = import(utf8Of(dir / "many.CT"));
    ASSERT_EQ(imported.notes.size(), 6u); // and the program it guessed
    EXPECT_EQ(imported.notes[3], R"(entry "Many" (ID 1): hotkey 4 (Increase Value, key codes 115) left out: )"
                                 R"(the action "Increase Value" is not one a trainer has)");
    EXPECT_EQ(imported.notes[4], R"(entry "Many" (ID 1): 3 more hotkeys left out)");
    EXPECT_EQ(imported.description["entries"][0]["kind"], "SetValue");
    EXPECT_FALSE(imported.description["entries"][0].contains("hotkey"));
}

TEST_F(TableImportTest, ADamagedTableIsOneLineAndNoOutput) {
    const fs::path table = dir / "broken.CT";
    std::ofstream(table) << "<CheatTable>\n<CheatEntries>\n";
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"import", utf8Of(table), "-o", utf8Of(dir / "out.json")};
    EXPECT_EQ(runTrainerPack(args, out, err), ExitCode::BadInput);
    EXPECT_EQ(err.str(), "trainer-pack: " + utf8Of(table) + ": not valid XML: line 2: an element that is never closed, or other text that is not XML\n");
    EXPECT_FALSE(fs::exists(dir / "out.json"));

    std::ostringstream missingErr;
    const std::vector<std::string> missing = {"import", utf8Of(dir / "none.CT"), "-o", utf8Of(dir / "out.json")};
    EXPECT_EQ(runTrainerPack(missing, out, missingErr), ExitCode::FileError);
    const std::vector<std::string> codePage = {"import", tablePath("types.CT"), "-o", "x.json", "--codepage", "1252"};
    EXPECT_EQ(runTrainerPack(codePage, out, err), ExitCode::Usage);
    const std::vector<std::string> noOutput = {"import", tablePath("types.CT")};
    EXPECT_EQ(runTrainerPack(noOutput, out, err), ExitCode::Usage);
}

TEST_F(TableImportTest, TheFileSaysWhereItCameFromAndBuildReadsIt) {
    const Imported imported = import(tablePath("groups.CT"));
    EXPECT_TRUE(imported.text.starts_with("// Imported by trainer-pack from the cheat table groups.CT: check the "
                                          "entries, fill in the info texts, then build.\n{\n"))
        << imported.text;
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> build = {"build", utf8Of(dir / "out.json"), "-o", utf8Of(dir / "out.trn")};
    EXPECT_EQ(runTrainerPack(build, out, err), ExitCode::Ok) << err.str();
}

} // namespace
