#pragma once

#include "e2e/linux/RunHarness.h"

#include <gtest/gtest.h>

namespace e2e {

// The fixture of every group: a folder of its own, and a skip that says what is missing.
class RunE2eTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The game and trainer-run of a test; the trainer's output goes to the artifacts when the test fails.
    std::filesystem::path folder;
    // The game's name in this test program: no other program's demo game (a
    // test of the Windows runtime, another engineer's) is ever taken for it.
    std::string gameName;
};

} // namespace e2e
