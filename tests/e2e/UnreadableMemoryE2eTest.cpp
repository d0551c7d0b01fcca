// Game memory that goes away and comes back while entries in it are active:
// the rows turn red and stay active, no box opens, and once the memory is
// back the rows turn green and the values are written again.
#include "demogame/DemoGameLayout.h"
#include "e2e/TrainerSession.h"

namespace e2e {
namespace {

constexpr uint32_t kLooseValue = 321;
constexpr uint32_t kSteadyValue = 654;
enum : int { kRowLoose, kRowSteady };

class UnreadableMemoryTest : public TrainerSession {
protected:
    void SetUp() override {
        TrainerSession::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const std::string json = R"({"info": {"trainerTitle": ")" + std::string(kTitle) +
                                 R"(", "targetProgram": "e2egame.exe"}, "entries": [
            {"name": "Уходящее", "address": )" + std::to_string(demogame::kLooseRegion) +
                                 R"(, "valueType": "Dword", "value": ")" + std::to_string(kLooseValue) +
                                 R"(", "kind": "Toggle", "active": true},
            {"name": "Постоянное", "address": )" + std::to_string(demogame::kScratch) +
                                 R"(, "valueType": "Dword", "value": ")" + std::to_string(kSteadyValue) +
                                 R"(", "kind": "Toggle", "active": true}]})";
        ASSERT_NO_FATAL_FAILURE(pack(json));
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_NO_FATAL_FAILURE(startTrainer());
        ASSERT_NO_FATAL_FAILURE(passInfoBox());
        ASSERT_TRUE(waitTitle(foundTitlePrefix()).starts_with(foundTitlePrefix()));
        ASSERT_EQ(waitGameDword(demogame::kLooseRegion, [](uint32_t v) { return v == kLooseValue; }), kLooseValue);
        ASSERT_EQ(waitGameDword(demogame::kScratch, [](uint32_t v) { return v == kSteadyValue; }), kSteadyValue);
    }

    static bool shows(const std::vector<ListRow>& rows, int looseImage) {
        return rows.size() == 2 && rows[kRowLoose].image == looseImage && rows[kRowSteady].image == kGreenTick &&
               rows[kRowLoose].state == kActive && rows[kRowSteady].state == kActive;
    }
};

TEST_F(UnreadableMemoryTest, RegionGoneTurnsTheRowRedWithoutABoxAndBackGreenWithTheValueWritten) {
    ASSERT_TRUE(shows(waitRows([](const auto& r) { return shows(r, kGreenTick); }), kGreenTick));

    ASSERT_NO_FATAL_FAILURE(pressGameKey(demogame::kKeyDropLoose));
    EXPECT_TRUE(shows(waitRows([](const auto& r) { return shows(r, kRedCross); }), kRedCross));
    // Some enforcement and sensing passes fail meanwhile: each is silent.
    EXPECT_FALSE(pollFor(1500ms, [&] { return findBox(trainer_.id()); }).has_value());
    EXPECT_TRUE(shows(rows(), kRedCross));

    ASSERT_NO_FATAL_FAILURE(pressGameKey(demogame::kKeyTakeLoose));
    EXPECT_TRUE(shows(waitRows([](const auto& r) { return shows(r, kGreenTick); }), kGreenTick));
    EXPECT_EQ(waitGameDword(demogame::kLooseRegion, [](uint32_t v) { return v == kLooseValue; }), kLooseValue);
    EXPECT_FALSE(findBox(trainer_.id()).has_value());
}

TEST_F(UnreadableMemoryTest, NoAccessPageIsStillWrittenAndKeepsItsProtection) {
    // The trainer lifts a page's protection around each access and puts it back.
    void* page = reinterpret_cast<void*>(uintptr_t{demogame::kLooseRegion});
    const auto protection = [&] {
        MEMORY_BASIC_INFORMATION info{};
        return VirtualQueryEx(game_.handle(), page, &info, sizeof info) != 0 ? info.Protect : 0;
    };
    // A change made while the trainer has the page unprotected for an access is
    // undone when it puts back what it found: set it until it holds.
    const bool locked = pollFor(kPatience, [&] {
        DWORD previous = 0;
        if (!VirtualProtectEx(game_.handle(), page, 0x1000, PAGE_NOACCESS, &previous) ||
            !pollFor(1s, [&] { return protection() == PAGE_NOACCESS; })) {
            return false;
        }
        Sleep(500); // some accesses later
        return pollFor(1s, [&] { return protection() == PAGE_NOACCESS; });
    });
    ASSERT_TRUE(locked);
    const uint32_t zero = 0;
    // Wine writes another process's memory whatever its protection.
    ASSERT_TRUE(WriteProcessMemory(game_.handle(), page, &zero, sizeof zero, nullptr));
    EXPECT_EQ(waitGameDword(demogame::kLooseRegion, [](uint32_t v) { return v == kLooseValue; }), kLooseValue);
    // Read between two accesses: during one the page is PAGE_EXECUTE_READWRITE for a moment.
    EXPECT_TRUE(pollFor(kPatience, [&] { return protection() == PAGE_NOACCESS; }));
    EXPECT_TRUE(shows(rows(), kGreenTick));
    EXPECT_FALSE(findBox(trainer_.id()).has_value());
}

} // namespace
} // namespace e2e
