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
};

} // namespace e2e
