#include "app/linux/window/X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct DestroyDatabase {
    void operator()(_XrmHashBucketRec* database) const { XrmDestroyDatabase(database); }
};

std::optional<uint32_t> numberIn(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string_view digits(text);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<float> desktopScale() {
    const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
    if (!display) {
        return std::nullopt;
    }
    const char* resources = XResourceManagerString(display.get());
    if (resources == nullptr) {
        return std::nullopt;
    }
    XrmInitialize();
    const std::unique_ptr<_XrmHashBucketRec, DestroyDatabase> database(XrmGetStringDatabase(resources));
    if (!database) {
        return std::nullopt;
    }
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        const float dpi = std::strtof(value.addr, nullptr);
        if (dpi > 0) {
            return dpi / 96.0f;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> steamGameOf() {
    for (const char* name : {"SteamGameId", "SteamAppId", "STEAM_COMPAT_APP_ID"}) {
        if (const auto id = numberIn(name)) {
            return id;
        }
    }
    return std::nullopt;
}

bool markAsGameWindow(SDL_Window* window, uint32_t appId) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    const Atom game = XInternAtom(display, "STEAM_GAME", False);
    // A 32-bit property is handed to Xlib as longs.
    const unsigned long value = appId;
    XChangeProperty(display, info.info.x11.window, game, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(display);
    return true;
}

bool underGamescope() {
    const char* wayland = std::getenv("GAMESCOPE_WAYLAND_DISPLAY");
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return (wayland != nullptr && *wayland != '\0') || (desktop != nullptr && std::strcmp(desktop, "gamescope") == 0);
}
