#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

TEST(StartProcess, PassesEachArgumentAsItStands) {
    // test(1) compares its arguments: 0 when equal. A shell would have split
    // or expanded them.
    const std::string odd = "a b;$(false) `x` \"q\" $HOME *";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{odd, "=", odd}, 0},
        {{odd, "=", "a"}, 1},
        {{"", "=", ""}, 0},
    };
    for (const Case& c : cases) {
        ProcessStart p = StartProcess("/usr/bin/test", c.args);
        ASSERT_TRUE(p.started) << p.error;
        EXPECT_EQ(ReapProcess(p.pid, true), c.exitCode) << c.args[2];
    }
}

TEST(StartProcess, ReportsAProgramThatCannotStart) {
    ProcessStart p = StartProcess("./no-such-dir/update.exe", {"x$y$"});
    EXPECT_FALSE(p.started);
    EXPECT_NE(p.error.find("update.exe"), std::string::npos);
    EXPECT_NE(p.error.find("No such file"), std::string::npos) << p.error;
}

TEST(ReapProcess, TellsARunningProcessFromAnEndedOne) {
    ProcessStart p = StartProcess("/bin/sleep", {"30"});
    ASSERT_TRUE(p.started) << p.error;
    EXPECT_EQ(ReapProcess(p.pid, false), std::nullopt);
    ASSERT_EQ(kill(p.pid, SIGTERM), 0);
    EXPECT_EQ(ReapProcess(p.pid, true), 128 + SIGTERM);
    EXPECT_EQ(ReapProcess(p.pid, false), std::nullopt) << "already reaped";
}

} // namespace
