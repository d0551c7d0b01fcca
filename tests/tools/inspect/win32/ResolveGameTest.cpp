// inspect --resolve against the running demo game: the Windows build opens
// the process and resolves each expression entry as the runtime would.
#include "process/win32/DemoGameProcess.h"
#include "trainer-pack/Commands.h"
#include "trainer-pack/common/Utf8Path.h"

#include "demogame/DemoGameLayout.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTrainer = R"({
    "info": {"trainerTitle": "Resolve", "targetProgram": "demogame.exe"},
    "entries": [
        {"name": "Fixed", "address": "0x10000008", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Sum", "address": "10000000+4", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Header", "address": "DemoGame.exe+3C", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Pattern", "address": "aob(demogame.exe, 4D 5A ?? 00)+2", "valueType": "Word", "kind": "SetValue"},
        {"name": "Missing", "address": "missing.dll+10", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Null", "address": "[10001000]+8", "valueType": "Dword", "kind": "SetValue"}
    ]})";

struct Outcome {
    ExitCode code;
    std::string out;
    std::string err;
};

Outcome run(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const ExitCode code = runTrainerPack(args, out, err);
    return {code, out.str(), err.str()};
}

class ResolveGameTest : public ::testing::Test {
protected:
    ResolveGameTest() {
        std::random_device random;
        dir = fs::temp_directory_path() / ("trainer-pack-resolve-" + std::to_string(random()));
        fs::create_directories(dir);
    }
    ~ResolveGameTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // An address as wide as the game's pointers, as --resolve prints it.
    static std::string address(uint64_t v) {
        char buffer[19];
        std::snprintf(buffer, sizeof buffer, "0x%0*llX", static_cast<int>(2 * sizeof(void*)),
                      static_cast<unsigned long long>(v));
        return buffer;
    }

    fs::path dir;
};

} // namespace

TEST_F(ResolveGameTest, EachExpressionResolvesInTheRunningGameOrSaysWhyNot) {
    DemoGameProcess game;
    std::string error;
    ASSERT_TRUE(game.start(error)) << error;
    {
        std::ofstream description(dir / "resolve.json", std::ios::binary);
        description << kTrainer;
    }
    const std::string package = utf8Of(dir / "resolve.pkg");
    const Outcome built = run({"build", utf8Of(dir / "resolve.json"), "-o", package});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;

    const Outcome json = run({"inspect", package, "--resolve", std::to_string(game.id()), "--json"});
    ASSERT_EQ(json.code, ExitCode::Ok) << json.err;
    const auto resolve = nlohmann::json::parse(json.out)["resolve"];
    EXPECT_EQ(resolve["process"], game.id());
    EXPECT_EQ(resolve["pointerBytes"], sizeof(void*)); // the demo game is built like the tests
    ASSERT_EQ(resolve["modules"].size(), 2u);
    EXPECT_EQ(resolve["modules"][0]["name"], "demogame.exe");
    EXPECT_EQ(resolve["modules"][1], nlohmann::json::parse(R"({"name": "missing.dll", "base": null})"));
    const std::string baseText = resolve["modules"][0]["base"].get<std::string>();
    const uint64_t base = std::stoull(baseText, nullptr, 16);
    ASSERT_NE(base, 0u);
    EXPECT_EQ(game.dwordAt(base) & 0xFFFF, 0x5A4Du); // the image starts with "MZ"
    EXPECT_EQ(resolve["patterns"][0]["match"], baseText);

    const auto& entries = resolve["entries"];
    ASSERT_EQ(entries.size(), 5u); // every entry but the fixed one
    const auto entry = [&](size_t i) { return entries[i]; };
    EXPECT_EQ(entry(0)["key"], 2);
    EXPECT_EQ(entry(0)["address"], address(demogame::kHealth));
    EXPECT_EQ(entry(1)["address"], address(base + 0x3C));
    EXPECT_EQ(entry(2)["address"], address(base + 2));
    EXPECT_EQ(entry(3)["address"], nullptr);
    EXPECT_EQ(entry(3)["why"], "module \"missing.dll\" is not loaded");
    // The game never touches its scratch bytes: they hold 0.
    EXPECT_EQ(entry(4)["failure"], "nullPointer");
    EXPECT_EQ(entry(4)["level"], 1);
    EXPECT_EQ(entry(4)["pointerAt"], address(demogame::kScratch));

    const Outcome text = run({"inspect", package, "--resolve", std::to_string(game.id())});
    ASSERT_EQ(text.code, ExitCode::Ok) << text.err;
    EXPECT_NE(text.out.find("  module demogame.exe at " + baseText + "\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  entry 3 \"Header\": DemoGame.exe+3C = " + address(base + 0x3C) + "\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  entry 6 \"Null\": [10001000]+8: not resolved: the pointer at " +
                            address(demogame::kScratch) + " (level 1) is null\n"),
              std::string::npos)
        << text.out;
}
