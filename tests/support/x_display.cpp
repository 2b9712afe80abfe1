#include "tests/support/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Ends the server with the test process.
struct OwnServer {
    pid_t pid = -1;
    ~OwnServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

OwnServer server;

} // namespace

bool EnsureXDisplay(std::string& why) {
    const char* named = std::getenv("DISPLAY");
    if (named && *named) {
        return true;
    }
    const char* xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) {
        why = "no DISPLAY and no Xvfb";
        return false;
    }
    int ends[2];
    if (pipe(ends) != 0) {
        why = "pipe failed";
        return false;
    }
    // -displayfd picks a free display number and writes it to the pipe, so
    // servers of tests run at once never collide.
    std::string fd = std::to_string(ends[1]);
    pid_t pid = fork();
    if (pid == 0) {
        // The server ends with the test, whatever way it ends, and keeps its
        // chatter off the test's output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        why = "Xvfb did not start";
        return false;
    }
    server.pid = pid;
    std::string number;
    char c;
    pollfd p{ends[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ends[0]);
    if (number.empty()) {
        why = "Xvfb gave no display number";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}
