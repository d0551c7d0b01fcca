#include "process/linux/PermissionDiagnosis.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

const PermissionAdvice kAdvice{"/home/p/Trainers/Demo.exe", "/usr/bin/trainer-run"};

TEST(PermissionDiagnosisTest, EachSettingIsNamedWithTheWaysOutThatHelpUnderIt) {
    struct Case {
        std::optional<int> scope;
        std::vector<std::string> says;
        std::vector<std::string> never;
    };
    const std::string launch = "trainer-run /home/p/Trainers/Demo.exe -- %command%";
    const std::string setcap = "sudo setcap cap_sys_ptrace=eip /usr/bin/trainer-run";
    const Case cases[] = {
        {1, {"kernel.yama.ptrace_scope = 1", launch, setcap, "sudo sysctl kernel.yama.ptrace_scope=0"}, {}},
        // Only administrators: being the launcher does not help without lowering it.
        {2, {"kernel.yama.ptrace_scope = 2", setcap, "sudo sysctl kernel.yama.ptrace_scope=1", launch},
         {"ptrace_scope=0"}},
        {3, {"kernel.yama.ptrace_scope = 3", "restart"}, {launch, setcap}},
        // No Yama (or ptrace_scope 0): it is the game's owner or its protection.
        {std::nullopt, {"another user", setcap}, {"ptrace_scope"}},
        {0, {"another user"}, {"ptrace_scope"}},
    };
    for (const Case& c : cases) {
        const std::string text = permissionDiagnosis(EPERM, c.scope, kAdvice);
        for (const std::string& part : c.says) {
            EXPECT_NE(text.find(part), std::string::npos) << c.scope.value_or(-1) << ": " << text;
        }
        for (const std::string& part : c.never) {
            EXPECT_EQ(text.find(part), std::string::npos) << c.scope.value_or(-1) << ": " << text;
        }
    }
}

TEST(PermissionDiagnosisTest, AnotherRefusalIsTheSystemsOwnText) {
    EXPECT_EQ(permissionDiagnosis(ENOENT, 1, kAdvice), "No such file or directory");
    EXPECT_NE(permissionDiagnosis(EACCES, 1, kAdvice).find("ptrace_scope = 1"), std::string::npos);
}

} // namespace
