#pragma once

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
