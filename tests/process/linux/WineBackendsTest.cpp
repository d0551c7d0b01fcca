// The Linux backends against the demo game under wine64, from outside Wine:
// found by the /proc walk (a short name, one longer than 15 bytes, one that a
// launcher started), its known places read and resolved as the runtime
// resolves them, written through the protection of its code, a cave mapped
// near its code, its threads held, its end seen.
#include "demogame/DemoGameLayout.h"
#include "model/AddressExpression.h"
#include "model/Trainer.h"
#include "process/AddressPlaces.h"
#include "process/CaveAllocation.h"
#include "process/PlaceResolver.h"
#include "process/TargetSession.h"
#include "process/TrainerTarget.h"
#include "process/linux/LinuxProcessSearch.h"
#include "process/linux/LinuxTargetProcess.h"
#include "process/linux/MapsRegions.h"
#include "process/linux/PeHeader.h"
#include "process/linux/ProcFile.h"
#include "process/linux/ProcNames.h"
#include "process/linux/ProcStatus.h"
#include "process/linux/ProcessLooks.h"
#include "process/linux/WineGame.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace dg = demogame;

// Names of this test run's own: other programs may run demo games of their own meanwhile.
std::string ownName(const std::string& stem) { return stem + std::to_string(::getpid()) + ".exe"; }

std::shared_ptr<const AddressPlaces> placesOf(const std::vector<std::string>& texts) {
    std::vector<AddressExpression> expressions;
    for (const std::string& text : texts) {
        auto parsed = parseAddressExpression(text);
        expressions.push_back(std::get<AddressExpression>(std::move(parsed)));
    }
    return std::make_shared<const AddressPlaces>(std::move(expressions));
}

template <typename Value>
Value valueAt(TargetProcess& game, uint64_t address) {
    Value value{};
    size_t moved = 0;
    EXPECT_TRUE(game.read(address, std::as_writable_bytes(std::span(&value, 1)), moved)) << std::hex << address;
    return value;
}

class WineBackendsTest : public ::testing::Test {
protected:
    // Walks until the game of `name` is found and its layout is in place; null after 30 s.
    std::shared_ptr<LinuxTargetProcess> find(const std::string& name) {
        trainer.info.targetProgram = name;
        LinuxProcessSearches searches(trainer, nullptr);
        const auto search = searches.start();
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            search->walk();
            if (const std::optional<MissedTarget> missed = search->takeMissed()) {
                ADD_FAILURE() << "the system refuses to open the game: " << missed->refusal.text;
                return nullptr;
            }
            if (auto found = std::dynamic_pointer_cast<LinuxTargetProcess>(search->takeTarget())) {
                for (; std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(100ms)) {
                    uint32_t ready = 0;
                    size_t moved = 0;
                    if (found->read(dg::kReady, std::as_writable_bytes(std::span(&ready, 1)), moved) &&
                        ready == dg::kReadyMagic) {
                        return found;
                    }
                }
            }
            std::this_thread::sleep_for(200ms);
        }
        ADD_FAILURE() << name << " was not found within 30 s";
        return nullptr;
    }

    ~WineBackendsTest() override { trainer.clearTarget(); }

    Trainer trainer;
};

TEST_F(WineBackendsTest, TheGameIsFoundAndEveryPlaceResolvesAsTheRuntimeResolvesIt) {
    WineGame game(ownName("dg"), {"--frozen"});
    trainer.places = placesOf({"[[" + game.name() + "+1000]+10]+8", "demobank.dll+1000",
                               "aob(" + game.name() + ", " + dg::kDrainPattern + ")+5"});
    game.start();
    const auto target = find(game.name());
    ASSERT_NE(target, nullptr);
    const auto session = trainer.target();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->identity().processId, static_cast<uint32_t>(game.started()));
    EXPECT_EQ(session->identity().path, game.path().string());
    EXPECT_EQ(session->identity().name, game.name());
    EXPECT_EQ(target->pointerBytes(), 8u);

    // Modules: where the game says it and its module are, as large as their headers say.
    const auto modules = target->modules();
    ASSERT_TRUE(modules);
    const auto module = [&](const std::string& name) {
        return std::ranges::find(*modules, name, &TargetModule::name);
    };
    const auto exe = module(game.name());
    const auto bank = module("demobank.dll");
    ASSERT_NE(exe, modules->end());
    ASSERT_NE(bank, modules->end());
    ASSERT_NE(module("ntdll.dll"), modules->end()) << "Wine's own DLLs are modules too";
    EXPECT_EQ(exe->base, valueAt<uint64_t>(*target, dg::kGameBase));
    EXPECT_EQ(bank->base, valueAt<uint64_t>(*target, dg::kBankBase));
    std::ifstream file(game.path(), std::ios::binary);
    const std::string head((std::istreambuf_iterator<char>(file)), {});
    const auto header = parsePeHeader(std::as_bytes(std::span(head.data(), std::min<size_t>(head.size(), 4096))));
    ASSERT_TRUE(header);
    EXPECT_EQ(exe->size, header->sizeOfImage);
    EXPECT_EQ(exe->pointerBytes, 8u);

    // The places, resolved by the runtime's own resolver over these backends.
    ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
    PlaceResolver& resolver = *session->resolver();
    const PlaceResult health = resolver.resolve(1, *target);
    const PlaceResult balance = resolver.resolve(2, *target);
    const PlaceResult drain = resolver.resolve(3, *target);
    ASSERT_TRUE(health.ok() && balance.ok() && drain.ok());
    EXPECT_EQ(health.address, valueAt<uint64_t>(*target, dg::kHeroAddress) + dg::kHeroHealthOffset);
    EXPECT_EQ(valueAt<uint32_t>(*target, health.address), dg::kHeroHealthStart);
    EXPECT_EQ(valueAt<uint32_t>(*target, balance.address), dg::kBankBalanceStart);
    EXPECT_EQ(drain.address, valueAt<uint64_t>(*target, dg::kDrainCodeAddress) + dg::kDrainSubOffset);

    // The fixed places of the 32-bit era.
    EXPECT_EQ(valueAt<uint32_t>(*target, dg::kHealth), dg::kHealthStart);
    EXPECT_EQ(valueAt<uint32_t>(*target, valueAt<uint32_t>(*target, dg::kPlayerPointer)), dg::kLivesStart);
}

TEST_F(WineBackendsTest, CodeAndReadOnlyPagesAreWrittenAndRestoredByteForByteAndKeepTheirProtection) {
    WineGame game(ownName("dg"), {"--frozen"});
    game.start();
    const auto target = find(game.name());
    ASSERT_NE(target, nullptr);

    size_t moved = 0;
    const uint32_t changed = 0x12345678;
    ASSERT_TRUE(target->write(dg::kReadOnlyPage, std::as_bytes(std::span(&changed, 1)), moved));
    EXPECT_EQ(valueAt<uint32_t>(*target, dg::kReadOnlyPage), changed);
    const auto readOnly = mappingAt(game.started(), dg::kReadOnlyPage);
    ASSERT_TRUE(readOnly);
    EXPECT_TRUE(readOnly->readable && !readOnly->writable);

    // The drain code's sub, patched with its threads held and put back.
    const uint64_t sub = valueAt<uint64_t>(*target, dg::kDrainCodeAddress) + dg::kDrainSubOffset;
    std::array<std::byte, dg::kDrainSubSize> original{};
    ASSERT_TRUE(target->read(sub, original, moved));
    EXPECT_EQ(std::memcmp(original.data(), dg::kDrainSub, dg::kDrainSubSize), 0);
    const std::array<std::byte, dg::kDrainSubSize> nops{std::byte{0x90}, std::byte{0x90}, std::byte{0x90}};
    std::vector<uint64_t> pointers;
    ASSERT_TRUE(target->hold(pointers));
    EXPECT_TRUE(target->write(sub, nops, moved));
    target->release();
    std::array<std::byte, dg::kDrainSubSize> now{};
    ASSERT_TRUE(target->read(sub, now, moved));
    EXPECT_EQ(now, nops);
    ASSERT_TRUE(target->hold(pointers));
    EXPECT_TRUE(target->write(sub, original, moved));
    target->release();
    ASSERT_TRUE(target->read(sub, now, moved));
    EXPECT_EQ(now, original);
    const auto code = mappingAt(game.started(), sub);
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->readable && code->executable && !code->writable);

    MemoryRegion region;
    ASSERT_TRUE(target->query(sub, region));
    EXPECT_EQ(region.type, MemoryRegion::kImage);
    EXPECT_EQ(region.allocationBase, valueAt<uint64_t>(*target, dg::kGameBase));
    EXPECT_EQ(region.protection, 0x20u); // PAGE_EXECUTE_READ
    ASSERT_TRUE(target->query(dg::kEdgeEnd, region));
    EXPECT_EQ(region.state, MemoryRegion::kFree);
    std::array<std::byte, 4> across{};
    EXPECT_FALSE(target->read(dg::kEdgeEnd - 2, across, moved)) << "nothing is mapped from 0x70000000";
    EXPECT_EQ(moved, 2u);
}

TEST_F(WineBackendsTest, ACaveIsMappedNearItsCodeByTheGameItselfAndTheGameRunsOn) {
    WineGame game(ownName("dg"), {});
    game.start();
    const auto target = find(game.name());
    ASSERT_NE(target, nullptr);

    const uint64_t site = valueAt<uint64_t>(*target, dg::kHurtCodeAddress) + dg::kHurtSiteOffset;
    const auto cave = allocateCave(*target, std::span(&site, 1), 0x200, 64);
    ASSERT_TRUE(std::holds_alternative<AllocatedCave>(cave)) << std::get<std::string>(cave);
    const AllocatedCave& got = std::get<AllocatedCave>(cave);
    const uint64_t distance = got.address > site ? got.address + got.size - site : site - got.address;
    EXPECT_LT(distance, uint64_t{0x7FFFFFFF}) << "within reach of a rel32 jump from the site";
    const auto mapped = mappingAt(game.started(), got.address);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->start, got.address);
    EXPECT_TRUE(mapped->readable && mapped->writable && mapped->executable);
    size_t moved = 0;
    const std::array<std::byte, 2> code{std::byte{0xC3}, std::byte{0xCC}};
    EXPECT_TRUE(target->write(got.address, code, moved));
    EXPECT_EQ(valueAt<uint16_t>(*target, got.address), 0xCCC3);

    EXPECT_EQ(tracers(game.started()), std::vector<int64_t>(threadIds(game.started()).size(), 0));
    const uint32_t before = valueAt<uint32_t>(*target, dg::kHealth);
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(valueAt<uint32_t>(*target, dg::kHealth), before) << "the game runs on: its health drains";
}

TEST_F(WineBackendsTest, HeldThreadsStandStillUntilLetGo) {
    WineGame game(ownName("dg"), {});
    game.start();
    const auto target = find(game.name());
    ASSERT_NE(target, nullptr);

    std::vector<uint64_t> pointers;
    ASSERT_TRUE(target->hold(pointers));
    EXPECT_EQ(pointers.size(), threadIds(game.started()).size());
    const uint32_t held = valueAt<uint32_t>(*target, dg::kHealth);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(valueAt<uint32_t>(*target, dg::kHealth), held) << "four ticks would have drained it";
    target->release();
    EXPECT_EQ(tracers(game.started()), std::vector<int64_t>(threadIds(game.started()).size(), 0));
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(valueAt<uint32_t>(*target, dg::kHealth), held);
}

TEST_F(WineBackendsTest, ACopyWithANameLongerThan15BytesIsFound) {
    WineGame game(ownName("demogame-with-a-long-name-"), {"--frozen"});
    game.start();
    const auto target = find(game.name());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(trainer.target()->identity().name, game.name());
    EXPECT_EQ(commName(readProcFile(procPath(game.started(), "comm")).value_or("")), game.name().substr(0, 15))
        << "the kernel keeps 15 bytes of the name";
    EXPECT_EQ(valueAt<uint32_t>(*target, dg::kMoney), dg::kMoneyStart);
}

TEST_F(WineBackendsTest, AGameThatALauncherStartedBeforeItExitedIsFound) {
    WineGame game(ownName("dl"), {"--frozen"});
    game.startThroughLauncher();
    const int launcher = game.waitStarted();
    EXPECT_TRUE(WIFEXITED(launcher) && WEXITSTATUS(launcher) == 0) << launcher;
    const auto target = find(game.name());
    ASSERT_NE(target, nullptr);
    game.adopt(target->pid());
    EXPECT_NE(target->pid(), game.started()) << "the game is not the launcher, which has ended";
    EXPECT_EQ(valueAt<uint32_t>(*target, dg::kHealth), dg::kHealthStart);
}

TEST_F(WineBackendsTest, TheGamesEndIsSeenAtOnce) {
    WineGame game(ownName("dg"), {"--frozen"});
    game.start();
    const auto target = find(game.name());
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(::kill(game.started(), SIGKILL), 0);
    const auto killed = std::chrono::steady_clock::now();
    EXPECT_EQ(target->waitForExit(std::stop_token{}), TargetWait::Exited);
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 2s);
    size_t moved = 0;
    const uint32_t value = 1;
    EXPECT_FALSE(target->write(dg::kMoney, std::as_bytes(std::span(&value, 1)), moved));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // ctest's SKIP_RETURN_CODE: said plainly, and counted as skipped.
    constexpr int kSkipped = 77;
    if (WineGame::builtGame().empty()) {
        std::fprintf(stderr, "no demo game: build the win64 preset first (%s)\n", TRAINER_WIN64_DEMOGAME);
        return kSkipped;
    }
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix == nullptr || access(prefix, F_OK) != 0) {
        std::fprintf(stderr, "no Wine prefix: run through scripts/with-wine.sh\n");
        return kSkipped;
    }
    return RUN_ALL_TESTS();
}
