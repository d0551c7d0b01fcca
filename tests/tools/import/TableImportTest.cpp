#include "trainer-pack/Commands.h"
#include "trainer-pack/common/Utf8Path.h"
#include "trainer-pack/import/TableImport.h"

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

    Imported import(const std::string& table, const std::vector<std::string>& options = {}) const {
        const std::string output = utf8Of(dir / "out.json");
        std::ostringstream out;
        std::ostringstream err;
        std::vector<std::string> args = {"import", table, "-o", output};
        args.insert(args.end(), options.begin(), options.end());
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

    // A table of `entries` (CheatEntry elements), written into the test's folder.
    [[nodiscard]] std::string tableOf(const std::string& entries) const {
        const fs::path path = dir / "table.CT";
        std::ofstream(path, std::ios::binary) << R"(<?xml version="1.0" encoding="utf-8"?><CheatTable><CheatEntries>)"
                                              << entries << "</CheatEntries></CheatTable>";
        return utf8Of(path);
    }

    fs::path dir;
};

// A 32-bit script: no register of its says which architecture the game has.
constexpr std::string_view kPlainScript = R"(<CheatEntry><ID>1</ID><Description>"Hits"</Description>
  <VariableType>Auto Assembler Script</VariableType><AssemblerScript>[ENABLE]
alloc(newmem,$100,"game.exe"+3000)
label(return)
newmem:
  inc dword ptr [ecx+8]
  mov eax,[ecx+8]
  jmp return
"game.exe"+3000:
  jmp newmem
  nop
return:
[DISABLE]
"game.exe"+3000:
  db 8B 41 08 89 45 FC
</AssemblerScript></CheatEntry>)";

TEST_F(TableImportTest, EveryVariableTypeAndTheLastValueItShowed) {
    const Imported imported = import(tablePath("types.CT"));
    EXPECT_EQ(imported.code, ExitCode::Ok);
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
    // Nothing in the table names a program: its file name is the guess, for the author to check.
    EXPECT_EQ(imported.notes, std::vector<std::string>{"info: target program \"types.exe\" guessed from the table's "
                                                       "file name, as nothing in it names one: check it"});
    EXPECT_EQ(imported.description["info"]["targetProgram"], "types.exe");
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
        {"name": "Toggle", "address": "0x00401000", "valueType": "Dword", "kind": "Freeze", "hotkey": "LCTRL+F1"},
        {"name": "Set value", "address": "0x00401004", "valueType": "Dword", "value": "999", "kind": "SetValue",
         "hotkey": "LCTRL+LALT+NUM+"},
        {"name": "Set hex value", "address": "0x00401008", "valueType": "Word", "value": "H3E8", "kind": "SetValue",
         "hotkey": "RCTRL+-"},
        {"name": "Allow increase", "address": "0x0040100C", "valueType": "Byte", "kind": "Freeze", "hotkey": "A"},
        {"name": "Two hotkeys", "address": "0x00401010", "valueType": "Dword", "value": "50", "kind": "SetValue",
         "hotkey": "LCTRL+2"},
        {"name": "Two hotkeys: +10", "address": "0x00401010", "valueType": "Dword", "kind": "Add", "amount": "10",
         "hotkey": "LCTRL+1"},
        {"name": "Mouse", "address": "0x00401014", "valueType": "Dword", "value": "1", "kind": "SetValue"},
        {"name": "Toggle without a value", "address": "0x00401018", "valueType": "Dword", "kind": "Freeze",
         "hotkey": "PAUSE"},
        {"name": "Bad set value", "address": "0x0040101C", "valueType": "Byte", "kind": "SetValue", "hotkey": "F9"}
    ])"));
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "Two hotkeys" (ID 5): hotkey 3 (Toggle Activation, key codes 17+51) left out: a trainer's row has one hotkey, and it takes the first)",
        R"(entry "Mouse" (ID 6): hotkey 1 (Toggle Activation, key codes 2) left out: key code 2 is a mouse button)",
        R"(entry "Bad set value" (ID 8): the value "300" of its Set Value hotkey is not a Byte that a trainer writes: it sets what the player types)",
        R"(info: target program "hotkeys.exe" guessed from the table's file name, as nothing in it names one: check it)",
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
        "summary: 6 of 6 value entries carried, 0 of 0 scripts carried",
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
        R"(entry "No base" (ID 5): left out: it is a pointer without a base address)",
        R"(entry "Stack" (ID 6): left out: it uses the symbol "THREADSTACK0", which the table does not define among its symbols (a script registers it, or the scanner does))",
        R"(entry "Unknown type" (ID 8): left out: its variable type "Grouped" is not one a trainer has)",
        R"(info: target program "game.exe" guessed: the table's addresses and scans name it 6 times, more than any other program)",
        "summary: 4 rows written, 6 entries left out",
        "summary: 3 of 8 value entries carried, 0 of 1 scripts carried",
        "summary: 2 left out: a type a trainer does not have (custom types, ...)",
        "summary: 1 left out: a script that registers a name it never places",
        "summary: 1 left out: a symbol of a script that is left out",
        "summary: 1 left out: a symbol the table does not define (the scanner's own, or a script's)",
        "summary: 1 left out: no address",
    }));
    // The rest is still written, and build takes it: a bit field, and a Decrease hotkey's row of its own.
    EXPECT_EQ(imported.description["entries"], Json::parse(R"([
        {"name": "Bits", "address": "game.exe+14", "valueType": "Byte", "bitStart": 0, "bitLength": 3, "kind": "SetValue"},
        {"name": "Decrease", "address": "game.exe+18", "valueType": "Dword", "value": "3", "kind": "SetValue"},
        {"name": "Decrease: -1", "address": "game.exe+18", "valueType": "Dword", "kind": "Add", "amount": "-1",
         "hotkey": "NUM-"},
        {"name": "Kept", "address": "game.exe+20", "valueType": "Dword", "kind": "SetValue"}
    ])"));
    EXPECT_EQ(imported.description["info"]["targetProgram"], "game.exe");
    EXPECT_NE(imported.out.find("out.json: trainer description, 4 entries from "), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("; 6 things left out or to fill in, one line each on standard error"),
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
      {"name": "Two patches", "kind": "Patches", "patches": [
        {"address": "game.exe+2000", "original": "74", "patch": "EB"},
        {"address": "game.exe+2100", "original": "8B 83 40 01 00 00", "patch": "B8 64 00 00 00 90"}]},
      {"name": "Compiled at run time", "kind": "Injection", "injection": {
        "sites": [{"address": "aob(*, 89 46 ?? 48 8B 5C 24 30 C3)", "original": "89 46 18 48 8B 5C 24 30",
                   "jumpTo": "cave", "return": "back"}],
        "code": ["cave:", "mov dword ptr [rsi+0x18],(float)100", "mov dword ptr [rsi+0x1C],0x10", "mov rbx,[rsp+0x30]",
                 "jmp back"]}},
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

// What real tables' scripts do beyond the common subset, each in a script of its own.
TEST_F(TableImportTest, TheConstructsOfRealTablesAreCarried) {
    const Imported imported = import(tablePath("constructs.CT"));
    EXPECT_EQ(imported.description["entries"], Json::parse(R"json([
      {"name": "Anonymous labels", "kind": "Injection", "injection": {
        "sites": [{"address": "aob(game.exe, ?? ?? ?? ?? ?? ?? 85 C0 74 05 48 8B)", "original": "29 47 08 8B 47 0C",
                   "jumpTo": "newmem", "return": "return"}],
        "code": ["newmem:", "test byte ptr [flags],0x1", "je anon_1", "mov dword ptr [rdi+0x08],100", "anon_1:",
                 "mov eax,[rdi+0x0C]", "jmp return", "slot flags:", "db 0x1"]}},
      {"name": "Flags off", "address": "flags", "valueType": "ByteString", "value": "00", "kind": "Swap", "original": "01"},
      {"name": "Two hooks in one patch", "kind": "Injection", "injection": {
        "sites": [{"address": "game.exe+5000", "original": "48 8B 4B 10 48 85 C9 90", "jumpTo": "newmem",
                   "return": "return"}],
        "code": ["newmem:", "mov ecx,[return-0x8+0x10]", "jmp return-0x3"]}},
      {"name": "Code at the hook", "address": "game.exe+5000", "valueType": "Byte", "kind": "SetValue"},
      {"name": "Through a pointer", "address": "[[game.exe+8000]+10]+C", "valueType": "ByteString", "value": "63",
       "kind": "Swap", "original": "00"},
      {"name": "Ammo code", "address": "aob(game.exe, 4? 8B 86 ?? ?? ?? ?? 89 41)+1", "valueType": "ByteString",
       "kind": "SetValue"},
      {"name": "Clips", "address": "game.exe+9A4", "valueType": "Dword", "kind": "SetValue"},
      {"name": "Copied code", "kind": "Injection", "injection": {
        "sites": [{"address": "aob(game.exe, ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? C3 CC CC CC CC)",
                   "original": "85 C0 74 05 8B 05 10 00 00 00", "jumpTo": "newmem", "return": "return"}],
        "code": ["newmem:", "mov eax,1", "code:", "test eax,eax", "je return-0x1", "mov eax, dword ptr [return+0x10]",
                 "jmp return"]}},
      {"name": "Reassembled", "kind": "Injection", "injection": {
        "sites": [{"address": "game.exe+6000", "original": "E8 F0 0F 00 00", "jumpTo": "newmem", "return": "return"}],
        "code": ["newmem:", "call return+0xFF0", "mov ecx,0x2", "jmp return"]}},
      {"name": "Keeps the base", "kind": "Injection", "injection": {
        "sites": [{"address": "game.exe+7000", "original": "8B 41 08 90 90", "jumpTo": "newmem", "return": "return"}],
        "code": ["newmem:", "cmp dword ptr [rcx+0x10],0x6F726548", "jne anon_1", "mov [base],rcx", "mov r9b,10",
                 "anon_1:", "mov eax,[rcx+0x08]", "jmp return", "slot base:"], "caveSize": 4112}},
      {"name": "Level", "address": "[base]+14", "valueType": "Dword", "value": "3", "kind": "SetValue"},
      {"name": "Kept copy", "address": "aob(game.exe, 72 ?? 8B 45 10 89 46 14)", "valueType": "ByteString",
       "value": "9090", "kind": "Swap"}
    ])json"));
    EXPECT_EQ(imported.notes.front(),
              R"(entry "Left out, but its scan stays" (ID 6): left out: it uses createthread( ) (line 5), which a trainer does not carry)");
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> build = {"build", utf8Of(dir / "out.json"), "-o", utf8Of(dir / "out.pkg")};
    EXPECT_EQ(runTrainerPack(build, out, err), ExitCode::Ok) << err.str();
    EXPECT_EQ(err.str(), "");
}

TEST_F(TableImportTest, BitFieldsPointersAddsAndIndexesOfRealTables) {
    const Imported imported = import(tablePath("values.CT"));
    EXPECT_EQ(imported.description["entries"], Json::parse(R"json([
      {"name": "Door key", "address": "game.exe+2A40", "valueType": "Byte", "bitStart": 3, "bitLength": 1,
       "kind": "Freeze", "hotkey": "F1"},
      {"name": "Lives (bits 4-13)", "address": "game.exe+2A41", "valueType": "Word", "bitStart": 4, "bitLength": 10,
       "kind": "SetValue"},
      {"name": "Marker", "address": "game.exe+2A50", "valueType": "Pointer", "value": "7FF6A0001000", "kind": "SetValue"},
      {"name": "Energy", "address": "game.exe+2A58", "valueType": "Float", "value": "7.5", "kind": "SetValue"},
      {"name": "Energy: +0.5", "address": "game.exe+2A58", "valueType": "Float", "kind": "Add", "amount": "0.5",
       "hotkey": "NUM+"},
      {"name": "Energy: -2.5", "address": "game.exe+2A58", "valueType": "Float", "kind": "Add", "amount": "-2.5",
       "hotkey": "NUM-"},
      {"name": "Gems", "address": "game.exe+2A5C", "valueType": "Word", "kind": "SetValue"},
      {"name": "Gems: -16", "address": "game.exe+2A5C", "valueType": "Word", "kind": "Add", "amount": "-16", "hotkey": "NUM-"},
      {"name": "Held item", "address": "game.exe+3018+DC*[game.exe+2FF8]", "valueType": "Dword", "kind": "SetValue"}
    ])json"));
    // 2000 does not fit ten bits: the field's row starts without a value.
    EXPECT_EQ(std::vector<std::string>(imported.notes.begin(), imported.notes.begin() + 2), (std::vector<std::string>{
        R"(entry "Bad bits" (ID 3): left out: it is a bit field (Binary) whose <BitStart> "60" and <BitLength> "8" are no bits of 64)",
        R"(entry "Gems" (ID 6): its Increase Value hotkey is left out: "0" is no amount a trainer adds to a Word)",
    }));
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> build = {"build", utf8Of(dir / "out.json"), "-o", utf8Of(dir / "out.pkg")};
    EXPECT_EQ(runTrainerPack(build, out, err), ExitCode::Ok) << err.str();
    EXPECT_NE(out.str().find("2 bit fields, 3 adds, 1 pointer"), std::string::npos) << out.str();
}

TEST_F(TableImportTest, AScriptOutsideTheSubsetIsLeftOutWithItsConstructAndSoIsWhatHangsOnIt) {
    const Imported imported = import(tablePath("scripts-left-out.CT"));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    EXPECT_EQ(imported.description["entries"], Json::array());
    const std::string calls = "its code names kernel32.Sleep, a place of the game: a cave names only its own labels, its "
                              "return points and the slots of the table's scripts (line 8)";
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "Lua" (ID 1): left out: it holds Lua code ({$lua}, line 2), which a trainer does not carry)",
        R"(entry "A thread" (ID 2): left out: it uses createthread( ) (line 3), which a trainer does not carry)",
        R"(entry "A library" (ID 3): left out: it uses loadlibrary( ) (line 2), which a trainer does not carry)",
        R"(entry "Bytes it never gives back" (ID 4): left out: the 2 bytes it patches at "game.exe"+4000 (line 2) are not known: its [DISABLE] section writes none back there, and no scan or assert( ) gives them)",
        R"(entry "Calls the game" (ID 5): left out: )" + calls,
        R"(entry "Ammo" (ID 6): left out: it uses the symbol "ammoptr", which entry "Calls the game" (ID 5) registers, and that entry is left out: )" + calls,
        R"(entry "Spare ammo" (ID 7): left out: its address "+4" is relative to entry "Ammo" (ID 6), whose address a trainer cannot carry: it uses the symbol "ammoptr", which entry "Calls the game" (ID 5) registers, and that entry is left out: )" + calls,
        R"(entry "Not x86" (ID 9): left out: its code does not assemble (line 5: frobnicate eax): unknown instruction "frobnicate")",
        R"(info: target program "game.exe" guessed: the table's texts name it 8 times, more than any other program)",
        "summary: 0 rows written, 8 entries left out",
        "summary: 0 of 2 value entries carried, 0 of 6 scripts carried",
        "summary: 2 left out: a script with a command a trainer does not carry",
        "summary: 1 left out: a script that does not assemble",
        "summary: 1 left out: a script whose code names a place of the game, or a script that is left out",
        "summary: 1 left out: a script whose original bytes are not known",
        "summary: 1 left out: a script with Lua or code of another language",
        "summary: 1 left out: a symbol of a script that is left out",
        "summary: 1 left out: relative to an entry whose address is not carried",
    }));
}

// Memory alone goes in with the entries on it when a carried script's code
// uses it; memory that only entries name would show the trainer's own bytes.
TEST_F(TableImportTest, AScriptOfMemoryAloneIsCarriedWhenTheCodeOfAnotherUsesIt) {
    const Imported imported = import(tablePath("memory.CT"));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    EXPECT_EQ(imported.description["entries"], Json::parse(R"json([
      {"name": "Options", "kind": "Injection", "injection": {"code": ["slot multiplier:", "dd 3"], "caveSize": 24}},
      {"name": "Multiplier", "address": "multiplier", "valueType": "Dword", "kind": "SetValue"},
      {"name": "Damage times the multiplier", "kind": "Injection", "injection": {
        "sites": [{"address": "aob(game.exe, B8 48 49 54 21 ?? ?? ?? ?? ?? ??)+5", "original": "8B 41 08 29 47 0C",
                   "jumpTo": "newmem", "return": "return"}],
        "code": ["newmem:", "mov eax,[rcx+0x08]", "imul eax,[multiplier]", "jmp return"]}}
    ])json"));
    const std::string why = "it only allocates memory, and no script carried has code that uses it (what fills or "
                            "reads it is not carried)";
    EXPECT_EQ(std::vector<std::string>(imported.notes.begin(), imported.notes.begin() + 2), (std::vector<std::string>{
        R"(entry "Row lookup" (ID 4): left out: )" + why,
        R"(entry "Row's weight" (ID 5): left out: it uses the symbol "rowHelper", which entry "Row lookup" (ID 4) registers, and that entry is left out: )" + why,
    }));
    EXPECT_NE(std::ranges::find(imported.notes, "summary: 1 left out: a script that only allocates memory, which no code carried uses"),
              imported.notes.end());
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> build = {"build", utf8Of(dir / "out.json"), "-o", utf8Of(dir / "out.pkg")};
    EXPECT_EQ(runTrainerPack(build, out, err), ExitCode::Ok) << err.str();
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
        "summary: 4 of 8 value entries carried, 0 of 0 scripts carried",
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
       "hotkey": "PAD_LB+PAD_UP"},
      {"name": "Coins: +10", "address": "game.exe+110", "valueType": "Dword", "kind": "Add", "amount": "10", "hotkey": "NUM+"},
      {"name": "Coins: -10", "address": "game.exe+110", "valueType": "Dword", "kind": "Add", "amount": "-10", "hotkey": "NUM-"}
    ])json"));
    EXPECT_EQ(imported.notes, (std::vector<std::string>{
        R"(entry "Difficulty" (ID 1): its dropdown option "x:Broken" is no value a trainer writes: left out)",
        R"(entry "Difficulty next time" (ID 3): its dropdown option "x:Broken" is no value a trainer writes: left out)",
        R"(info: target program "game.exe" guessed: the table's addresses and scans name it 5 times, more than any other program)",
    }));
}

TEST_F(TableImportTest, ManyHotkeysLeftOutAreSaidInAFewLines) {
    std::string hotkeys;
    for (int i = 0; i < 7; ++i) {
        hotkeys.append("<Hotkey><Action>Activate</Action><Keys><Key>")
            .append(std::to_string(112 + i))
            .append("</Key></Keys></Hotkey>");
    }
    std::ofstream(dir / "many.CT") << "<CheatTable><CheatEntries><CheatEntry><ID>1</ID><Description>\"Many\"</Description>"
                                      "<VariableType>Byte</VariableType><Address>game.exe+1</Address><Hotkeys>"
                                   << hotkeys << "</Hotkeys></CheatEntry></CheatEntries></CheatTable>";
    const Imported imported = import(utf8Of(dir / "many.CT"));
    ASSERT_EQ(imported.notes.size(), 6u); // and the program it guessed
    EXPECT_EQ(imported.notes[3], R"(entry "Many" (ID 1): hotkey 4 (Activate, key codes 115) left out: )"
                                 R"(the action "Activate" is not one a trainer has)");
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

// Import never writes what build refuses: the row goes, says why, and so does
// what hangs on it. A script at $process without a program has no row, so the
// slot that its cave would give is no symbol of the trainer.
TEST(TableImportBuildTest, ARowThatBuildRefusesIsLeftOutWithBuildsReason) {
    const auto table = readCheatTable(R"(<CheatTable><CheatEntries>
      <CheatEntry><ID>1</ID><Description>"Keeps the hero"</Description><VariableType>Auto Assembler Script</VariableType>
        <AssemblerScript>[ENABLE]
alloc(newmem,$100)
label(return)
label(hero)
registersymbol(hero)
newmem:
  mov [hero],ecx
  jmp return
hero:
  dd 0
$process+1000:
  jmp newmem
return:
[DISABLE]
$process+1000:
  db 8B 41 08 90 90
</AssemblerScript></CheatEntry>
      <CheatEntry><ID>2</ID><Description>"Gold"</Description><VariableType>4 Bytes</VariableType>
        <Address>hero</Address><Offsets><Offset>C</Offset></Offsets></CheatEntry>
      <CheatEntry><ID>3</ID><Description>"Fixed"</Description><VariableType>4 Bytes</VariableType>
        <Address>00401000</Address></CheatEntry>
    </CheatEntries></CheatTable>)");
    ASSERT_TRUE(std::holds_alternative<CheatTable>(table));
    const TableImport imported = importCheatTable(std::get<CheatTable>(table), "");
    EXPECT_EQ(imported.description["entries"], Json::parse(R"([
        {"name": "Fixed", "address": "0x00401000", "valueType": "Dword", "kind": "SetValue"}])"));
    EXPECT_EQ(imported.entries, 1u);
    ASSERT_GE(imported.notes.size(), 2u);
    EXPECT_EQ(imported.notes[0], R"(entry "Keeps the hero" (ID 1): left out: its patches name $process, the game's own )"
                                 "module, and the table names no target program");
    EXPECT_EQ(imported.notes[1], R"(entry "Gold" (ID 2): left out: build refuses its row: field "address": column 2: )"
                                 R"(unknown name "hero"; a module name ends in its extension (hero.dll) or is written )"
                                 "in double quotes");
    EXPECT_NE(std::ranges::find(imported.summary, "summary: 1 left out: a row that build refuses"), imported.summary.end());
}

// A table whose places name no program: its scripts, its texts or its file
// name tell which, in that order, and $process is that program.
TEST(TableImportBuildTest, ATableThatNamesNoProgramInItsPlacesTellsItElsewhere) {
    const std::string patch = R"(<CheatEntry><ID>9</ID><Description>"Patch"</Description>
        <VariableType>Auto Assembler Script</VariableType><AssemblerScript>[ENABLE]
$process+10:
  db 90
[DISABLE]
$process+10:
  db 75
</AssemblerScript></CheatEntry>)";
    const struct {
        std::string entries;
        std::string title;
        std::string program;
        std::string info;
    } cases[] = {
        {R"(<CheatEntry><ID>1</ID><Description>"Attach"</Description><VariableType>Auto Assembler Script</VariableType>
            <AssemblerScript>{$lua}
OpenProcess("Game-Win64-Shipping.exe")</AssemblerScript></CheatEntry>)",
         "table", "Game-Win64-Shipping.exe",
         R"(info: target program "Game-Win64-Shipping.exe" guessed: entry "Attach" (ID 1) attaches to it)"},
        {R"x(<CheatEntry><ID>1</ID><Description>"Health (hero.exe 1.2)"</Description><VariableType>Auto Assembler Script</VariableType>
            <AssemblerScript>{ Game   : hero.exe
  Version: 1.2 }
[ENABLE]
[DISABLE]</AssemblerScript></CheatEntry>)x",
         "table", "hero.exe", R"(info: target program "hero.exe" guessed: the table's texts name it 2 times, more than any other program)"},
        {"", "Hero", "Hero.exe",
         R"(info: target program "Hero.exe" guessed from the table's file name, as nothing in it names one: check it)"},
        {"", "", "", R"(info: no target program: the table names none, or more than one equally often; write the game's file name into "targetProgram")"},
        // A file name the archive's code page cannot hold is no guess.
        {"", "鬼谷八荒", "", R"(info: no target program: the table names none, or more than one equally often; write the game's file name into "targetProgram")"},
    };
    for (const auto& c : cases) {
        const auto table = readCheatTable("<CheatTable><CheatEntries>" + c.entries + patch + "</CheatEntries></CheatTable>");
        ASSERT_TRUE(std::holds_alternative<CheatTable>(table)) << c.entries;
        const TableImport imported = importCheatTable(std::get<CheatTable>(table), c.title);
        EXPECT_EQ(imported.description["info"]["targetProgram"], c.program) << c.info;
        const auto& lines = c.program.empty() ? imported.notes : imported.infos;
        EXPECT_NE(std::ranges::find(lines, c.info), lines.end()) << c.info;
        EXPECT_EQ(imported.description["entries"].size(), c.program.empty() ? 0u : 1u) << c.info;
    }
}

// A stray 64-bit register in one script of a 32-bit game's table (fild [rsp]
// where esp is meant) does not make the others' push eax 64-bit code.
TEST(TableImportBuildTest, MostScriptsTellTheArchitecture) {
    const auto script = [](int id, const std::string& code) {
        return "<CheatEntry><ID>" + std::to_string(id) + "</ID><Description>\"S" + std::to_string(id) +
               "\"</Description><VariableType>Auto Assembler Script</VariableType><AssemblerScript>[ENABLE]\n"
               "alloc(m" + std::to_string(id) + ",$40)\nlabel(r" + std::to_string(id) + ")\nm" + std::to_string(id) +
               ":\n" + code + "\n jmp r" + std::to_string(id) + "\ngame.exe+" + std::to_string(id) + "000:\n jmp m" +
               std::to_string(id) + "\nr" + std::to_string(id) + ":\n[DISABLE]\ngame.exe+" + std::to_string(id) +
               "000:\n db 8B 41 08 90 90\n</AssemblerScript></CheatEntry>";
    };
    const auto table = readCheatTable("<CheatTable><CheatEntries>" + script(1, " push eax\n pop eax") +
                                      script(2, " pushfd\n popfd") + script(3, " fild dword ptr [rsp]") +
                                      "</CheatEntries></CheatTable>");
    ASSERT_TRUE(std::holds_alternative<CheatTable>(table));
    const TableImport imported = importCheatTable(std::get<CheatTable>(table), "");
    EXPECT_EQ(imported.description["architecture"], "x86");
    EXPECT_NE(std::ranges::find(imported.infos, "info: the scripts' code is assembled for x86, since 2 scripts push or "
                                                "pop 32-bit registers and only 1 name a 64-bit one; for a 64-bit game "
                                                "import again with --architecture x64 (or write \"x64\" into "
                                                "\"architecture\")"),
              imported.infos.end());
    EXPECT_EQ(imported.description["entries"].size(), 2u) << "rsp is no 32-bit register";
}

// A table's text that is no UTF-8 (a name saved in a code page) is checked as the file is written: with
// the replacement character, and no exception from the JSON writer.
TEST(TableImportBuildTest, ATextThatIsNoUtf8IsCheckedAsWritten) {
    const auto table = readCheatTable("<CheatTable><CheatEntries><CheatEntry><ID>1</ID><Description>\"\xC7\xE4\xEE\xF0\""
                                      "</Description><VariableType>4 Bytes</VariableType><Address>00401000</Address>"
                                      "</CheatEntry></CheatEntries></CheatTable>");
    ASSERT_TRUE(std::holds_alternative<CheatTable>(table));
    const TableImport imported = importCheatTable(std::get<CheatTable>(table), "");
    EXPECT_EQ(imported.entries, 1u);
    EXPECT_NE(descriptionFileText(imported, "t.CT").find("\"name\": \"\xEF\xBF\xBD"), std::string::npos);
}

} // namespace

// Where the architecture comes from: the author (--architecture), a 64-bit
// register, an address above 4 GiB; and only when nothing tells, a guess that
// an info line says is one and how to set it.
TEST_F(TableImportTest, TheScriptsArchitectureIsSaidAndAGuessSaysSo) {
    const std::string guess =
        R"(info: the scripts' code is assembled for x86, a guess: no script names a 64-bit register and nothing else in )"
        R"(the table tells; for a 64-bit game import again with --architecture x64 (or write "x64" into "architecture"))";
    const std::string high = R"(<CheatEntry><ID>2</ID><Description>"Far"</Description><VariableType>4 Bytes</VariableType>
        <Address>7FF6A0001000</Address></CheatEntry>)";
    struct Case {
        const char* what;
        std::string entries;
        std::vector<std::string> options;
        const char* architecture;
        std::string info; // the architecture's info line; empty: none
    };
    const Case cases[] = {
        {"nothing tells", std::string(kPlainScript), {}, "x86", guess},
        {"an address above 4 GiB", std::string(kPlainScript) + high, {}, "x64",
         "info: the scripts' code is assembled for x64, since the table names an address above 4 GiB"},
        {"the author says x64", std::string(kPlainScript), {"--architecture", "x64"}, "x64", ""},
        {"the author says x86 over an address above 4 GiB", std::string(kPlainScript) + high, {"--architecture=x86"}, "x86", ""},
    };
    for (const Case& c : cases) {
        const Imported imported = import(tableOf(c.entries), c.options);
        EXPECT_EQ(imported.code, ExitCode::Ok) << c.what << ": " << imported.text;
        EXPECT_EQ(imported.description["architecture"], c.architecture) << c.what;
        std::vector<std::string> infos;
        for (const std::string& line : imported.notes) {
            if (line.find("architecture") != std::string::npos || line.find("assembled for") != std::string::npos) {
                infos.push_back(line);
            }
        }
        EXPECT_EQ(infos, c.info.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.info}) << c.what;
    }
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"import", tableOf(std::string(kPlainScript)), "-o", utf8Of(dir / "x.json"),
                                           "--architecture", "arm64"};
    EXPECT_EQ(runTrainerPack(args, out, err), ExitCode::Usage);
    EXPECT_NE(err.str().find("--architecture takes x86 (a 32-bit game) or x64 (a 64-bit game), not \"arm64\""),
              std::string::npos)
        << err.str();
}

// A script whose patch ends inside an instruction of the game would send it
// back into the middle of that instruction: left out, saying why.
TEST_F(TableImportTest, AScriptWhosePatchEndsInsideAnInstructionIsLeftOut) {
    const std::string cut = R"(<CheatEntry><ID>1</ID><Description>"Cut short"</Description>
  <VariableType>Auto Assembler Script</VariableType><AssemblerScript>[ENABLE]
alloc(newmem,$100,"game.exe"+3000)
label(return)
newmem:
  inc dword ptr [rcx+8]
  jmp return
"game.exe"+3000:
  jmp newmem
return:
[DISABLE]
"game.exe"+3000:
  db 89 46 18 48 8B
</AssemblerScript></CheatEntry>)";
    const Imported imported = import(tableOf(cut));
    EXPECT_EQ(imported.code, ExitCode::LeftOut);
    ASSERT_FALSE(imported.notes.empty());
    EXPECT_EQ(imported.notes[0].rfind(R"(entry "Cut short" (ID 1): left out: its code does not assemble)", 0), 0u)
        << imported.notes[0];
    EXPECT_NE(imported.notes[0].find("they end inside an instruction: the one at byte 3 goes on past their end"),
              std::string::npos)
        << imported.notes[0];
}
