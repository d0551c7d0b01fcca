// The window's size and scale on the screens that matter.
#include "app/window/WindowLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowLayout, TheDesignSizeTimesTheDesktopsScaleUnlessTheScreenIsTooSmall) {
    const struct {
        const char* name;
        int width, height;
        float scale;
        bool fill;
        WindowLayout expected;
    } cases[] = {
        {"a full-HD desktop at 100 %", 1920, 1040, 1.0f, false, {760, 440, 1.0f, false}},
        {"a full-HD desktop at 150 %", 1920, 1040, 1.5f, false, {1140, 660, 1.5f, false}},
        {"a Deck's desktop at 100 %", 1280, 760, 1.0f, false, {760, 440, 1.0f, false}},
        {"a Deck's desktop at 200 %: the whole screen, shrunk to fit", 1280, 760, 2.0f, false,
         {1280, 760, 1280.0f / 760.0f, true}},
        {"gamescope on a Deck: the whole screen, grown to fit", 1280, 800, 1.0f, true,
         {1280, 800, 1280.0f / 760.0f, true}},
        {"no scale the desktop could mean", 1920, 1040, 0.0f, false, {760, 440, 1.0f, false}},
        {"nothing known of the screen", 0, 0, 1.25f, false, {950, 550, 1.25f, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowLayout got = chooseLayout(c.width, c.height, c.scale, c.fill);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_FLOAT_EQ(got.scale, c.expected.scale);
        EXPECT_EQ(got.compact, c.expected.compact);
    }
}

} // namespace
