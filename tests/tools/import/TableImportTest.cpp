#include "trainer-pack/Commands.h"
#include "trainer-pack/common/Utf8Path.h"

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

TEST_F(TableImportTest, ScriptsBecomeInjectionsAndSwapsAndEntriesFollowTheirSymbols) {
    const Imported imported = import(tablePath("scripts.CT"));
    EXPECT_EQ(imported.code, ExitCode::Ok) << imported.text;
    EXPECT_EQ(imported.description["architecture"], "x64");
    EXPECT_EQ(imported.description["entries"], Json::parse(R"json([
      {"name": "God mode", "kind": "Injection", "hotkey": "F1", "injection": {
        "sites": [{"address": "aob(game.exe, B8 48 55 52 54 ?? ?? ?? ?? ?? ?? ??)+5", "original": "83 69 08 02 8B 41 08",
                   "jumpTo": "newmem", "return": "return"}],
        "code": ["newmem:", "mov [heroptr],rcx", "mov dword ptr [rcx+0x08],250", "mov eax,[rcx+0x08]", "jmp return",
                 "slot heroptr:", "dq 0x0"]}},
      {"name": "Hero", "address": "heroptr", "valueType": "Qword", "kind": "SetValue"},
      {"name": "Gold", "address": "[heroptr]+C", "valueType": "Dword", "kind": "SetValue"},
      {"name": "The tag it patches", "address": "aob(game.exe, B8 48 55 52 54 ?? ?? ?? ?? ?? ?? ??)",
       "valueType": "ByteString", "kind": "SetValue"},
      {"name": "Speed (an older script)", "kind": "Injection", "injection": {
        "sites": [{"address": "game.exe+1A40", "original": "F3 0F 10 83 20 01 00 00", "jumpTo": "newmem",
                   "return": "returnhere"}],
        "code": ["newmem:", "mov [pPlayer],rbx", "originalcode:", "movss xmm0,[rbx+0x00000120]", "exit:",
                 "jmp returnhere", "align 16", "slot pPlayer:", "db 0, 0, 0, 0, 0, 0, 0, 0"]}},
      {"name": "Speed", "address": "[pPlayer]+120", "valueType": "Float", "kind": "Freeze", "hotkey": "F2"},
      {"name": "No drain", "address": "aob(game.exe, B8 44 52 4E 21 ?? ?? ?? C3)+5", "valueType": "ByteString",
       "value": "909090", "kind": "Swap", "original": "83 29 01", "hotkey": "LCTRL+F3"},
      {"name": "Two patches", "address": "game.exe+2000", "valueType": "ByteString", "value": "EB", "kind": "Swap",
       "original": "74", "groupRole": "Head", "groupId": 1},
      {"name": "Two patches (2)", "address": "game.exe+2100", "valueType": "ByteString", "value": "B86400000090",
       "kind": "Swap", "original": "8B 83 40 01 00 00", "groupRole": "Member", "groupId": 1},
      {"name": "Compiled at run time", "kind": "Injection", "injection": {
        "sites": [{"address": "aob(*, 89 46 ?? 48 8B 5C 24 30 C3)", "original": "89 46 18 48 8B", "jumpTo": "cave",
                   "return": "back"}],
        "code": ["cave:", "mov dword ptr [rsi+0x18],(float)100", "mov dword ptr [rsi+0x1C],0x10", "jmp back"]}},
      {"name": "Defines, assert, readmem", "kind": "Injection", "injection": {
        "sites": [{"address": "game.exe+3000", "original": "8B 41 08 89 45 FC", "jumpTo": "newmem", "return": "return"}],
        "code": ["newmem:", "inc dword ptr [hits]", "code:", "db 0x8B, 0x41, 0x08, 0x89, 0x45, 0xFC", "jmp return",
                 "align 16, 204", "dd (float)2.5", "dq (double)-1.5", "align 16", "slot hits:", "db 0, 0, 0, 0"]}},
      {"name": "Hits", "address": "hits", "valueType": "Dword", "kind": "SetValue"},
      {"name": "Counts the hits too", "kind": "Injection", "injection": {
        "sites": [{"address": "game.exe+3100", "original": "48 89 5C 24 08", "jumpTo": "more", "return": "back"}],
        "code": ["more:", "db 0x48, 0x89, 0x5C, 0x24, 0x08", "add dword ptr [hits],0x2", "jmp back"]}}
    ])json"));
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(info: target program "game.exe" guessed: the table's addresses and scans name it 8 times, more than any other program)",
        "info: the scripts' code is assembled for x64, since a script names a 64-bit register",
    }));
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> build = {"build", utf8Of(dir / "out.json"), "-o", utf8Of(dir / "out.pkg")};
    EXPECT_EQ(runTrainerPack(build, out, err), ExitCode::Ok) << err.str();
}

TEST_F(TableImportTest, AScriptOutsideTheSubsetIsLeftOutWithItsConstructAndSoIsWhatHangsOnIt) {
    const Imported imported = import(tablePath("scripts-left-out.CT"));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    EXPECT_EQ(imported.description["entries"], Json::array());
    const std::string calls = "its code names game.exe, a place of the game: a cave names only its own labels, its "
                              "return points and the slots of the table's scripts (line 8)";
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "Lua" (ID 1): left out: it holds Lua code ({$lua}, line 2), which a trainer does not carry)",
        R"(entry "A thread" (ID 2): left out: it uses createthread( ) (line 3), which a trainer does not carry)",
        R"(entry "A library" (ID 3): left out: it uses loadlibrary( ) (line 2), which a trainer does not carry)",
        R"(entry "Bytes it never gives back" (ID 4): left out: the 2 bytes it patches at "game.exe"+4000 (line 2) are not known: its [DISABLE] section writes none back there, and no scan or assert( ) gives them)",
        R"(entry "Calls the game" (ID 5): left out: )" + calls,
        R"(entry "Ammo" (ID 6): left out: it uses the symbol "ammoptr", which entry "Calls the game" (ID 5) registers, and that entry is left out: )" + calls,
        R"(entry "Spare ammo" (ID 7): left out: its address "+4" is relative to entry "Ammo" (ID 6), whose address a trainer cannot carry: it uses the symbol "ammoptr", which entry "Calls the game" (ID 5) registers, and that entry is left out: )" + calls,
        R"(entry "A label in the patch" (ID 8): left out: it places the label middle inside its patch at "game.exe"+6000 (line 9))",
        R"(entry "Not x86" (ID 9): left out: its code does not assemble (line 5: frobnicate eax): unknown instruction "frobnicate")",
        R"(entry "Half a byte" (ID 10): left out: the pattern of the scan on line 2 holds something that is no byte or ?? (a half-byte wildcard, say))",
        R"(info: target program "game.exe" guessed: the table's addresses and scans name it once, more than any other program)",
        "summary: 0 rows written, 10 entries left out",
        "summary: 2 left out: a script of another form",
        "summary: 2 left out: a script with a command a trainer does not carry",
        "summary: 1 left out: a script that does not assemble",
        "summary: 1 left out: a script whose code names a place of the game, or a script that is left out",
        "summary: 1 left out: a script whose original bytes are not known",
        "summary: 1 left out: a script with Lua or code of another language",
        "summary: 1 left out: a symbol of a script that is left out",
        "summary: 1 left out: relative to an entry whose address is not carried",
    }));
}

TEST_F(TableImportTest, ArithmeticSpacesProcessPastSessionsAndPlaceholders) {
    const Imported imported = import(tablePath("symbols.CT"));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    EXPECT_EQ(imported.description["info"]["targetProgram"], "Tales of Zestiria.exe");
    EXPECT_EQ(imported.description["entries"], Json::parse(R"json([
      {"name": "Arithmetic", "address": "[[\"Tales of Zestiria.exe\"+200]+48]", "valueType": "Dword", "kind": "SetValue"},
      {"name": "Unquoted with spaces", "address": "\"Tales of Zestiria.exe\"+10", "valueType": "Dword", "kind": "SetValue"},
      {"name": "The process", "address": "\"Tales of Zestiria.exe\"+1A0", "valueType": "Float", "kind": "SetValue"},
      {"name": "Through its own module", "address": "[GameAssembly.dll+28]+B8", "valueType": "Dword", "kind": "SetValue"}
    ])json"));
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "Past session" (ID 5): left out: it uses the symbol "playerBase", which the table saved as the bare number 1F4A0C20000, an address of a past session)",
        R"(entry "Placeholder" (ID 6): left out: its address is 0, a placeholder, not a place in the game)",
        R"(entry "Under the placeholder" (ID 7): left out: its address "+8" is relative to entry "Placeholder" (ID 6), whose address a trainer cannot carry: its address is 0, a placeholder, not a place in the game)",
        R"(entry "A group of nothing" (ID 8): left out: a group header with nothing a trainer carries under it)",
        R"(entry "Stale too" (ID 9): left out: it uses the symbol "cave", which the table saved as the bare number 7FF6A0120000, an address of a past session)",
        R"(info: target program "Tales of Zestiria.exe" guessed: the table's addresses and scans name it 2 times, more than any other program)",
        "summary: 4 rows written, 5 entries left out",
        "summary: 2 left out: a symbol the table saved as an address of a past session",
        "summary: 1 left out: a group header with nothing carried under it",
        "summary: 1 left out: address 0, a placeholder",
        "summary: 1 left out: relative to an entry whose address is not carried",
    }));
}

TEST_F(TableImportTest, DropdownOptionsFrozenEntriesAndControllerKeys) {
    const Imported imported = import(tablePath("options.CT"));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    EXPECT_EQ(imported.description["entries"], Json::parse(R"json([
      {"name": "Difficulty", "address": "game.exe+100", "valueType": "Dword", "kind": "SetValue"},
      {"name": "Difficulty: Easy", "address": "game.exe+100", "valueType": "Dword", "value": "0", "kind": "SetValue"},
      {"name": "Difficulty: Normal", "address": "game.exe+100", "valueType": "Dword", "value": "1", "kind": "SetValue"},
      {"name": "Difficulty: Hard", "address": "game.exe+100", "valueType": "Dword", "value": "2", "kind": "SetValue"},
      {"name": "Weapon", "address": "game.exe+104", "valueType": "Byte", "kind": "SetValue"},
      {"name": "Weapon: Sword", "address": "game.exe+104", "valueType": "Byte", "value": "HA", "kind": "SetValue"},
      {"name": "Weapon: Bow", "address": "game.exe+104", "valueType": "Byte", "value": "H1F", "kind": "SetValue"},
      {"name": "Difficulty next time", "address": "game.exe+108", "valueType": "Dword", "kind": "SetValue"},
      {"name": "Difficulty next time: Easy", "address": "game.exe+108", "valueType": "Dword", "value": "0", "kind": "SetValue"},
      {"name": "Difficulty next time: Normal", "address": "game.exe+108", "valueType": "Dword", "value": "1", "kind": "SetValue"},
      {"name": "Difficulty next time: Hard", "address": "game.exe+108", "valueType": "Dword", "value": "2", "kind": "SetValue"},
      {"name": "Health", "address": "game.exe+10C", "valueType": "Dword", "kind": "Freeze", "hotkey": "PAD_UP+PAD_A"},
      {"name": "Coins", "address": "game.exe+110", "valueType": "Dword", "value": "9999", "kind": "SetValue",
       "hotkey": "PAD_LB+PAD_UP"}
    ])json"));
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "Difficulty" (ID 1): its dropdown option "x:Broken" is no value a trainer writes: left out)",
        R"(entry "Difficulty next time" (ID 3): its dropdown option "x:Broken" is no value a trainer writes: left out)",
        R"(entry "Coins" (ID 5): hotkey 1 (Increase Value, key codes 107) left out: the action "Increase Value" is not one a trainer has)",
        R"(entry "Coins" (ID 5): hotkey 2 (Decrease Value, key codes 109) left out: the action "Decrease Value" is not one a trainer has)",
        R"(info: target program "game.exe" guessed: the table's addresses and scans name it 5 times, more than any other program)",
    }));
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
