// A program of its own, which tests/CMakeLists.txt has Wine present Windows 10
// to. It carries no manifest, so GetVersionExA answers it as Windows answers
// such a program: 6.2, build 9200.
#include "common/win32/WindowsApi.h"
#include "model/Trainer.h"
#include "process/win32/Win32SystemQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(KernelVersionWineTest, TheVersionQueryTellsTheKernelsNumbers) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    OSVERSIONINFOA told = {};
    told.dwOSVersionInfoSize = sizeof told;
    ASSERT_TRUE(GetVersionExA(&told));
#pragma GCC diagnostic pop
    ASSERT_EQ(told.dwMajorVersion * 100 + told.dwMinorVersion, 602u)
        << "Wine does not present Windows 10 to this program";

    Win32SystemQuery system;
    for (const VersionRecordKind kind : {VersionRecordKind::Extended, VersionRecordKind::Basic}) {
        VersionRecord record;
        ASSERT_TRUE(system.queryVersion(kind, record));
        EXPECT_EQ(record.majorVersion, 10u);
        EXPECT_EQ(record.minorVersion, 0u);
        EXPECT_GE(record.buildNumber, 10240u); // the first build of 10
        EXPECT_EQ(record.platformId, VersionRecord::kPlatformNt);
    }
    Trainer trainer;
    EXPECT_THAT(trainer.describeSystem(system), ::testing::StartsWith("Microsoft Windows 10 "));
}

} // namespace
