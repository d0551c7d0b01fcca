#include "input/linux/LinuxKeyboard.h"

#include "input/linux/EvdevKeyboards.h"
#include "input/linux/LinuxKeyboardDevice.h"
#include "input/linux/XRawKeys.h"

#include <utility>

namespace {

class LinuxInputSystem final : public InputSystem {
public:
    LinuxInputSystem(std::string display, std::string inputDirectory)
        : display_(std::move(display)), inputDirectory_(std::move(inputDirectory)) {}

    int32_t createKeyboard(std::unique_ptr<KeyboardDevice>& device) override {
        auto created = std::make_unique<LinuxKeyboardDevice>(XRawKeys::open(display_),
                                                             std::make_unique<EvdevKeyboards>(inputDirectory_));
        if (created->empty()) {
            return LinuxKeyboard::kNoKeyboard;
        }
        device = std::move(created);
        return 0;
    }

private:
    std::string display_;
    std::string inputDirectory_;
};

} // namespace

LinuxKeyboard::LinuxKeyboard(std::string display, std::string inputDirectory)
    : display_(std::move(display)), inputDirectory_(std::move(inputDirectory)) {}

int32_t LinuxKeyboard::createInput(std::unique_ptr<InputSystem>& input) {
    input = std::make_unique<LinuxInputSystem>(display_, inputDirectory_);
    return 0;
}
