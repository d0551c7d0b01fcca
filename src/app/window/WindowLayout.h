#pragma once

// The window's size and the scale of everything drawn in it.
struct WindowLayout {
    int width = 0;
    int height = 0;
    float scale = 1.0f;   // 1: the sizes of a 96 dpi desktop
    bool compact = false; // tighter spacing: the window fills a small screen
    friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

// The window at its design size (kDesignWidth x kDesignHeight at scale 1)
// times the desktop's scale. Where that does not fit the screen's usable area
// (with a margin), or on a screen that shows one window at a time (gamescope:
// `fillScreen`), the window takes the whole area and the scale shrinks until
// the design fits in it: a compact layout, as on a Deck's 1280x800.
[[nodiscard]] WindowLayout chooseLayout(int usableWidth, int usableHeight, float desktopScale, bool fillScreen);

inline constexpr int kDesignWidth = 760;
inline constexpr int kDesignHeight = 440;
