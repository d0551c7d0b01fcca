#include "e2e/linux/RunE2e.h"

#include <unistd.h>

namespace e2e {

void RunE2eTest::SetUp() {
    if (const std::string missing = missingForRun(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    folder = std::filesystem::temp_directory_path() /
             ("trainer-run-e2e-" + std::to_string(getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    gameName = "rg" + std::to_string(getpid()) + ".exe";
}

void RunE2eTest::TearDown() {
    if (folder.empty()) {
        return;
    }
    if (HasFailure()) {
        // What trainer-run and the game said, for whoever reads the failure.
        const std::filesystem::path kept = runPaths().artifacts / folder.filename();
        std::filesystem::create_directories(kept);
        for (const char* log : {"trainer-run.log", "game.log"}) {
            std::error_code ignored;
            std::filesystem::copy_file(folder / log, kept / log, std::filesystem::copy_options::overwrite_existing,
                                       ignored);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace e2e
