#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;

// What trainer-run's window learns from and tells the X desktop.

// The desktop's scale: Xft.dpi / 96, which GNOME, KDE and Xfce set for X
// programs (under Wayland too, for those of Xwayland); none without it.
[[nodiscard]] std::optional<float> desktopScale();

// The Steam game this process was launched for: SteamGameId, else
// SteamAppId, else STEAM_COMPAT_APP_ID from the environment Steam gives a
// launch command (and so trainer-run started as the launch option); none outside Steam.
[[nodiscard]] std::optional<uint32_t> steamGameOf();

// Marks `window` as one of game `appId`'s windows for gamescope: the
// STEAM_GAME property, which gamescope reads when the window is mapped, so
// call it before the window is shown. False when the window is not an X one.
bool markAsGameWindow(SDL_Window* window, uint32_t appId);

// Whether the desktop shows one window at a time, as gamescope does.
[[nodiscard]] bool underGamescope();
