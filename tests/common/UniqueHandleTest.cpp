#include "common/UniqueHandle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using FakeHandle = void*;

// Every handle the fake close function was given, in order.
std::vector<FakeHandle> closedHandles;

int fakeClose(FakeHandle handle) {
    closedHandles.push_back(handle);
    return 1;
}

using Handle = UniqueHandle<FakeHandle, &fakeClose>;

// The number is only compared, never dereferenced, so any value other than the two empty ones will
// do.
FakeHandle fake(std::uintptr_t value) {
    return reinterpret_cast<FakeHandle>(value);
}

// All bits set, the value Windows calls INVALID_HANDLE_VALUE.
const FakeHandle kInvalidHandleValue = fake(~std::uintptr_t{0});

class UniqueHandleTest : public ::testing::Test {
protected:
    void SetUp() override { closedHandles.clear(); }
};

static_assert(!std::is_copy_constructible_v<Handle>);
static_assert(!std::is_copy_assignable_v<Handle>);
static_assert(std::is_nothrow_move_constructible_v<Handle>);
static_assert(!std::is_convertible_v<FakeHandle, Handle>, "no implicit adoption");
static_assert(!std::is_convertible_v<Handle, FakeHandle>, "no implicit access");
static_assert(!std::is_convertible_v<Handle, bool>, "only an explicit test");

TEST_F(UniqueHandleTest, ClosesItsHandleOnceWhenDestroyed) {
    {
        Handle handle(fake(0x40));
        EXPECT_TRUE(handle.valid());
        EXPECT_EQ(handle.get(), fake(0x40));
        EXPECT_TRUE(closedHandles.empty());
    }
    EXPECT_EQ(closedHandles, std::vector<FakeHandle>{fake(0x40)});
}

TEST_F(UniqueHandleTest, NullAndAllBitsSetAreEmptyAndNeverClosed) {
    for (FakeHandle empty : {FakeHandle{}, kInvalidHandleValue}) {
        {
            Handle handle(empty);
            EXPECT_FALSE(handle.valid());
            EXPECT_FALSE(static_cast<bool>(handle));
            EXPECT_EQ(handle.get(), empty);
        }
        Handle other(fake(0x44));
        other.reset(empty);
        EXPECT_FALSE(other.valid());
    }
    // Each of the two passes closes one 0x44, when reset puts the empty value in its place; the
    // empty values themselves leave no trace.
    EXPECT_EQ(closedHandles, (std::vector<FakeHandle>{fake(0x44), fake(0x44)}));
    EXPECT_FALSE(Handle().valid());
}

TEST_F(UniqueHandleTest, ResetClosesTheOldHandleAndKeepsTheNewOne) {
    Handle handle(fake(0x10));
    handle.reset(fake(0x20));
    EXPECT_EQ(closedHandles, std::vector<FakeHandle>{fake(0x10)});
    EXPECT_EQ(handle.get(), fake(0x20));

    handle.reset(fake(0x20)); // the same handle again is not closed under our feet
    EXPECT_EQ(closedHandles.size(), 1u);

    handle.reset();
    EXPECT_EQ(closedHandles, (std::vector<FakeHandle>{fake(0x10), fake(0x20)}));
    EXPECT_EQ(handle.get(), FakeHandle{});
}

TEST_F(UniqueHandleTest, MovingHandsOverOwnershipWithoutClosing) {
    Handle first(fake(0x30));
    Handle second(std::move(first));
    EXPECT_FALSE(first.valid()); // a moved-from handle is empty
    EXPECT_EQ(second.get(), fake(0x30));
    EXPECT_TRUE(closedHandles.empty());

    Handle third(fake(0x50));
    third = std::move(second);
    EXPECT_EQ(closedHandles, std::vector<FakeHandle>{fake(0x50)});
    EXPECT_EQ(third.get(), fake(0x30));

    auto& alias = third;
    // A move onto itself must neither close nor lose the handle: third keeps 0x30, and the one
    // close on record is still that of 0x50.
    third = std::move(alias);
    EXPECT_EQ(third.get(), fake(0x30));
    EXPECT_EQ(closedHandles.size(), 1u);
}

TEST_F(UniqueHandleTest, ReleaseHandsTheHandleOutWithoutClosingIt) {
    Handle handle(fake(0x60));
    EXPECT_EQ(handle.release(), fake(0x60));
    EXPECT_FALSE(handle.valid());
    // After release the object is empty, so neither this reset nor the destructor has anything to
    // close.
    handle.reset();
    EXPECT_TRUE(closedHandles.empty());
}

// Integer handles (file descriptors, sockets) use the same rule: 0 and all bits set are empty.
std::vector<int> closedDescriptors;
int fakeCloseDescriptor(int descriptor) {
    closedDescriptors.push_back(descriptor);
    return 0;
}

TEST_F(UniqueHandleTest, IntegerHandles) {
    closedDescriptors.clear();
    {
        UniqueHandle<int, &fakeCloseDescriptor> open(7);
        // -1 is all bits set, so only 7 is closed at the end of the block.
        UniqueHandle<int, &fakeCloseDescriptor> failed(-1);
        EXPECT_TRUE(open.valid());
        EXPECT_FALSE(failed.valid());
    }
    EXPECT_EQ(closedDescriptors, std::vector<int>{7});
}

TEST_F(UniqueHandleTest, DescriptorZeroIsARealDescriptorWhenNoneIsMinusOne) {
    closedDescriptors.clear();
    {
        UniqueHandle<int, &fakeCloseDescriptor, -1> zero(0);
        UniqueHandle<int, &fakeCloseDescriptor, -1> empty;
        EXPECT_TRUE(zero.valid());
        EXPECT_FALSE(empty.valid());
        UniqueHandle<int, &fakeCloseDescriptor, -1> taken(std::move(zero));
        EXPECT_FALSE(zero.valid());
        EXPECT_EQ(zero.get(), -1);
    }
    EXPECT_EQ(closedDescriptors, std::vector<int>{0});
}

} // namespace
