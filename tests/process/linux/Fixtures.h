#pragma once

#include "fakes/FakeImageHeaders.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// A recorded /proc file (or header) of tests/process/linux/fixtures, whole.
inline std::string linuxFixture(const std::string& name) {
    std::ifstream in(std::string(TRAINER_LINUX_FIXTURES_DIR) + "/" + name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("no fixture " + name);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The headers of the recorded demo game's images, as its memory shows them
// (sizes as the images' headers give them).
inline FakeImageHeaders demoHeaders() {
    FakeImageHeaders headers;
    headers.byPath["/games/demo/demogame.exe"] = PeImage{PeImage::kMachineAmd64, 0x91000, false};
    headers.byPath["/games/demo/demobank.dll"] = PeImage{PeImage::kMachineAmd64, 0x20000, true};
    headers.byPath["/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/ntdll.dll"] =
        PeImage{PeImage::kMachineAmd64, 0x361000, true};
    headers.byPath["/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernelbase.dll"] =
        PeImage{PeImage::kMachineAmd64, 0x5E5000, true};
    return headers;
}
