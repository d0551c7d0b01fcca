// The system's XInput DLL, loaded at run time: here (Wine, no controller) it
// loads and reports every slot empty.
#include "input/PadPoller.h"
#include "input/win32/XInputPads.h"

#include <gtest/gtest.h>

namespace {

TEST(XInputPads, LoadsAndReportsNoControllerWhereNoneIsPluggedIn) {
    XInputPads pads;
    ASSERT_TRUE(pads.available()) << "no XInput DLL in the system folder";
    for (int slot = 0; slot < GamePads::kSlots; ++slot) {
        EXPECT_EQ(pads.read(slot), std::nullopt) << slot;
    }
    // Nothing connected: the poller looks again only after its search interval.
    PadPoller poller(pads);
    EXPECT_EQ(poller.read(0), 0);
    EXPECT_FALSE(poller.anyConnected());
    EXPECT_EQ(poller.msUntilDue(1), PadPoller::kSearchIntervalMs - 1);
}

} // namespace
