// The watcher's pattern search at attach against the passes' refreshes:
// the passes never wait behind it, and a stop ends it.
#include "process/PlaceResolver.h"

#include "fakes/FakeProcessMemory.h"
#include "fakes/FakeTargetModules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A large image whose reads wait, the first time, until the test lets them go on.
class SlowImage final : public ProcessMemory {
public:
    bool protect(uint64_t, uint32_t, uint32_t&) override { return false; }
    bool read(uint64_t, std::span<std::byte> out, size_t& moved) override {
        std::call_once(first_, [&] {
            reading.set_value();
            goOn.get_future().wait();
        });
        ++reads;
        std::fill(out.begin(), out.end(), std::byte{0xCC});
        moved = out.size();
        return true;
    }
    bool write(uint64_t, std::span<const std::byte>, size_t&) override { return false; }
    bool query(uint64_t address, MemoryRegion& region) override {
        if (address >= kBase && address - kBase < kSize) {
            region = {kBase, kSize, kBase, MemoryRegion::kCommit, 0x20, MemoryRegion::kImage};
            return true;
        }
        region = {address & ~uint64_t{0xFFFF}, 0x10000, 0, MemoryRegion::kFree, 0, 0}; // nothing else is loaded
        return true;
    }

    static constexpr uint64_t kBase = 0x140000000;
    static constexpr uint64_t kSize = 64u << 20;
    std::promise<void> reading;
    std::promise<void> goOn;
    std::atomic<int> reads{0};

private:
    std::once_flag first_;
};

} // namespace

TEST(PlaceResolverThreaded, APassSkipsItsRefreshWhileTheWatcherSearchesAndAStopEndsTheSearch) {
    std::vector<AddressExpression> expressions;
    expressions.push_back(std::get<AddressExpression>(parseAddressExpression("aob(game.exe, DE AD BE EF)")));
    const auto places = std::make_shared<const AddressPlaces>(std::move(expressions));
    const auto modules = std::make_shared<FakeTargetModules>(8);
    modules->load("game.exe", SlowImage::kBase, SlowImage::kSize);
    PlaceResolver resolver(places, modules, 8);
    SlowImage image;

    std::stop_source stop;
    std::future<bool> watcher = std::async(std::launch::async, [&] {
        return resolver.refresh(image, stop.get_token(), RefreshWait::Wait);
    });
    image.reading.get_future().wait(); // the watcher is inside the search

    // The pass's refresh comes back at once, with nothing resolved, and so does its module check.
    std::future<bool> pass = std::async(std::launch::async, [&] {
        resolver.checkModules(image);
        return resolver.refresh(image, {}, RefreshWait::Skip);
    });
    ASSERT_EQ(pass.wait_for(10s), std::future_status::ready) << "the pass waited behind the search";
    EXPECT_FALSE(pass.get());

    stop.request_stop();
    image.goOn.set_value();
    ASSERT_EQ(watcher.wait_for(10s), std::future_status::ready) << "the search did not end on the stop";
    EXPECT_FALSE(watcher.get());
    EXPECT_LE(image.reads.load(), 2) << "the search read on after the stop (the image is 64 reads long)";
}

// A module found at attach and unloaded while the watcher still searches its
// game's image is forgotten by the very next check: nothing is written
// through its old base in the meantime.
TEST(PlaceResolverThreaded, AModuleThatHasGoneIsForgottenWhileTheWatcherSearches) {
    std::vector<AddressExpression> expressions;
    expressions.push_back(std::get<AddressExpression>(parseAddressExpression("aob(game.exe, DE AD BE EF)")));
    expressions.push_back(std::get<AddressExpression>(parseAddressExpression("bank.dll+10")));
    const auto places = std::make_shared<const AddressPlaces>(std::move(expressions));
    const auto modules = std::make_shared<FakeTargetModules>(8);
    modules->load("game.exe", SlowImage::kBase, SlowImage::kSize);
    modules->load("bank.dll", 0x1A0000000, 0x10000); // gone by the time of the check: its region is free
    PlaceResolver resolver(places, modules, 8);
    SlowImage image;

    std::stop_source stop;
    std::future<bool> watcher = std::async(std::launch::async, [&] {
        return resolver.refresh(image, stop.get_token(), RefreshWait::Wait);
    });
    image.reading.get_future().wait(); // the watcher is inside the search, the bank found
    ASSERT_EQ(resolver.resolve(2, image).address, 0x1A0000010u);

    std::future<void> check = std::async(std::launch::async, [&] { resolver.checkModules(image); });
    ASSERT_EQ(check.wait_for(10s), std::future_status::ready) << "the check waited behind the search";
    EXPECT_EQ(resolver.resolve(2, image).failure, PlaceFailure::ModuleAbsent);

    stop.request_stop();
    image.goOn.set_value();
    ASSERT_EQ(watcher.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(watcher.get());
    EXPECT_EQ(resolver.resolve(2, image).failure, PlaceFailure::ModuleAbsent) << "not brought back by the refresh";
}
