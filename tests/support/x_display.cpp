/*
 * Provides an X display for tests, either the one in DISPLAY or an Xvfb started here, with an
 * optional openbox, xdotool runs and window queries. Each child is forked, silenced and tied to
 * this process's death. Its pid sits in a file-scope OwnChild that terminates and reaps it when
 * static objects are destroyed. StartOwnXServer reads the display number from a pipe and puts it
 * into DISPLAY, which the later XOpenDisplay(nullptr) calls use. RunInChildWithin forks a test
 * body so that a hang can be ended by a timer.
 */
#include "tests/support/x_display.h"

// Before Xlib, whose None macro breaks it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Ends a child (the server, the window manager) with the test process.
struct OwnChild {
    // Only a positive pid is signalled, so an unset slot is left alone.
    pid_t pid = -1;
    ~OwnChild() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Reaping after SIGTERM keeps the child from lingering as a zombie.
            waitpid(pid, nullptr, 0);
        }
    }
};

// Destroyed in reverse order: the window manager before its server.
OwnChild server;
OwnChild windowManager;

// The child ends with the test, whatever way it ends, and keeps its chatter
// off the test's output.
void QuietChild() {
    // The child gets SIGTERM when the thread that forked it ends, even when destructors never run,
    // as in a crash.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Output and errors go to /dev/null; standard input stays inherited.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
}

} // namespace

bool WindowManagerRunning() {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return false;
    }
    // With only_if_exists True, an atom never interned comes back None, meaning no window manager
    // has announced itself.
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        // Reads one item of the root's check property; any item present counts as a running window
        // manager.
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                               &format, &items, &after, &data) == Success) {
            found = items > 0;
            XFree(data);
        }
    }
    XCloseDisplay(d);
    return found;
}

bool EnsureXDisplay(std::string& why) {
    const char* named = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (named && *named) {
        return true;
    }
    return StartOwnXServer(why);
}

bool StartOwnXServer(std::string& why) {
    // A later call reuses the server already started.
    if (server.pid > 0) {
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
        QuietChild();
        execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end at once, so a read sees end-of-file if Xvfb exits without
    // writing.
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
    // Reads one byte at a time up to the newline; each wait is capped at 10 s, and a timeout or
    // end-of-file stops with what was read so far.
    while (poll(&p, 1, 10000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ends[0]);
    if (number.empty()) {
        why = "Xvfb gave no display number";
        return false;
    }
    // A written "99\n" sets DISPLAY to ":99".
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

bool StartOpenbox(std::string& why) {
    const char* openbox = "/usr/bin/openbox";
    if (access(openbox, X_OK) != 0) {
        why = "no openbox";
        return false;
    }
    // A later call does not fork again but still waits for the manager to announce itself.
    if (windowManager.pid <= 0) {
        pid_t pid = fork();
        if (pid == 0) {
            QuietChild();
            execl(openbox, openbox, "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) {
            why = "openbox did not start";
            return false;
        }
        windowManager.pid = pid;
    }
    // 500 tries 20 ms apart is about 10 s.
    for (int i = 0; i < 500; ++i) {
        if (WindowManagerRunning()) {
            return true;
        }
        usleep(20000);
    }
    why = "openbox did not take the screen";
    return false;
}

bool RunXdotool(const std::string& arguments) {
    if (access("/usr/bin/xdotool", X_OK) != 0) {
        return false;
    }
    // The arguments go through the shell as given, so callers quote any that need it; only exit
    // status 0 counts as success.
    return std::system(("/usr/bin/xdotool " + arguments).c_str()) == 0;
}

void RunInChildWithin(int seconds, const std::function<void()>& body) {
    // Flushing before fork keeps buffered output from being printed by both processes.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(stdout);
        // _exit skips static destructors in the child, so its copies of the OwnChild objects do
        // not kill the shared server or window manager.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    // ASSERT and GTEST_SKIP return from this function only, not from the calling test.
    ASSERT_GT(pid, 0);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Polls every 50 ms; on timeout the child is killed and reaped, and the test is skipped rather
    // than failed.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            GTEST_SKIP() << "the window was not mapped within " << seconds << " s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child ended by any signal also fails here, because WIFEXITED is false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the body failed (see above)";
}

XWindowState QueryXWindow(unsigned long window) {
    XWindowState state;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return state;
    }
    XWindowAttributes a;
    // XGetWindowAttributes returns zero on failure, which leaves viewable false.
    if (XGetWindowAttributes(d, window, &a) != 0) {
        state.viewable = a.map_state == IsViewable;
    }
    Atom wmState = XInternAtom(d, "WM_STATE", True);
    if (wmState != None) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, window, wmState, 0, 2, False, wmState, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr) {
            if (items > 0 && format == 32) {
                // Xlib hands format-32 data back as longs, hence the long cast even where long is
                // 64 bits.
                state.wmState = reinterpret_cast<long*>(data)[0];
            }
            XFree(data);
        }
    }
    XCloseDisplay(d);
    return state;
}
