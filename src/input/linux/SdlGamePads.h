#pragma once

#include "input/GamePads.h"
#include "input/linux/SdlSubsystems.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct _SDL_GameController;

// The game controllers through SDL's game-controller API: any pad SDL knows
// a mapping for (Steam's virtual pad under Steam, which SDL is told of through
// the environment Steam gives the launch command), its buttons in XInput's
// layout (GamePads.h). The first four controllers found take the slots; one
// unplugged frees its slot for the next. SDL's controller events stay off:
// everyone reads the state here, the hotkey thread, a capture run and a window
// alike, so nothing fills SDL's event queue when no window drains it. One
// object per process, shared by all of them: it may be read from several
// threads at once.
class SdlGamePads final : public GamePads {
public:
    // A trigger counts as down past half its travel, as with XInput (0 to 32767).
    static constexpr int16_t kTriggerThreshold = 16384;

    SdlGamePads();
    ~SdlGamePads() override = default; // the controllers close before the hold on SDL goes
    SdlGamePads(const SdlGamePads&) = delete;
    SdlGamePads& operator=(const SdlGamePads&) = delete;

    [[nodiscard]] bool available() const override { return sdl_.held(); }
    [[nodiscard]] std::optional<PadButtons> read(int slot) override;

private:
    struct Close {
        void operator()(_SDL_GameController* controller) const;
    };
    using Controller = std::unique_ptr<_SDL_GameController, Close>;

    void refresh(); // under mutex_

    SdlSubsystems sdl_; // first: let go last
    // Guards slots_, known_ and devices_. Held only around SDL's own calls,
    // which take SDL's joystick lock and never wait for a thread of ours.
    std::mutex mutex_;
    std::array<Controller, kSlots> slots_;
    std::vector<int32_t> known_;   // SDL's devices (instance ids) when the slots were last filled
    std::vector<int32_t> devices_; // kept, so that an update allocates nothing once grown
};
