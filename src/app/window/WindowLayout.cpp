#include "app/window/WindowLayout.h"

#include <algorithm>
#include <cmath>

WindowLayout chooseLayout(int usableWidth, int usableHeight, float desktopScale, bool fillScreen) {
    // A scale the desktop cannot mean (none, or absurd) is taken as 100 %.
    const float scale = std::isfinite(desktopScale) && desktopScale >= 0.5f && desktopScale <= 8.0f ? desktopScale : 1.0f;
    WindowLayout layout;
    layout.scale = scale;
    layout.width = static_cast<int>(std::lround(kDesignWidth * scale));
    layout.height = static_cast<int>(std::lround(kDesignHeight * scale));
    if (usableWidth <= 0 || usableHeight <= 0) {
        return layout; // nothing known of the screen: the design size
    }
    const bool fits = layout.width <= usableWidth * 95 / 100 && layout.height <= usableHeight * 95 / 100;
    if (fits && !fillScreen) {
        return layout;
    }
    layout.compact = true;
    layout.width = usableWidth;
    layout.height = usableHeight;
    const float fit = std::min(static_cast<float>(usableWidth) / kDesignWidth, static_cast<float>(usableHeight) / kDesignHeight);
    layout.scale = fillScreen ? fit : std::min(scale, fit);
    return layout;
}
