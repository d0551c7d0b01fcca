// The Linux backends against a real native process of ours.
#include "process/linux/LinuxTargetProcess.h"

#include "fakes/FakeStatusLine.h"
#include "model/AddressExpression.h"
#include "model/Trainer.h"
#include "process/AddressPlaces.h"
#include "process/TrainerTarget.h"
#include "process/linux/MapsRegions.h"
#include "process/linux/NativeChild.h"
#include "process/linux/ProcessLooks.h"
#include "process/linux/ProcFile.h"
#include "process/linux/ProcMaps.h"
#include "process/linux/ProcStatus.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

std::vector<std::byte> bytes(std::string_view text) {
    std::vector<std::byte> out(text.size());
    std::memcpy(out.data(), text.data(), text.size());
    return out;
}

std::string text(std::span<const std::byte> in) { return {reinterpret_cast<const char*>(in.data()), in.size()}; }

class LinuxBackendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = LinuxTargetProcess::open(child.pid(), 8, &status);
        if (const auto* refused = std::get_if<SystemError>(&opened)) {
            FAIL() << "this system refuses to open our own child: " << refused->text
                   << " (ptrace rights: run as the same user, with Yama's ptrace_scope at most 1)";
        }
        target = std::get<std::shared_ptr<LinuxTargetProcess>>(std::move(opened));
    }

    uint64_t count() {
        std::array<std::byte, 8> out{};
        size_t moved = 0;
        EXPECT_TRUE(target->read(child.rw + 0x100, out, moved));
        uint64_t value = 0;
        std::memcpy(&value, out.data(), sizeof value);
        return value;
    }

    NativeChild child;
    FakeStatusLine status;
    std::shared_ptr<LinuxTargetProcess> target;
};

TEST_F(LinuxBackendsTest, ReadsWhatThePagesHoldAndFailOnAPageThatAllowsNothing) {
    std::array<std::byte, 10> out{};
    size_t moved = 0;
    ASSERT_TRUE(target->read(child.rw, out, moved));
    EXPECT_EQ(text(out), "read-write");
    ASSERT_TRUE(target->read(child.ro, std::span(out).first(9), moved));
    EXPECT_EQ(text(std::span(out).first(9)), "read-only");
    EXPECT_FALSE(target->read(child.none, out, moved));
    EXPECT_EQ(moved, 0u);
    // A read that runs into a page that allows nothing fails, and says what it moved before it.
    EXPECT_FALSE(target->read(child.edge + 0x1000 - 2, std::span(out).first(4), moved));
    EXPECT_EQ(moved, 2u);
    EXPECT_EQ(text(std::span(out).first(2)), "ed");
}

TEST_F(LinuxBackendsTest, WritesGoThroughTheProtectionOfCodeAndReadOnlyPagesAndLeaveIt) {
    size_t moved = 0;
    ASSERT_TRUE(target->write(child.rw, bytes("READ"), moved));
    ASSERT_TRUE(target->write(child.ro, bytes("WROTE"), moved));
    EXPECT_EQ(moved, 5u);
    ASSERT_TRUE(target->write(child.rx, bytes("\x90"), moved));

    std::array<std::byte, 9> out{};
    ASSERT_TRUE(target->read(child.ro, out, moved));
    EXPECT_EQ(text(out), "WROTEonly");
    ASSERT_TRUE(target->read(child.rw, std::span(out).first(4), moved));
    EXPECT_EQ(text(std::span(out).first(4)), "READ");
    ASSERT_TRUE(target->read(child.rx, std::span(out).first(1), moved));
    EXPECT_EQ(out[0], std::byte{0x90});

    // Through the core's rules too: the protection "changed" around the write is left as it was.
    Trainer trainer;
    char where[32];
    std::snprintf(where, sizeof where, "%llX", static_cast<unsigned long long>(child.ro + 7));
    std::vector<AddressExpression> expressions;
    expressions.push_back(std::get<AddressExpression>(parseAddressExpression(where)));
    trainer.places = std::make_shared<const AddressPlaces>(std::move(expressions));
    attachTarget(trainer, target, target, {static_cast<uint32_t>(child.pid()), "child", "child"});
    ConfirmedAdress entry;
    entry.place = 1;
    entry.valueType = static_cast<uint8_t>(ValueType::Byte);
    entry.value[0] = 'w';
    for (const char value : {'w', 'x'}) { // the first time learns the page, the second knows it
        entry.value[0] = static_cast<uint8_t>(value);
        EXPECT_EQ(trainer.writeMemory(entry), MemoryResult::Done);
        ASSERT_TRUE(target->read(child.ro + 7, std::span(out).first(1), moved));
        EXPECT_EQ(out[0], std::byte(value));
    }
    trainer.clearTarget();

    const auto ro = mappingAt(child.pid(), child.ro);
    const auto rx = mappingAt(child.pid(), child.rx);
    ASSERT_TRUE(ro && rx);
    EXPECT_TRUE(ro->readable && !ro->writable && !ro->executable) << "the read-only page stays read-only";
    EXPECT_TRUE(rx->readable && !rx->writable && rx->executable) << "the code stays code";
    EXPECT_TRUE(status.said.empty());
}

TEST_F(LinuxBackendsTest, APageThatAllowsNothingIsNeverWritten) {
    size_t moved = 0;
    EXPECT_FALSE(target->write(child.none, bytes("X"), moved));
    // What lies there, read past its protection: unchanged.
    const FileDescriptor mem(::open(procPath(child.pid(), "mem").c_str(), O_RDONLY | O_CLOEXEC));
    char first = 0;
    ASSERT_EQ(::pread(mem.get(), &first, 1, static_cast<off_t>(child.none)), 1);
    EXPECT_EQ(first, 'n');
}

TEST_F(LinuxBackendsTest, RegionsAsTheWindowsQueryAnswers) {
    MemoryRegion region;
    ASSERT_TRUE(target->query(child.rw + 0x10, region));
    EXPECT_EQ(region.state, MemoryRegion::kCommit);
    EXPECT_EQ(region.protection, 0x04u);
    EXPECT_EQ(region.type, MemoryRegion::kPrivate);
    EXPECT_LE(region.base, child.rw);
    ASSERT_TRUE(target->query(child.rx, region));
    EXPECT_EQ(region.protection, 0x20u);
    ASSERT_TRUE(target->query(child.none, region));
    EXPECT_EQ(region.state, MemoryRegion::kReserve);
    EXPECT_EQ(region.protection, 0u);
    EXPECT_FALSE(target->query(kUserSpaceEnd, region));
    // A native program has no PE modules, and says so with an empty list.
    const auto modules = target->modules();
    ASSERT_TRUE(modules);
    EXPECT_TRUE(modules->empty());
}

TEST_F(LinuxBackendsTest, ACaveMappedByTheGameInAGapNeitherReplacesNorStays) {
    // A free gap near the read-write page, a granule in.
    uint64_t at = child.rw;
    MemoryRegion region;
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(target->query(at, region));
        if (region.state == MemoryRegion::kFree && region.size >= 0x30000) {
            break;
        }
        at = region.base + region.size;
    }
    ASSERT_EQ(region.state, MemoryRegion::kFree);
    const uint64_t cave = (region.base + 0x1FFFF) & ~uint64_t{0xFFFF};

    uint64_t allocated = 0;
    ASSERT_TRUE(target->allocate(cave, 0x100, 0x40, allocated));
    EXPECT_EQ(allocated, cave);
    const auto mapped = mappingAt(child.pid(), cave);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->start, cave);
    EXPECT_EQ(mapped->end, cave + 0x10000);
    EXPECT_TRUE(mapped->readable && mapped->writable && mapped->executable);
    size_t moved = 0;
    EXPECT_TRUE(target->write(cave, bytes("cave"), moved));

    // Nothing is mapped over what is there: not our own cave, not the game's page.
    EXPECT_FALSE(target->allocate(cave, 0x100, 0x40, allocated));
    EXPECT_FALSE(target->allocate(child.rw & ~uint64_t{0xFFFF}, 0x100000, 0x40, allocated));
    std::array<std::byte, 4> out{};
    ASSERT_TRUE(target->read(cave, out, moved));
    EXPECT_EQ(text(out), "cave");

    // Nobody traces it afterwards, and the thread that made the call (the
    // main one, inside its read of input) runs on as if never stopped.
    EXPECT_EQ(tracers(child.pid()), std::vector<int64_t>(threadIds(child.pid()).size(), 0));
    EXPECT_TRUE(child.ask().starts_with("count="));
    EXPECT_EQ(child.end(), 3 << 8) << "it ends by itself, with its own exit code";
}

TEST_F(LinuxBackendsTest, HeldThreadsStandStillAndRunOnWhenLetGo) {
    std::vector<uint64_t> pointers;
    ASSERT_TRUE(target->hold(pointers));
    EXPECT_EQ(pointers.size(), 4u) << "main, the counter and two sleepers";
    EXPECT_TRUE(std::ranges::none_of(pointers, [](uint64_t p) { return p == 0; }));
    const auto held = tracers(child.pid());
    EXPECT_TRUE(std::ranges::all_of(held, [](int64_t t) { return t > 0; }));
    const uint64_t before = count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(count(), before) << "the counter stands still while held";
    // Writes while held, into code too.
    size_t moved = 0;
    EXPECT_TRUE(target->write(child.rx, bytes("\xC3"), moved));
    target->release();

    EXPECT_EQ(tracers(child.pid()), std::vector<int64_t>(held.size(), 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(count(), before) << "and counts again once let go";
    EXPECT_TRUE(child.ask().starts_with("count="));
}

// Two threads of ours after the game's threads: the thread sanitizer's build runs it too.
class LinuxBackendsThreadedTest : public LinuxBackendsTest {};

TEST_F(LinuxBackendsThreadedTest, HoldingTwiceOnOneThreadIsRefusedAndOnAnotherWaits) {
    std::vector<uint64_t> pointers;
    ASSERT_TRUE(target->hold(pointers));
    EXPECT_FALSE(target->hold(pointers));
    uint64_t allocated = 0;
    EXPECT_FALSE(target->allocate(0x7F0000000000, 0x1000, 0x40, allocated)) << "no cave while this thread holds them";
    std::atomic<bool> heldThere{false};
    std::thread other([&] {
        std::vector<uint64_t> theirs;
        heldThere = target->hold(theirs);
        target->release();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(heldThere.load());
    target->release();
    other.join();
    EXPECT_TRUE(heldThere.load());
    EXPECT_EQ(tracers(child.pid()), std::vector<int64_t>(threadIds(child.pid()).size(), 0));
}

// The state letter of /proc/PID/status ('T' while stopped by a signal).
char stateOf(pid_t pid) {
    const auto status = readProcFile(procPath(pid, "status"));
    const auto parsed = status ? parseStatus(*status) : std::nullopt;
    return parsed ? parsed->state : '?';
}

TEST_F(LinuxBackendsTest, AGameThePlayerStoppedStaysStoppedAfterACaveAndAHold) {
    ASSERT_EQ(::kill(child.pid(), SIGSTOP), 0);
    for (int i = 0; i < 100 && stateOf(child.pid()) != 'T'; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(stateOf(child.pid()), 'T');
    uint64_t allocated = 0;
    EXPECT_TRUE(target->allocate(0x7E0000000000, 0x1000, 0x40, allocated));
    std::vector<uint64_t> pointers;
    ASSERT_TRUE(target->hold(pointers));
    target->release();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stateOf(child.pid()), 'T') << "nothing of ours lets it run on";
    EXPECT_EQ(tracers(child.pid()), std::vector<int64_t>(threadIds(child.pid()).size(), 0));
    const uint64_t before = count();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(count(), before);
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
    EXPECT_TRUE(child.ask().starts_with("count=")) << "and it runs on once the player lets it";
}

TEST_F(LinuxBackendsThreadedTest, TheWaitEndsWithTheProcessOrAStop) {
    std::stop_source stopper;
    std::thread stopLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stopper.request_stop();
    });
    EXPECT_EQ(target->waitForExit(stopper.get_token()), TargetWait::Stopped);
    stopLater.join();

    std::thread endLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        static_cast<void>(child.end());
    });
    EXPECT_EQ(target->waitForExit(std::stop_token{}), TargetWait::Exited); // no time limit: it ends only so
    endLater.join();
    size_t moved = 0;
    EXPECT_FALSE(target->write(child.rw, bytes("late"), moved)) << "an ended game's id is never written";
}

TEST(LinuxOpenTest, AProcessThatIsNotThereIsRefusedWithItsReason) {
    // Process ids stop well below this.
    const auto opened = LinuxTargetProcess::open(0x3FFFFFFF, 8, nullptr);
    const auto* refused = std::get_if<SystemError>(&opened);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->code, static_cast<uint32_t>(ESRCH));
    EXPECT_FALSE(refused->text.empty());
}

} // namespace
