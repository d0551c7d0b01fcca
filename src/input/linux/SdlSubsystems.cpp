#include "input/linux/SdlSubsystems.h"

#include <SDL.h>

namespace {

struct ThreadEnd {
    ~ThreadEnd() { SDL_TLSCleanup(); }
};

} // namespace

void releaseSdlDataAtThreadEnd() {
    static thread_local const ThreadEnd atEnd;
    static_cast<void>(atEnd);
}

SdlSubsystems::SdlSubsystems(uint32_t flags) {
    releaseSdlDataAtThreadEnd();
    // Hints are read when a subsystem starts: setting them again later changes nothing.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(flags) == 0) {
        flags_ = flags;
    }
}

SdlSubsystems::~SdlSubsystems() {
    if (flags_ != 0) {
        SDL_QuitSubSystem(flags_);
    }
}
