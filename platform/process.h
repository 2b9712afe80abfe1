// Starting another program without a shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

class EventLoop;

struct ProcessStart {
    bool started = false;
    int pid = -1;
    std::string error; // why it did not start
    int socket = -1;   // this end of the socket pair of StartProcessWithSocket
};

// Starts program with args as its arguments, each passed as it stands (no
// shell, no expansion); does not wait for it.
ProcessStart StartProcess(const std::string& program, const std::vector<std::string>& args);

// As StartProcess, with one end of a connected stream socket pair as the
// child's descriptor childFd; the other end, non-blocking and closed on exec,
// is returned in socket for the caller to close.
ProcessStart StartProcessWithSocket(const std::string& program,
                                    const std::vector<std::string>& args, int childFd);

// The exit code of a started process once it has ended (128 + signal number
// when killed), or nothing while it runs. With wait, blocks until it ends.
std::optional<int> ReapProcess(int pid, bool wait);

// Reaps a started process from the loop once it has ended, so that no exited
// child stays behind; looks once a second. Its exit code is not kept.
void ReapOnLoop(EventLoop& loop, int pid);
