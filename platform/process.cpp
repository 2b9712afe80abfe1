#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/event_loop.h"

extern char** environ;

ProcessStart StartProcess(const std::string& program, const std::vector<std::string>& args) {
    ProcessStart result;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        result.error = program + ": " + std::strerror(rc);
        return result;
    }
    result.started = true;
    result.pid = pid;
    return result;
}

std::optional<int> ReapProcess(int pid, bool wait) {
    int status = 0;
    pid_t rc;
    do {
        rc = waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) {
        return std::nullopt;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

void ReapOnLoop(EventLoop& loop, int pid) {
    auto timer = std::make_shared<TimerId>(0);
    *timer = loop.AddTimer(1000, [&loop, pid, timer] {
        pid_t rc = waitpid(pid, nullptr, WNOHANG);
        if (rc != 0 && !(rc < 0 && errno == EINTR)) { // ended, or not ours to wait for
            loop.RemoveTimer(*timer);
        }
    });
    loop.SetTimerEnabled(*timer, true);
}
