// Hotkeys reach trainer-run from the display whichever window has the focus,
// from a game controller, and as the player kept them.
#include "e2e/linux/RunE2e.h"

#include "demogame/DemoGameLayout.h"
#include "model/KeptBindingsDocument.h"
#include "model/KeptBindingsFileName.h"

#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace e2e {
namespace {

using namespace demogame;

constexpr const char* kGodMode = "Бессмертие";
constexpr uint32_t kMoneyKey = 3;  // the demo trainer's third entry
constexpr uint16_t kF8 = 0x42;     // a scan code

class HotkeysTest : public RunE2eTest {
protected:
    void startBoth(const std::map<std::string, std::string>& hotkeys, const std::vector<std::string>& environment) {
        std::string error;
        game = WineGame::start(folder, gameName, {"--frozen"}, error);
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(game->ready(kPatience));
        const auto trainer = packDemoTrainer(folder, gameName, error, hotkeys);
        ASSERT_FALSE(trainer.empty()) << error;
        run = RunningTrainer::start(folder, trainer, {}, environment, error);
        ASSERT_TRUE(run) << error;
        ASSERT_EQ(run->attachedWithin(kPatience), static_cast<uint32_t>(game->id())) << run->terminal();
        // Every place looked up: a hotkey then acts as it would a moment later.
        ASSERT_EQ(run->rowOnceItHolds(kDemoGodMode, [](const nlohmann::json& r) { return r["reachable"] == true; })["reachable"],
                  true);
    }
    static void keys(const std::string& chord) {
        ASSERT_EQ(std::system(("xdotool key --delay 30 " + chord).c_str()), 0) << "xdotool " << chord;
    }

    std::optional<WineGame> game;
    std::optional<RunningTrainer> run;
};

TEST_F(HotkeysTest, AnAuthorsChordTypedOnTheDisplayFiresItsRow) {
    startBoth({}, {});
    keys("ctrl+F5"); // the hero's gold row: its value, 99999
    EXPECT_TRUE(pollFor(2s, [&] { return game->heroU32(kHeroGoldOffset) == 99999U; })) << run->terminal();
    keys("ctrl+F6"); // god mode
    EXPECT_EQ(run->rowOnceItHolds(kDemoGodMode, [](const nlohmann::json& r) { return r["active"] == true; })["active"], true);
    std::this_thread::sleep_for(1200ms); // a row fires at most once a second, as on Windows
    keys("ctrl+F6");
    EXPECT_EQ(run->rowOnceItHolds(kDemoGodMode, [](const nlohmann::json& r) { return r["active"] == false; })["active"], false);
}

TEST_F(HotkeysTest, TheBindingsThePlayerKeptAreTheRowsBindings) {
    const std::filesystem::path config = folder / "config";
    KeptBindingsDocument kept;
    kept.targetProgram = gameName;
    kept.trainerTitle = "Демо-игра +18";
    kept.entries[kMoneyKey] = KeptBinding{"Деньги", HotkeyBinding{1, {kF8}}};
    std::filesystem::create_directories(config / "trainer-bindings");
    std::ofstream(config / "trainer-bindings" / keptBindingsFileName(kept.targetProgram, kept.trainerTitle))
        << writeKeptBindings(kept);
    startBoth({}, {"XDG_CONFIG_HOME=" + config.string()});
    EXPECT_EQ(run->rows()["rows"][kDemoMoney]["hotkey"], "F8 ");
    keys("F8"); // a SetValue row's hotkey writes its value when the value box is empty
    EXPECT_TRUE(pollFor(2s, [&] { return game->u32(kMoney) == 100000U; })) << run->terminal();
}

TEST_F(HotkeysTest, AChordOnAGameControllerFiresItsRow) {
    const std::filesystem::path fifo = folder / "pad";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    startBoth({{kGodMode, "PAD_LB+PAD_A"}},
              {"LD_PRELOAD=" + runPaths().padShim.string(), "TRAINER_RUN_TEST_PAD=" + fifo.string(),
               "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(run->rows()["rows"][kDemoGodMode]["hotkey"], "PAD_LB PAD_A ");
    std::ofstream pad(fifo);
    std::this_thread::sleep_for(2500ms); // the controllers are looked for every 2 s
    pad << "down leftshoulder\n" << std::flush;
    std::this_thread::sleep_for(100ms);
    pad << "down a\n" << std::flush;
    std::this_thread::sleep_for(200ms);
    pad << "up a leftshoulder\n" << std::flush;
    EXPECT_EQ(run->rowOnceItHolds(kDemoGodMode, [](const nlohmann::json& r) { return r["active"] == true; }, 3s)["active"],
              true)
        << run->terminal();
}

} // namespace
} // namespace e2e
