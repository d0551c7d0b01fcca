#include "input/linux/SdlGamePads.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Bit i of PadButtons (GamePads.h) and the SDL button that sets it; bits 10
// and 11 are the triggers, which SDL gives as axes.
constexpr SDL_GameControllerButton kButtons[] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,   SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,  SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
};
static_assert(std::size(kButtons) == kPadKeyCount);
constexpr PadButtons kLeftTrigger = 1u << 10;
constexpr PadButtons kRightTrigger = 1u << 11;

} // namespace

void SdlGamePads::Close::operator()(_SDL_GameController* controller) const {
    SDL_GameControllerClose(controller);
}

SdlGamePads::SdlGamePads() : sdl_(SDL_INIT_GAMECONTROLLER) {
    if (sdl_.held()) {
        SDL_GameControllerEventState(SDL_IGNORE);
        SDL_JoystickEventState(SDL_IGNORE);
    }
}

void SdlGamePads::refresh() {
    // One update reads every controller and looks for new ones; it costs a
    // few non-blocking reads, so each read of a slot makes its own and is never stale.
    SDL_GameControllerUpdate();
    bool freed = false;
    for (Controller& slot : slots_) {
        if (slot && !SDL_GameControllerGetAttached(slot.get())) {
            slot.reset();
            freed = true;
        }
    }
    // The devices by instance: a pad unplugged and another plugged in between
    // two updates leave the count as it was.
    devices_.clear();
    for (int device = 0, count = SDL_NumJoysticks(); device < count; ++device) {
        devices_.push_back(SDL_JoystickGetDeviceInstanceID(device));
    }
    if (!freed && devices_ == known_) {
        return;
    }
    known_ = devices_;
    for (size_t device = 0; device < known_.size(); ++device) {
        const auto free = std::ranges::find_if(slots_, [](const Controller& c) { return !c; });
        if (free == slots_.end()) {
            return;
        }
        const SDL_JoystickID id = known_[device];
        const bool held = std::ranges::any_of(slots_, [id](const Controller& c) {
            return c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == id;
        });
        if (!held && SDL_IsGameController(static_cast<int>(device))) {
            free->reset(SDL_GameControllerOpen(static_cast<int>(device)));
        }
    }
}

std::optional<PadButtons> SdlGamePads::read(int slot) {
    if (!sdl_.held() || slot < 0 || slot >= kSlots) {
        return std::nullopt;
    }
    releaseSdlDataAtThreadEnd();
    const std::lock_guard lock(mutex_);
    refresh();
    SDL_GameController* controller = slots_[static_cast<size_t>(slot)].get();
    if (controller == nullptr) {
        return std::nullopt;
    }
    PadButtons down = 0;
    for (size_t bit = 0; bit < std::size(kButtons); ++bit) {
        if (kButtons[bit] != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(controller, kButtons[bit])) {
            down |= static_cast<PadButtons>(1u << bit);
        }
    }
    if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold) {
        down |= kLeftTrigger;
    }
    if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold) {
        down |= kRightTrigger;
    }
    return down;
}
