#pragma once

#include <cstdint>

// A hold on SDL's subsystems (SDL_INIT_* flags): SDL is initialised once per
// process and counts who holds each subsystem, so every part of trainer-run
// that needs SDL (the game controllers, the window) takes one of these
// on any thread and lets go when done; the last to let go shuts it down.
// Before the first hold, SDL is told the process's rules: controllers are read
// whichever window has the focus, and SDL installs no signal handlers of its
// own (trainer-run passes SIGINT and SIGTERM on to the game it started).
class SdlSubsystems {
public:
    explicit SdlSubsystems(uint32_t flags);
    ~SdlSubsystems();
    SdlSubsystems(const SdlSubsystems&) = delete;
    SdlSubsystems& operator=(const SdlSubsystems&) = delete;

    // False when SDL refused (SDL_GetError() says why); then nothing is held.
    [[nodiscard]] bool held() const { return flags_ != 0; }

private:
    uint32_t flags_ = 0;
};

// SDL keeps per-thread data (its error text) that it frees only for threads
// it started itself. Every call into SDL on a thread of ours goes after this,
// so that the thread lets go of that data when it ends: a capture run is a
// thread of its own each time.
void releaseSdlDataAtThreadEnd();
