// The hall stand-in as a process for the end-to-end tests: its stdin takes
// orders, its stdout (and the launched program's) is read line by line.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// posix_spawn passes environ on, so the hall and client get the variables the fixtures set.
extern char** environ;

namespace e2e {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// QVRN_BUILD_DIR when set, else the current directory; programs are found below it.
inline std::string BuildDir() {
    const char* dir = std::getenv("QVRN_BUILD_DIR");
    return dir != nullptr ? dir : ".";
}

// The hall program with its stdin and stdout on pipes.
class HallProcess {
public:
    // The hall on bus launching program (the client unless given) with the
    // options and the launch line.
    HallProcess(const std::string& bus, const std::string& line,
                const std::string& program = BuildDir() + "/game/qvrn",
                const std::vector<std::string>& options = {}) {
        // Both pipes close on exec; the dup2 onto 0 and 1 gives the child inherited copies, so
        // only stdin and stdout reach the hall.
        int in[2], out[2];
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string hall = BuildDir() + "/tools/hall";
        // The argument list is hall --bus bus, one --arg per option, then --launch program line.
        std::vector<std::string> args = {hall, "--bus", bus};
        for (const std::string& o : options) {
            args.push_back("--arg");
            args.push_back(o);
        }
        args.insert(args.end(), {"--launch", program, line});
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, hall.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The child-side ends are closed here so that reads on output see end of file once the
        // hall and everything holding its stdout are gone.
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
        // Waits up to 30 s for the hall's "client started" line; lines up to it are taken.
        ClientPid();
    }
    // The client is killed first, then the hall, which is reaped so it leaves no zombie.
    ~HallProcess() {
        if (clientPid > 0) {
            kill(clientPid, SIGKILL);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(input);
        close(output);
    }

    void Order(const std::string& order) {
        std::string l = order + "\n";
        (void)write(input, l.data(), l.size());
    }

    // Waits for a printed line holding text after the lines already seen;
    // true when it came. Lines before it are taken.
    bool WaitFor(const std::string& text, int ms = 30000) {
        // Scanning resumes at taken; each line scanned, matching or not, is taken, so a later
        // WaitFor never sees it again.
        auto end = Steady::now() + milliseconds(ms);
        for (;;) {
            while (taken < lines.size()) {
                if (lines[taken++].find(text) != std::string::npos) {
                    return true;
                }
            }
            int left = static_cast<int>(
                std::chrono::duration_cast<milliseconds>(end - Steady::now()).count());
            // ReadMore fails on timeout or end of file, so a dead hall ends the wait early.
            if (left <= 0 || !ReadMore(left)) {
                return false;
            }
        }
    }

    // Reads what comes within ms; true when nothing new holds text.
    bool Quiet(const std::string& text, int ms) {
        // Reads for the full ms or until output ends, then checks only lines that arrived during
        // this call; on success all lines count as taken, on failure taken is left as it was.
        std::size_t from = lines.size();
        auto end = Steady::now() + milliseconds(ms);
        for (;;) {
            int left = static_cast<int>(
                std::chrono::duration_cast<milliseconds>(end - Steady::now()).count());
            if (left <= 0 || !ReadMore(left)) {
                break;
            }
        }
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) {
                return false;
            }
        }
        taken = lines.size();
        return true;
    }

    // The pid is parsed from the text after the line's last space and cached; it stays -1 if the
    // line never came.
    int ClientPid() {
        if (clientPid < 0 && WaitFor("client started, pid ")) {
            const std::string& l = lines[taken - 1];
            clientPid = std::stoi(l.substr(l.rfind(' ') + 1));
        }
        return clientPid;
    }

    std::vector<std::string> lines;
    pid_t pid = -1;

private:
    // Bytes after the last newline wait in partial: reading "ab\ncd" adds the line "ab" and leaves
    // "cd" until its newline comes.
    bool ReadMore(int ms) {
        pollfd p{output, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) {
            return false;
        }
        char buf[512];
        ssize_t n = read(output, buf, sizeof buf);
        if (n <= 0) {
            return false;
        }
        partial.append(buf, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = partial.find('\n')) != std::string::npos) {
            lines.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
        }
        return true;
    }

    int input = -1;
    int output = -1;
    std::string partial;
    std::size_t taken = 0;
    int clientPid = -1;
};

// kill with signal 0 only checks that the process exists, so failure means it is gone; checked
// every 20 ms until ms runs out.
inline bool Gone(int pid, int ms) {
    auto end = Steady::now() + milliseconds(ms);
    while (Steady::now() < end) {
        if (kill(pid, 0) != 0) {
            return true;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
}

} // namespace e2e
