#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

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
