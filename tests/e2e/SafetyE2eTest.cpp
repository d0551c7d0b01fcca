// What the trainer never does to the demo game under wine64: take another
// program's hook at a site for its own, crash it while a second thread runs
// the code being rewritten, or claim a patch it cannot take out is gone.
#include "demogame/DemoGameLayout.h"
#include "e2e/HeroSession.h"
#include "e2e/RemoteWindows.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using namespace demogame;

constexpr int kStatusLineId = 1007;
constexpr int kRowGodMode = 0;

// The god-mode cave of CavesE2eTest, alone.
std::string godModeDescription() {
    const std::string game(kGameName);
    nlohmann::json entries = nlohmann::json::array();
    entries.push_back(godModeEntry());
    const nlohmann::json description = {
        {"architecture", "x64"},
        {"info", {{"trainerTitle", std::string(kTitle)}, {"targetProgram", game}}},
        {"entries", std::move(entries)}};
    return description.dump(2);
}

std::vector<uint8_t> le32(uint64_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

class SafetyTest : public HeroSession {
protected:
    [[nodiscard]] uint64_t site() const { return gameQword(kHurtCodeAddress) + kHurtSiteOffset; }
    [[nodiscard]] std::vector<uint8_t> siteBytes() const { return gameBytes(site(), kHurtSiteSize); }
    [[nodiscard]] static std::vector<uint8_t> original() { return {std::begin(kHurtSite), std::end(kHurtSite)}; }
    [[nodiscard]] std::string statusLine() const { return windowText(control(kStatusLineId)); }
    void switchGodMode(std::string_view state) {
        ASSERT_NO_FATAL_FAILURE(clickRow(kRowGodMode));
        ASSERT_EQ(waitState(kRowGodMode, state), state) << "status line: " << statusLine();
    }

    // Another program's hook, as a tool would leave it: the site jumps to its
    // own code, which does what the site did and jumps back.
    void hookTheSiteAsAnotherProgram() {
        const uint64_t at = site();
        void* code = nullptr;
        for (uint64_t tryAt = (at & ~uint64_t{0xFFFF}) - 0x100000; code == nullptr && tryAt > at - 0x40000000;
             tryAt -= 0x10000) {
            code = VirtualAllocEx(game_.handle(), reinterpret_cast<void*>(static_cast<uintptr_t>(tryAt)), 0x1000,
                                  MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
        }
        ASSERT_NE(code, nullptr) << "no memory near the site";
        const auto hook = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(code));
        std::vector<uint8_t> theirs = original();
        theirs.push_back(0xE9);
        const std::vector<uint8_t> back = le32(at + kHurtSiteSize - (hook + theirs.size() + 4));
        theirs.insert(theirs.end(), back.begin(), back.end());
        std::vector<uint8_t> jump{0xE9};
        const std::vector<uint8_t> to = le32(hook - (at + 5));
        jump.insert(jump.end(), to.begin(), to.end());
        jump.push_back(0x90);
        jump.push_back(0x90);
        SIZE_T moved = 0;
        ASSERT_TRUE(WriteProcessMemory(game_.handle(), code, theirs.data(), theirs.size(), &moved));
        DWORD previous = 0;
        ASSERT_TRUE(VirtualProtectEx(game_.handle(), reinterpret_cast<void*>(static_cast<uintptr_t>(at)), jump.size(),
                                     PAGE_EXECUTE_READWRITE, &previous));
        ASSERT_TRUE(WriteProcessMemory(game_.handle(), reinterpret_cast<void*>(static_cast<uintptr_t>(at)), jump.data(),
                                       jump.size(), &moved));
        FlushInstructionCache(game_.handle(), reinterpret_cast<void*>(static_cast<uintptr_t>(at)), jump.size());
        hooked_ = jump;
    }

    std::vector<uint8_t> hooked_;
};

} // namespace

TEST_F(SafetyTest, AnotherProgramsHookAtTheSiteStaysUntouchedAndTheRowSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(openTrainerFor(godModeDescription(), 1));
    ASSERT_TRUE(waitImages({kRowGodMode}, kGreenTick)) << "the site is found";
    ASSERT_NO_FATAL_FAILURE(hookTheSiteAsAnotherProgram());
    ASSERT_NO_FATAL_FAILURE(pressGameKey(kKeyFight));
    EXPECT_TRUE(waitImages({kRowGodMode}, kRedCross)) << "the sensing pass sees the place taken";

    ASSERT_NO_FATAL_FAILURE(clickRow(kRowGodMode));
    std::string said;
    (void)pollFor(kPatience, [&] {
        said = statusLine();
        return !said.empty();
    });
    EXPECT_EQ(said, "место вставки 1 уже изменено другой программой");
    EXPECT_EQ(rows()[kRowGodMode].state, "");
    EXPECT_EQ(rows()[kRowGodMode].image, kRedCross);
    EXPECT_EQ(siteBytes(), hooked_) << "their jump is untouched";
    const uint32_t calls = gameDword(kHurtCalls);
    EXPECT_GT(waitGameDword(kHurtCalls, [&](uint32_t v) { return v > calls + 3; }), calls + 3)
        << "the game runs on through their hook";
    EXPECT_TRUE(game_.running());
}

// A second thread runs the hurt code in a tight loop while god mode goes in
// and out 200 times: every write waits until no thread stands inside the
// site's bytes, so the game never runs half of the old bytes and half of the new.
TEST_F(SafetyTest, GodModeSurvives200SwitchesWhileASecondThreadRunsTheHookedCode) {
    ASSERT_NO_FATAL_FAILURE(openTrainerFor(godModeDescription(), 1, L"--fight --hammer"));
    ASSERT_TRUE(waitImages({kRowGodMode}, kGreenTick));
    // A thread that crashed stops counting (under Wine its process then waits for a debugger).
    const auto bothThreadsRun = [&] {
        const uint32_t hammered = gameDword(kHammerCalls);
        const uint32_t hurt = gameDword(kHurtCalls);
        return game_.running() && waitGameDword(kHammerCalls, [&](uint32_t v) { return v > hammered; }, 2s) > hammered &&
               waitGameDword(kHurtCalls, [&](uint32_t v) { return v > hurt; }, 2s) > hurt;
    };
    const uint32_t hammeredBefore = gameDword(kHammerCalls);
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_NO_FATAL_FAILURE(switchGodMode(kActive)) << "cycle " << cycle;
        ASSERT_EQ(siteBytes()[0], 0xE9) << "cycle " << cycle;
        ASSERT_NO_FATAL_FAILURE(switchGodMode("")) << "cycle " << cycle;
        ASSERT_EQ(siteBytes(), original()) << "cycle " << cycle;
        if (cycle % 20 == 19) {
            ASSERT_TRUE(bothThreadsRun()) << "cycle " << cycle;
        }
    }
    EXPECT_GT(gameDword(kHammerCalls), hammeredBefore + 1000000) << "the second thread ran the code all along";
    EXPECT_EQ(statusLine(), "") << "no switch was refused";
}

// A trainer before this one left god mode in: this one finds its own jump
// leading to its own code, takes it as on, and puts the game's bytes back.
TEST_F(SafetyTest, GodModeLeftInByATrainerBeforeIsTakenAsOnAndPutBack) {
    ASSERT_NO_FATAL_FAILURE(openTrainerFor(godModeDescription(), 1, L"--fight"));
    ASSERT_TRUE(waitImages({kRowGodMode}, kGreenTick));
    ASSERT_NO_FATAL_FAILURE(switchGodMode(kActive));
    const std::vector<uint8_t> left = siteBytes();
    ASSERT_EQ(left[0], 0xE9);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    ASSERT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
    list_.reset();
    ASSERT_EQ(siteBytes(), left) << "the injection stays in the game";

    ASSERT_NO_FATAL_FAILURE(startTrainer());
    ASSERT_NO_FATAL_FAILURE(passInfoBox());
    EXPECT_TRUE(waitImages({kRowGodMode}, kGreenTick)) << "its own jump is no stranger's";
    ASSERT_NO_FATAL_FAILURE(switchGodMode(kActive));
    EXPECT_EQ(siteBytes(), left) << "taken as on: nothing written";
    ASSERT_NO_FATAL_FAILURE(switchGodMode(""));
    EXPECT_EQ(siteBytes(), original());
    EXPECT_EQ(statusLine(), "");
    EXPECT_TRUE(game_.running());
}

// A trainer before this one left the drain's Swap in; this one finds the
// patch but not the game's bytes: off says so, and the patch is not called gone.
TEST_F(SafetyTest, ASwapLeftInByATrainerBeforeIsNotClaimedToBeOff) {
    const std::vector<uint8_t> patch(kDrainCodeSize, kNop);
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowNoDrain));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    ASSERT_EQ(waitState(kRowNoDrain, kActive), kActive);
    ASSERT_EQ(gameBytes(kDrainCode, kDrainCodeSize), patch);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    ASSERT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
    list_.reset();
    ASSERT_EQ(gameBytes(kDrainCode, kDrainCodeSize), patch) << "the patch stays in the game";

    ASSERT_NO_FATAL_FAILURE(startTrainer());
    ASSERT_NO_FATAL_FAILURE(passInfoBox());
    ASSERT_NO_FATAL_FAILURE(waitAttached());
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowNoDrain));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    ASSERT_EQ(waitState(kRowNoDrain, kActive), kActive) << "its patch is in";

    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    bool red = false;
    std::string said;
    (void)pollFor(kPatience, [&] {
        red = red || rows()[kRowNoDrain].image == kRedCross;
        said = statusLine();
        return !said.empty();
    });
    EXPECT_EQ(said, "не выключено: байты игры не известны");
    red = red || rows()[kRowNoDrain].image == kRedCross;
    EXPECT_TRUE(red) << "the row showed the red cross";
    EXPECT_EQ(rows()[kRowNoDrain].state, kActive) << "not claimed to be off";
    EXPECT_EQ(gameBytes(kDrainCode, kDrainCodeSize), patch);
    EXPECT_TRUE(game_.running());
}

} // namespace e2e
