#include "process/win32/ThreadHoldPriming.h"

#include "common/win32/WindowsApi.h"

#include <gtest/gtest.h>

// The priming moves one of the calling thread's own debug registers and puts
// it back: afterwards they are as they were, and no breakpoint is enabled.
TEST(ThreadHoldPrimingTest, UnderWineWritesTheThreadsDebugRegistersAndPutsThemBack) {
    const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    EXPECT_EQ(primeThreadHolds(), underWine);
    alignas(16) CONTEXT context{};
    context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
    ASSERT_TRUE(GetThreadContext(GetCurrentThread(), &context));
    EXPECT_EQ(context.Dr0, 0u);
    EXPECT_EQ(context.Dr7, 0u);
    EXPECT_EQ(primeThreadHolds(), underWine) << "a second priming is as good as the first";
}
