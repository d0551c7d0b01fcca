#pragma once

#include "input/KeyNames.h"
#include "input/KeyboardDevice.h"

#include <string>
#include <vector>

// Key events as "F1 down", "LCTRL up": what a test expects reads as keys.
inline std::vector<std::string> keyEventTexts(const std::vector<KeyEvent>& events) {
    std::vector<std::string> texts;
    for (const KeyEvent& event : events) {
        texts.push_back(std::string(keyName(event.code)) + (event.down ? " down" : " up"));
    }
    return texts;
}
