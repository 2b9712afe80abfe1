/*
 * Tests the process helpers. StartProcess runs a program with an argument list and reports any
 * failure in a ProcessStart. ReapProcess waits for or polls a child and gives its exit code.
 * StartProcessWithSocket also hands the child one end of a socket on a chosen descriptor. The
 * argument cases run through test(1), so its exit code shows whether each argument arrived
 * unchanged.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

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
        // Waiting for the exit gives 0 when the two compared strings matched and 1 when they did
        // not.
        EXPECT_EQ(ReapProcess(p.pid, true), c.exitCode) << c.args[2];
    }
}

TEST(StartProcess, ReportsAProgramThatCannotStart) {
    // The "$" signs in the argument must have no effect; the error names the program and carries
    // the system's reason.
    ProcessStart p = StartProcess("./no-such-dir/update.exe", {"x$y$"});
    EXPECT_FALSE(p.started);
    EXPECT_NE(p.error.find("update.exe"), std::string::npos);
    EXPECT_NE(p.error.find("No such file"), std::string::npos) << p.error;
}

TEST(ReapProcess, TellsARunningProcessFromAnEndedOne) {
    ProcessStart p = StartProcess("/bin/sleep", {"30"});
    ASSERT_TRUE(p.started) << p.error;
    // Polling without waiting gives nullopt while the child is still running.
    EXPECT_EQ(ReapProcess(p.pid, false), std::nullopt);
    ASSERT_EQ(kill(p.pid, SIGTERM), 0);
    // A child ended by a signal reports 128 plus the signal number.
    EXPECT_EQ(ReapProcess(p.pid, true), 128 + SIGTERM);
    EXPECT_EQ(ReapProcess(p.pid, false), std::nullopt) << "already reaped";
}

TEST(StartProcessWithSocket, TheChildTalksOnTheDescriptorItIsGiven) {
    // Two descriptor numbers show that the child's end lands on whichever one is asked for.
    for (int childFd : {3, 7}) {
        std::string fd = std::to_string(childFd);
        ProcessStart p = StartProcessWithSocket(
            "/bin/sh", {"-c", "read line <&" + fd + "; echo \"got $line\" >&" + fd}, childFd);
        ASSERT_TRUE(p.started) << p.error;
        ASSERT_GE(p.socket, 0);
        EXPECT_TRUE(fcntl(p.socket, F_GETFD) & FD_CLOEXEC);
        EXPECT_TRUE(fcntl(p.socket, F_GETFL) & O_NONBLOCK);
        ASSERT_EQ(write(p.socket, "hi\n", 3), 3);
        std::string got;
        char c;
        pollfd pfd{p.socket, POLLIN, 0};
        // Reads one byte at a time until the ten-second poll times out or a read stops returning a
        // byte, as happens when the shell exits and closes its end.
        while (poll(&pfd, 1, 10000) > 0 && read(p.socket, &c, 1) == 1) {
            got += c;
        }
        EXPECT_EQ(got, "got hi\n") << "descriptor " << childFd;
        EXPECT_EQ(ReapProcess(p.pid, true), 0);
        close(p.socket);
    }
}

TEST(StartProcessWithSocket, ReportsAProgramThatCannotStart) {
    ProcessStart p = StartProcessWithSocket("./no-such-dir/qvrn-web", {}, 3);
    EXPECT_FALSE(p.started);
    // On failure no socket is left open, so the descriptor is -1.
    EXPECT_EQ(p.socket, -1);
    EXPECT_NE(p.error.find("No such file"), std::string::npos) << p.error;
}

} // namespace
