// Put into trainer-run by LD_PRELOAD in the controller tests: once trainer-run
// has SDL's joystick subsystem, a virtual game controller is plugged in, and
// its buttons follow the lines written to the FIFO that TRAINER_RUN_TEST_PAD
// names: "down a leftshoulder", "up a leftshoulder" (SDL's button names).
// There is no /dev/uinput here, and SDL's virtual controllers live in the
// process that makes them, so the pad has to be made inside trainer-run.
#include <SDL.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::atomic<bool> plugged{false};

void followCommands(SDL_Joystick* pad, std::string fifo) {
    std::ifstream commands(fifo); // blocks until the test opens it for writing
    std::string line;
    while (std::getline(commands, line)) {
        std::istringstream words(line);
        std::string state;
        words >> state;
        for (std::string name; words >> name;) {
            const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
            if (button != SDL_CONTROLLER_BUTTON_INVALID) {
                SDL_JoystickSetVirtualButton(pad, button, state == "down" ? SDL_PRESSED : SDL_RELEASED);
            }
        }
    }
}

void plugPad() {
    const char* fifo = std::getenv("TRAINER_RUN_TEST_PAD");
    if (fifo == nullptr || plugged.exchange(true)) {
        return;
    }
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (pad == nullptr) {
        return;
    }
    // Triggers at rest, as a real pad's are.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    std::thread(followCommands, pad, std::string(fifo)).detach();
}

} // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    using Init = int (*)(Uint32);
    static const auto real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    const int result = real(flags);
    if (result == 0 && (flags & (SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER)) != 0) {
        plugPad();
    }
    return result;
}
