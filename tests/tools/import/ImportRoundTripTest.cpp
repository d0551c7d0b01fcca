#include "trainer-pack/Commands.h"
#include "trainer-pack/common/Utf8Path.h"

#include "demogame/DemoGameLayout.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

struct Outcome {
    ExitCode code;
    std::string out;
    std::string err;
};

Outcome run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const ExitCode code = runTrainerPack(args, out, err);
    return {code, out.str(), err.str()};
}

std::string hex32(uint32_t v) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

class ImportRoundTripTest : public ::testing::Test {
protected:
    ImportRoundTripTest() {
        std::random_device random;
        dir = fs::temp_directory_path() / ("trainer-pack-round-trip-" + std::to_string(random()));
        fs::create_directories(dir);
    }
    ~ImportRoundTripTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const char* name) const { return utf8Of(dir / name); }

    fs::path dir;
};

// The README's three commands on examples/demo-table.CT, a table for the demo game.
TEST_F(ImportRoundTripTest, TheSampleTableBecomesATrainerForTheDemoGame) {
    const Outcome imported =
        run({"import", TRAINER_PACK_EXAMPLES_DIR "/demo-table.CT", "-o", path("demo-trainer.json")});
    ASSERT_EQ(imported.code, ExitCode::Ok) << imported.err;
    // Nothing left out; one line says which program the table was taken to be for.
    EXPECT_EQ(imported.err, "trainer-pack: " TRAINER_PACK_EXAMPLES_DIR "/demo-table.CT: info: target program "
                            "\"demogame.exe\" guessed: the table's addresses and scans name it once, more than any "
                            "other program\n");

    std::ofstream(dir / "runtime.exe", std::ios::binary) << "MZ stand-in runtime";
    const Outcome built =
        run({"build", path("demo-trainer.json"), "--runtime", path("runtime.exe"), "-o", path("demo.exe")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    EXPECT_NE(built.out.find("with the trainer extension of 3 address expressions and 7 author's hotkeys as entry 1"),
              std::string::npos)
        << built.out;

    const Outcome inspected = run({"inspect", path("demo.exe"), "--json"});
    ASSERT_EQ(inspected.code, ExitCode::Ok) << inspected.err;
    const Json report = Json::parse(inspected.out);
    EXPECT_EQ(report["info"]["trainerTitle"], "demo-table");
    EXPECT_EQ(report["info"]["targetProgram"], "demogame.exe");
    EXPECT_EQ(report["extension"]["applied"], true);

    using namespace demogame;
    const struct {
        const char* name;
        const char* kind;
        std::string address;     // the archive's
        Json expression;         // its text, or null for a fixed address
        Json hotkey;             // key names, or null
        const char* bytes;
    } expected[] = {
        {"Player", "Inert", hex32(0), nullptr, nullptr, "00 00 00 00"},
        {"Health", "Toggle", hex32(kHealth), nullptr, "LCTRL+F1", "E7 03 00 00"},
        {"Money", "SetValue", hex32(kMoney), nullptr, "LCTRL+F2", "A0 86 01 00"},
        // The table's pointer at kPlayerPointer with offsets 0 and 4.
        {"Lives", "SetValue", hex32(0), "[10000014]", "F3", "09 00 00 00"},
        {"Armor", "Toggle", hex32(0), "[10000014]+4", "LSHIFT+F4", "C8 00 00 00"},
        {"Hero name", "SetValue", hex32(kName), nullptr, nullptr, "48 65 72 6F"},
        {"Equipment", "Inert", hex32(0), nullptr, nullptr, "00 00 00 00"},
        {"Ammo", "Toggle", hex32(kAmmo), nullptr, "F6", "63 00"},
        {"Speed", "SetValue", hex32(kSpeed), nullptr, "LALT+NUM+", "00 00 60 40"},
        {"Code", "Inert", hex32(0), nullptr, nullptr, "00 00 00 00"},
        {"No health drain", "Toggle", hex32(kDrainCode), nullptr, "F8", "90 90 90 90"},
        {"Image header offset", "SetValue", hex32(0), "demogame.exe+3C", nullptr, "80 00 00 00"},
    };
    const Json& entries = report["entries"];
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(entries[i]["name"], e.name);
        EXPECT_EQ(entries[i]["kind"], e.kind);
        EXPECT_EQ(entries[i]["groupRole"], "Solo");
        EXPECT_EQ(entries[i]["row"], i); // headings are rows too
        EXPECT_EQ(entries[i]["address"], e.address);
        EXPECT_EQ(entries[i]["expression"].is_null() ? Json(nullptr) : entries[i]["expression"]["text"], e.expression);
        EXPECT_EQ(entries[i]["hotkey"], e.hotkey);
        EXPECT_EQ(entries[i]["bytes"], e.bytes);
    }
    EXPECT_EQ(entries[3]["expression"]["terms"], Json::parse(R"([
        {"op": "+", "kind": "pointer", "terms": [{"op": "+", "kind": "number", "value": "0x10000014"}]}])"));
    EXPECT_EQ(entries[5]["textEncoding"], "Ansi");

    const Outcome text = run({"inspect", path("demo.exe")});
    EXPECT_NE(text.out.find("entry 9 \"Speed\"\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  author's hotkey: LALT+NUM+\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  address [10000014]+4 (an address expression; the archive holds 0x00000000)\n"),
              std::string::npos)
        << text.out;
}

// examples/demo-cave-table.CT: its scripts become an injection and a Swap for
// the demo game's hero, and its entries read through the slot the cave fills.
TEST_F(ImportRoundTripTest, TheCaveTableBecomesInjectionsAndEntriesOnItsSymbol) {
    const Outcome imported =
        run({"import", TRAINER_PACK_EXAMPLES_DIR "/demo-cave-table.CT", "-o", path("cave.json")});
    ASSERT_EQ(imported.code, ExitCode::Ok) << imported.err;
    std::ofstream(dir / "runtime.exe", std::ios::binary) << "MZ stand-in runtime";
    const Outcome built = run({"build", path("cave.json"), "--runtime", path("runtime.exe"), "-o", path("cave.exe")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    EXPECT_EQ(built.err, "") << "no warning: the patterns leave the patched bytes as ??";

    const Outcome inspected = run({"inspect", path("cave.exe"), "--json"});
    ASSERT_EQ(inspected.code, ExitCode::Ok) << inspected.err;
    const Json report = Json::parse(inspected.out);
    EXPECT_EQ(report["info"]["targetProgram"], "demogame.exe");
    EXPECT_EQ(report["extension"]["applied"], true);
    const Json& entries = report["entries"];
    ASSERT_EQ(entries.size(), 4u);

    const Json& god = entries[0];
    EXPECT_EQ(god["name"], "God mode");
    EXPECT_EQ(god["hotkey"], "F9");
    const Json& injection = god["injection"];
    EXPECT_EQ(injection["bits"], 64);
    ASSERT_EQ(injection["sites"].size(), 1u);
    EXPECT_EQ(injection["sites"][0]["address"], "aob(demogame.exe, B8 48 55 52 54 ?? ?? ?? ?? ?? ?? ?\?)+5");
    EXPECT_EQ(injection["sites"][0]["original"], "83 69 08 02 8B 41 08"); // sub [rcx+8], 2; mov eax, [rcx+8]
    EXPECT_EQ(injection["sites"][0]["patch"], "E9 00 00 00 00 90 90");
    EXPECT_EQ(injection["slots"], Json::parse(R"([{"name": "heroptr", "offset": 22, "size": 8}])"));
    // mov [heroptr], rcx; mov dword ptr [rcx+8], 250; mov eax, [rcx+8]; jmp return; heroptr: dq 0
    EXPECT_EQ(injection["code"], "48 89 0D 0F 00 00 00 C7 41 08 FA 00 00 00 8B 41 08 E9 00 00 00 00 00 00 00 00 00 00 00 00");

    const struct {
        const char* name;
        const char* kind;
        const char* expression;
        const char* hotkey;
    } values[] = {
        {"Gold", "SetValue", "[heroptr]+C", "LCTRL+F10"},
        {"Energy", "Toggle", "[heroptr]+10", "F11"},
        {"No health drain", "Swap", "aob(demogame.exe, B8 44 52 4E 21 ?? ?? ?\? C3)+5", "F12"},
    };
    for (size_t i = 0; i < std::size(values); ++i) {
        const Json& e = entries[i + 1];
        SCOPED_TRACE(values[i].name);
        EXPECT_EQ(e["name"], values[i].name);
        EXPECT_EQ(e["kind"], values[i].kind);
        EXPECT_EQ(e["expression"]["text"], values[i].expression);
        EXPECT_EQ(e["hotkey"], values[i].hotkey);
    }
    EXPECT_EQ(entries[1]["bytes"], "9F 86 01 00"); // 99999
    EXPECT_EQ(entries[2]["freeze"], true);
    EXPECT_EQ(entries[3]["bytes"], "90 90 90");
    EXPECT_EQ(entries[3]["original"], "83 29 01");
}

// Module names that only quotes keep whole: the description quotes them, and
// the package's expressions name each module as the table did.
TEST_F(ImportRoundTripTest, ModuleNamesWithHyphensBangsAndSpacesComeBackWhole) {
    std::ofstream(dir / "names.CT") << R"(<?xml version="1.0" encoding="utf-8"?>
<CheatTable><CheatEntries>
  <CheatEntry><ID>1</ID><Description>"Unreal"</Description><VariableType>4 Bytes</VariableType>
    <Address>Game-Win64-Shipping.exe+4A0B2C8</Address><Offsets><Offset>10</Offset></Offsets></CheatEntry>
  <CheatEntry><ID>2</ID><Description>"Bang"</Description><VariableType>4 Bytes</VariableType>
    <Address>"Pirates!.exe"+10</Address></CheatEntry>
  <CheatEntry><ID>3</ID><Description>"Space"</Description><VariableType>4 Bytes</VariableType>
    <Address>"Tales of Zestiria.exe"+20</Address></CheatEntry>
  <CheatEntry><ID>4</ID><Description>"Plain"</Description><VariableType>4 Bytes</VariableType>
    <Address>"client.dll"+30</Address></CheatEntry>
</CheatEntries></CheatTable>
)";
    const Outcome imported = run({"import", path("names.CT"), "-o", path("names.json")});
    // Nothing left out but the program, which the author writes in: the table names three.
    ASSERT_EQ(imported.code, ExitCode::LeftOut) << imported.err;
    EXPECT_EQ(std::ranges::count(imported.err, '\n'), 1) << imported.err;
    EXPECT_NE(imported.err.find("no target program"), std::string::npos) << imported.err;
    std::ifstream file(dir / "names.json");
    Json description = Json::parse(file, nullptr, true, true); // the file begins with a comment: where it came from
    file.close();
    description["info"]["targetProgram"] = "Game-Win64-Shipping.exe";
    std::ofstream(dir / "names.json") << description.dump(2);
    const char* written[] = {"[\"Game-Win64-Shipping.exe\"+4A0B2C8]+10", "\"Pirates!.exe\"+10",
                             "\"Tales of Zestiria.exe\"+20", "client.dll+30"};
    ASSERT_EQ(description["entries"].size(), std::size(written));
    for (size_t i = 0; i < std::size(written); ++i) {
        EXPECT_EQ(description["entries"][i]["address"], written[i]);
    }

    std::ofstream(dir / "runtime.exe", std::ios::binary) << "MZ stand-in runtime";
    const Outcome built = run({"build", path("names.json"), "--runtime", path("runtime.exe"), "-o", path("names.exe")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    const Outcome inspected = run({"inspect", path("names.exe"), "--json"});
    ASSERT_EQ(inspected.code, ExitCode::Ok) << inspected.err;
    const Json entries = Json::parse(inspected.out)["entries"];
    ASSERT_EQ(entries.size(), std::size(written));
    EXPECT_EQ(entries[0]["expression"]["terms"][0]["terms"][0]["module"], "Game-Win64-Shipping.exe");
    EXPECT_EQ(entries[1]["expression"]["terms"][0]["module"], "Pirates!.exe");
    EXPECT_EQ(entries[2]["expression"]["terms"][0]["module"], "Tales of Zestiria.exe");
    EXPECT_EQ(entries[3]["expression"]["terms"][0]["module"], "client.dll");
}

} // namespace
