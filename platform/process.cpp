/*
 * Starts child programs with posix_spawn, passing this process's environment and an argv made of
 * the program path followed by the given arguments, and collects their exit status with waitpid.
 * StartProcessWithSocket wraps Spawn with a file action that puts one end of a fresh socket pair
 * at a chosen descriptor in the child, while the parent keeps the other end. ReapProcess folds a
 * wait status into a single exit code. ReapOnLoop polls from an event loop timer instead of
 * blocking.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/event_loop.h"

extern char** environ;

namespace {

ProcessStart Spawn(const std::string& program, const std::vector<std::string>& args,
                   const posix_spawn_file_actions_t* actions) {
    ProcessStart result;
    // argv points into program and args, so both must outlive the spawn call; the first entry
    // repeats the program path and a null pointer ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so program must be a path; it reports failure through its
    // return value rather than errno, which is why rc goes to strerror.
    int rc = posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), environ);
    if (rc != 0) {
        result.error = program + ": " + std::strerror(rc);
        return result;
    }
    result.started = true;
    result.pid = pid;
    return result;
}

} // namespace

ProcessStart StartProcess(const std::string& program, const std::vector<std::string>& args) {
    return Spawn(program, args, nullptr);
}

ProcessStart StartProcessWithSocket(const std::string& program,
                                    const std::vector<std::string>& args, int childFd) {
    int ends[2];
    // SOCK_CLOEXEC keeps both ends out of the child; only the dup2 file action brings one end in
    // at childFd, because the copy dup2 makes is not close-on-exec.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        ProcessStart failed;
        failed.error = program + ": socketpair: " + std::strerror(errno);
        return failed;
    }
    int child = ends[1];
    if (child == childFd) {
        // dup2 onto itself would keep close-on-exec.
        child = fcntl(ends[1], F_DUPFD_CLOEXEC, childFd + 1);
        close(ends[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child, childFd);
    ProcessStart result = Spawn(program, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its copy by now or never will, so the parent closes its copy of the child end
    // either way; otherwise the parent end would never see end of file.
    close(child);
    if (!result.started) {
        close(ends[0]);
        return result;
    }
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    result.socket = ends[0];
    return result;
}

std::optional<int> ReapProcess(int pid, bool wait) {
    int status = 0;
    pid_t rc;
    do {
        rc = waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (rc < 0 && errno == EINTR);
    // WNOHANG makes waitpid return 0 while the child still runs; that, and errors such as ECHILD,
    // both give nothing.
    if (rc <= 0) {
        return std::nullopt;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // Any other status here is a death by signal, so SIGKILL (9) gives 137.
    return 128 + WTERMSIG(status);
}

void ReapOnLoop(EventLoop& loop, int pid) {
    // The id sits in a shared_ptr because the callback must remove its own timer, and the id is
    // only known after AddTimer returns.
    auto timer = std::make_shared<TimerId>(0);
    *timer = loop.AddTimer(1000, [&loop, pid, timer] {
        pid_t rc = waitpid(pid, nullptr, WNOHANG);
        if (rc != 0 && !(rc < 0 && errno == EINTR)) { // ended, or not ours to wait for
            loop.RemoveTimer(*timer);
        }
    });
    loop.SetTimerEnabled(*timer, true);
}
