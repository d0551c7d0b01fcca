#include "fakes/EventLog.h"
#include "fakes/FakeProcessSystem.h"
#include "fakes/FakeSystemQuery.h"
#include "process/ProcessEnumerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using Reports = std::vector<std::pair<std::string, uint32_t>>;

VersionRecord platform(uint32_t id) {
    VersionRecord v;
    v.platformId = id;
    return v;
}

// Keeps every process reported; answers false once `stopAfter` were reported.
class RecordingEnumerator final : public ProcessEnumerator {
public:
    using ProcessEnumerator::ProcessEnumerator;
    bool onProcess(std::string_view path, uint32_t processId) override {
        reports.emplace_back(std::string(path), processId);
        return reports.size() != stopAfter;
    }
    Reports reports;
    size_t stopAfter = 0;
};

class ProcessEnumeratorTest : public ::testing::Test {
protected:
    void useFamily(uint32_t platformId) { version.basic = platform(platformId); }
    void startTwo() {
        system.start({.id = 7, .path = "C:\\Games\\game.exe"});
        system.start({.id = 8, .path = "C:\\WINDOWS\\EXPLORER.EXE"});
    }

    EventLog events;
    FakeProcessSystem system{events};
    FakeSystemQuery version;
};

const Reports kBoth = {{"C:\\Games\\game.exe", 7}, {"C:\\WINDOWS\\EXPLORER.EXE", 8}};

} // namespace

TEST_F(ProcessEnumeratorTest, NtFamilyWalksThroughPsapiAndClosesEveryHandle) {
    useFamily(2);
    startTwo();
    {
        RecordingEnumerator walk(system, version);
        EXPECT_TRUE(walk.isNtFamily());
        EXPECT_TRUE(walk.loadLibraries());
        EXPECT_TRUE(walk.enumerateProcesses());
        EXPECT_EQ(walk.reports, kBoth);
        EXPECT_EQ(system.openHandles(), 0u);
    }
    EXPECT_EQ(version.calls, Calls{"GetVersionExA 148"});
    EXPECT_EQ(system.takeCalls(), (Calls{
                                      "LoadLibraryA PSAPI.DLL",
                                      "LoadLibraryA VDMDBG.DLL",
                                      "GetProcAddress VDMDBG.DLL VDMEnumTaskWOWEx",
                                      "GetProcAddress PSAPI.DLL EnumProcesses",
                                      "GetProcAddress PSAPI.DLL GetModuleFileNameExA",
                                      "GetProcAddress PSAPI.DLL GetModuleBaseNameA",
                                      "GetProcAddress PSAPI.DLL EnumProcessModules",
                                      "EnumProcesses 4096",
                                      "OpenProcess 0x410 7",
                                      "EnumProcessModules 7 1024",
                                      "GetModuleFileNameExA 7 260",
                                      "CloseHandle process 7",
                                      "OpenProcess 0x410 8",
                                      "EnumProcessModules 8 1024",
                                      "GetModuleFileNameExA 8 260",
                                      "CloseHandle process 8",
                                      "FreeLibrary VDMDBG.DLL",
                                      "FreeLibrary PSAPI.DLL",
                                  }));
}

TEST_F(ProcessEnumeratorTest, OtherFamilyWalksAToolhelpSnapshotAndLoadsNothing) {
    useFamily(1);
    startTwo();
    {
        RecordingEnumerator walk(system, version);
        EXPECT_FALSE(walk.isNtFamily());
        EXPECT_TRUE(walk.loadLibraries());
        EXPECT_TRUE(walk.enumerateProcesses());
        EXPECT_EQ(walk.reports, kBoth);
    }
    EXPECT_EQ(system.openHandles(), 0u);
    EXPECT_EQ(system.takeCalls(), (Calls{
                                      "GetModuleHandleA KERNEL32.DLL",
                                      "GetProcAddress KERNEL32.DLL CreateToolhelp32Snapshot",
                                      "GetProcAddress KERNEL32.DLL Process32First",
                                      "GetProcAddress KERNEL32.DLL Process32Next",
                                      "CreateToolhelp32Snapshot 2 0",
                                      "Process32First",
                                      "Process32Next",
                                      "Process32Next",
                                      "CloseHandle snapshot 0",
                                  }));
}

TEST_F(ProcessEnumeratorTest, OnlyPlatformTwoIsTheNtFamily) {
    for (const uint32_t id : {0u, 1u, 3u}) {
        useFamily(id);
        EXPECT_FALSE(RecordingEnumerator(system, version).isNtFamily()) << id;
    }
    version.basic.reset(); // the version cannot be had
    EXPECT_FALSE(RecordingEnumerator(system, version).isNtFamily());
}

TEST_F(ProcessEnumeratorTest, AWalkThatCannotBeMadeReportsNothing) {
    struct Case {
        const char* name;
        uint32_t platformId;
        std::function<void(FakeProcessSystem&)> breakIt;
        bool result;
    };
    const Case cases[] = {
        {"no PSAPI.DLL", 2, [](auto& s) { s.missingLibraries = {"PSAPI.DLL"}; }, false},
        {"no VDMDBG.DLL", 2, [](auto& s) { s.missingLibraries = {"VDMDBG.DLL"}; }, false},
        {"no VDMEnumTaskWOWEx", 2, [](auto& s) { s.missingEntries = {"VDMEnumTaskWOWEx"}; }, false},
        {"no EnumProcesses", 2, [](auto& s) { s.missingEntries = {"EnumProcesses"}; }, false},
        {"no GetModuleFileNameExA", 2, [](auto& s) { s.missingEntries = {"GetModuleFileNameExA"}; }, false},
        {"no GetModuleBaseNameA", 2, [](auto& s) { s.missingEntries = {"GetModuleBaseNameA"}; }, false},
        {"no EnumProcessModules", 2, [](auto& s) { s.missingEntries = {"EnumProcessModules"}; }, false},
        {"EnumProcesses fails", 2, [](auto& s) { s.enumProcessesFails = true; }, false},
        {"no CreateToolhelp32Snapshot", 1, [](auto& s) { s.missingEntries = {"CreateToolhelp32Snapshot"}; }, false},
        {"no Process32First", 1, [](auto& s) { s.missingEntries = {"Process32First"}; }, false},
        {"no Process32Next", 1, [](auto& s) { s.missingEntries = {"Process32Next"}; }, false},
        {"no snapshot", 1, [](auto& s) { s.snapshotFails = true; }, true},
    };
    for (const Case& c : cases) {
        EventLog log;
        FakeProcessSystem broken(log);
        broken.start({.id = 7, .path = "C:\\game.exe"});
        c.breakIt(broken);
        version.basic = platform(c.platformId);
        {
            RecordingEnumerator walk(broken, version);
            walk.loadLibraries();
            EXPECT_EQ(walk.enumerateProcesses(), c.result) << c.name;
            EXPECT_TRUE(walk.reports.empty()) << c.name;
            EXPECT_EQ(broken.openHandles(), 0u) << c.name;
        }
        EXPECT_EQ(broken.loadedLibraries(), 0u) << c.name;
    }
}

TEST_F(ProcessEnumeratorTest, NtProcessesThatCannotBeReadAreLeftOutWithoutTheImageNameCall) {
    useFamily(2);
    system.missingEntries = {"QueryFullProcessImageNameA"}; // before Vista
    system.start({.id = 1, .path = "C:\\system.exe", .refusesQuery = true});
    system.start({.id = 2, .path = "C:\\nomodules.exe", .noModules = true});
    system.start({.id = 3, .path = "C:\\nopath.exe", .noPath = true});
    system.start({.id = 4, .path = "C:\\game.exe"});
    system.start({.id = 5, .path = "C:\\elevated.exe", .refusesRead = true});
    RecordingEnumerator walk(system, version);
    walk.loadLibraries();
    EXPECT_TRUE(walk.enumerateProcesses());
    EXPECT_EQ(walk.reports, (Reports{{"C:\\game.exe", 4}}));
    EXPECT_EQ(system.openHandles(), 0u);
    const Calls calls = system.takeCalls();
    for (const char* closed : {"CloseHandle process 2", "CloseHandle process 3", "CloseHandle process 4"}) {
        EXPECT_EQ(std::count(calls.begin(), calls.end(), closed), 1) << closed;
    }
    // Looked up once, when process 2 first needed it; no limited open without it.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetProcAddress KERNEL32.DLL QueryFullProcessImageNameA"), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.starts_with("OpenProcess 0x1000"); }),
              0);
}

TEST_F(ProcessEnumeratorTest, NtWalkNamesByImageNameTheProcessesItsModuleCallsCannotName) {
    useFamily(2);
    system.start({.id = 1, .path = "C:\\system.exe", .refusesQuery = true});
    system.start({.id = 2, .path = "C:\\x64\\game.exe", .noModules = true}); // 64-bit, seen from 32-bit
    system.start({.id = 3, .path = "C:\\nopath.exe", .noPath = true});
    system.start({.id = 4, .path = "C:\\admin\\game.exe", .refusesRead = true}); // runs elevated
    system.start({.id = 5, .path = "C:\\hidden.exe", .noModules = true, .noImageName = true});
    system.start({.id = 6, .path = "C:\\" + std::string(300, 'a') + ".exe", .noModules = true}); // does not fit
    system.start({.id = 7, .path = "C:\\plain.exe"});
    RecordingEnumerator walk(system, version);
    walk.loadLibraries();
    static_cast<void>(system.takeCalls()); // the loads
    EXPECT_TRUE(walk.enumerateProcesses());
    EXPECT_EQ(walk.reports, (Reports{{"C:\\x64\\game.exe", 2},
                                     {"C:\\nopath.exe", 3},
                                     {"C:\\admin\\game.exe", 4},
                                     {"C:\\plain.exe", 7}}));
    EXPECT_EQ(system.openHandles(), 0u);
    const Calls calls = system.takeCalls();
    ASSERT_GT(calls.size(), 5u);
    const Calls afterLookups(calls.begin() + 5, calls.end()); // the five lookups of every walk come first
    EXPECT_EQ(afterLookups, (Calls{
                        "EnumProcesses 4096",
                        "OpenProcess 0x410 1",
                        "GetModuleHandleA KERNEL32.DLL",
                        "GetProcAddress KERNEL32.DLL QueryFullProcessImageNameA",
                        "OpenProcess 0x1000 1",
                        "OpenProcess 0x410 2",
                        "EnumProcessModules 2 1024",
                        "QueryFullProcessImageNameA 2 260",
                        "CloseHandle process 2",
                        "OpenProcess 0x410 3",
                        "EnumProcessModules 3 1024",
                        "GetModuleFileNameExA 3 260",
                        "QueryFullProcessImageNameA 3 260",
                        "CloseHandle process 3",
                        "OpenProcess 0x410 4",
                        "OpenProcess 0x1000 4",
                        "QueryFullProcessImageNameA 4 260",
                        "CloseHandle process 4",
                        "OpenProcess 0x410 5",
                        "EnumProcessModules 5 1024",
                        "QueryFullProcessImageNameA 5 260",
                        "CloseHandle process 5",
                        "OpenProcess 0x410 6",
                        "EnumProcessModules 6 1024",
                        "QueryFullProcessImageNameA 6 260",
                        "CloseHandle process 6",
                        "OpenProcess 0x410 7",
                        "EnumProcessModules 7 1024",
                        "GetModuleFileNameExA 7 260",
                        "CloseHandle process 7",
                    }));
}

TEST_F(ProcessEnumeratorTest, OnProcessAnsweringFalseEndsTheWalkWithEveryHandleClosed) {
    for (const uint32_t family : {1u, 2u}) {
        useFamily(family);
        RecordingEnumerator walk(system, version);
        walk.loadLibraries();
        startTwo();
        walk.stopAfter = 1;
        EXPECT_TRUE(walk.enumerateProcesses()) << family;
        EXPECT_EQ(walk.reports, (Reports{kBoth[0]})) << family;
        EXPECT_EQ(system.openHandles(), 0u) << family;
        system.exit(7);
        system.exit(8);
    }
}

TEST_F(ProcessEnumeratorTest, NtWalkVisitsAtMostTheFirst1024Ids) {
    useFamily(2);
    for (uint32_t id = 1; id <= 1500; ++id) {
        system.start({.id = id, .path = "C:\\p" + std::to_string(id) + ".exe"});
    }
    RecordingEnumerator walk(system, version);
    walk.loadLibraries();
    EXPECT_TRUE(walk.enumerateProcesses());
    ASSERT_EQ(walk.reports.size(), 1024u);
    EXPECT_EQ(walk.reports.back().second, 1024u);
}

TEST_F(ProcessEnumeratorTest, PathsAreCutToTheirBuffers) {
    const std::string longPath = "C:\\" + std::string(300, 'a') + ".exe";
    // PSAPI fills all 260 characters without a terminator; Toolhelp keeps its terminator.
    for (const auto& [family, kept] : {std::pair{2u, 260u}, std::pair{1u, 259u}}) {
        EventLog log;
        FakeProcessSystem machine(log);
        machine.start({.id = 5, .path = longPath});
        version.basic = platform(family);
        RecordingEnumerator walk(machine, version);
        walk.loadLibraries();
        EXPECT_TRUE(walk.enumerateProcesses());
        ASSERT_EQ(walk.reports.size(), 1u);
        EXPECT_EQ(walk.reports[0].first, longPath.substr(0, kept)) << family;
    }
}
