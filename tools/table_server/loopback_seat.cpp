/*
 * Blocking test helpers with deadlines. ChildProgram and TableServerProcess fork and exec
 * programs, and the server's stdout is piped so its first line gives the port. WaitExit reaps the
 * server. LoopbackSeat sends whole frames and reads frames out of a byte buffer. Each limit
 * becomes a deadline, and MsLeft converts it into poll timeouts.
 */
#include "tools/table_server/loopback_seat.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

// Clamps to 0 because a negative poll timeout would wait forever once the deadline has passed.
int MsLeft(Steady::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The program's name and its arguments, as exec takes them.
std::vector<char*> ArgvOf(const std::string& program, const std::vector<std::string>& args) {
    // The pointers point into program and args, so the result is valid only while they live.
    // const_cast is needed because exec takes char* const[].
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args) {
    // Built before fork, so the child only calls exec or _exit.
    std::vector<char*> argv = ArgvOf(program, args);
    pid = fork();
    if (pid == 0) {
        execvp(program.c_str(), argv.data());
        // 127 means exec failed. _exit skips the parent's stdio buffers and atexit handlers.
        _exit(127);
    }
}

ChildProgram::~ChildProgram() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

TableServerProcess::TableServerProcess(const std::string& program,
                                       const std::vector<std::string>& args, int limitMs) {
    int out[2];
    if (pipe(out) != 0)
        return;
    std::vector<char*> argv = ArgvOf(program, args);
    pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes its write end so read returns end of file if the child exits without
    // printing a line.
    close(out[1]);
    const auto end = Steady::now() + std::chrono::milliseconds(limitMs);
    std::string line;
    // Reads until a newline, a timeout or end of file. A first line "40123\n" sets port 40123, and
    // without a newline port stays 0.
    while (pid > 0 && line.find('\n') == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, MsLeft(end)) <= 0)
            break;
        char buffer[64];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (line.find('\n') != std::string::npos)
        port = static_cast<std::uint16_t>(std::stoul(line));
}

TableServerProcess::~TableServerProcess() {
    // Once WaitExit has reaped the child, it is not signalled or waited for again.
    if (pid > 0 && !exitCode) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

std::optional<int> TableServerProcess::WaitExit(int limitMs) {
    const auto end = Steady::now() + std::chrono::milliseconds(limitMs);
    while (pid > 0 && !exitCode) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // A child killed by SIGTERM (15) reports 143.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (MsLeft(end) == 0)
            break;
        usleep(20000);
    }
    return exitCode;
}

LoopbackSeat::LoopbackSeat(std::uint16_t port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Close();
}

LoopbackSeat::~LoopbackSeat() {
    Close();
}

void LoopbackSeat::Close() {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Retries after EINTR and continues after partial sends. Returns false once the seat is closed or
// send fails.
bool LoopbackSeat::Send(const WireFrame& frame) {
    std::size_t at = 0;
    while (fd >= 0 && at < FrameSize) {
        const ssize_t n = send(fd, frame.bytes.data() + at, FrameSize - at, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR)
            return false;
        if (n > 0)
            at += static_cast<std::size_t>(n);
    }
    return at == FrameSize;
}

std::optional<WireFrame> LoopbackSeat::Receive(int limitMs) {
    const auto end = Steady::now() + std::chrono::milliseconds(limitMs);
    // Bytes past one frame stay in input for the next call.
    while (fd >= 0 && input.size() < FrameSize) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, MsLeft(end)) <= 0)
            return std::nullopt;
        std::uint8_t buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        input.insert(input.end(), buffer, buffer + n);
    }
    if (input.size() < FrameSize)
        return std::nullopt;
    WireFrame f;
    std::copy_n(input.begin(), FrameSize, f.bytes.begin());
    input.erase(input.begin(), input.begin() + FrameSize);
    return f;
}

std::optional<std::vector<WireFrame>> LoopbackSeat::ReceiveUntil(std::uint8_t command,
                                                                 int limitMs) {
    const auto end = Steady::now() + std::chrono::milliseconds(limitMs);
    std::vector<WireFrame> frames;
    // Each Receive gets only the time left. On a timeout or end of stream, the frames collected so
    // far are discarded.
    while (auto f = Receive(MsLeft(end))) {
        frames.push_back(*f);
        if (f->command() == command)
            return frames;
    }
    return std::nullopt;
}
