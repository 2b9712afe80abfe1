/*
 * Acts as the hall end of a message bus. It opens the hall's window on a bus directory, starts the
 * client program with that directory in its environment, and logs each received message with a
 * local time stamp. Orders can post one of four codes to the client window, stop answering, or
 * close the window. PollClient checks for the client's exit without waiting and keeps the exit
 * code once it has been seen.
 */
#include "tools/hall/hall.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/process.h"

// Returns an empty string for unlisted codes. OnMessage checks for that by the first character.
const char* HallMessageName(std::uint32_t code) {
    switch (code) {
    case 22:
        return "HallConnecting";
    case 771:
        return "HallConnected";
    case 1024:
        return "HallIdle";
    case 1125:
        return "HallInGame";
    case 1126:
        return "HallVerifying";
    case WmSysCommand:
        return "WM_SYSCOMMAND";
    default:
        return "";
    }
}

Hall::Hall(EventLoop& l, std::string dir, std::FILE* o) : loop(l), busDir(std::move(dir)), out(o) {}

// Any failure drops the window, so a hall that failed to open holds none. A window already owned
// by another hall gets its own message.
bool Hall::Open(std::string& error) {
    window.emplace(loop, busDir, HallWindowCaption);
    if (window->GetState() != BusWindow::State::Open) {
        error = window->GetState() == BusWindow::State::Taken
                    ? std::string("another hall owns the window on this bus")
                    : window->Error();
        window.reset();
        return false;
    }
    // The handler is installed only after the window has opened.
    window->SetWindowProc([this](const BusMessage& m) { return OnMessage(m); });
    Print("hall window open");
    return true;
}

bool Hall::Launch(const std::string& program, const std::vector<std::string>& options,
                  const std::string& line, std::string& error) {
    // The variable is set in this process before the client starts, so the client inherits the bus
    // directory.
    setenv("QVRN_BUS_DIR", busDir.c_str(), 1);
    std::vector<std::string> args = options;
    // The launch line goes after the options, as the last argument.
    args.push_back(line);
    ProcessStart start = StartProcess(program, args);
    if (!start.started) {
        error = start.error;
        return false;
    }
    clientPid = start.pid;
    Print("client started, pid " + std::to_string(clientPid));
    return true;
}

std::int32_t Hall::OnMessage(const BusMessage& m) {
    // Every message is kept and answered with 0.
    received.push_back(m);
    std::string text = "<- " + std::to_string(m.code);
    if (const char* name = HallMessageName(m.code); name[0] != '\0') {
        text += std::string(" ") + name;
    }
    // A restore or minimise command updates minimised and is logged by name. For any other
    // message, wparam and lparam are printed if either is nonzero.
    if (m.code == WmSysCommand && (m.wparam == ScRestore || m.wparam == ScMinimize)) {
        minimised = m.wparam == ScMinimize;
        text += minimised ? " SC_MINIMIZE: minimised" : " SC_RESTORE: restored";
    } else if (m.wparam != 0 || m.lparam != 0) {
        // Appended piece by piece: GCC 12 warns falsely about the sum.
        text += ' ';
        text += std::to_string(m.wparam);
        text += ' ';
        text += std::to_string(m.lparam);
    }
    Print(text);
    return 0;
}

bool Hall::Order(std::string_view order) {
    if (order == "mute") {
        // The window stays open but stops answering sends.
        if (window) {
            window->SetAnswering(false);
        }
        Print("muted: sends get no answer");
        return true;
    }
    if (order == "quit") {
        // Dropping the window closes it, and quit tells the caller to stop.
        window.reset();
        quit = true;
        Print("hall window gone");
        return true;
    }
    // Only these four codes can be posted. Any other order returns false.
    for (std::uint32_t code : {22u, 771u, 1024u, 1125u}) {
        if (order == std::to_string(code)) {
            BusAnswer a = PostBusMessage(busDir, ClientWindowCaption, code);
            std::string text = "-> " + std::to_string(code) + " " + HallMessageName(code);
            // A missing client window and any other failed delivery are reported in the log line
            // rather than returned.
            if (a.result == BusResult::NoWindow) {
                text += ": no client window";
            } else if (a.result != BusResult::Delivered) {
                text += ": " + a.error;
            }
            Print(text);
            return true;
        }
    }
    return false;
}

std::optional<int> Hall::PollClient() {
    // Once an exit code has been seen, the process is not reaped again. A pid of 0 means no client
    // was started.
    if (!clientExit && clientPid > 0) {
        clientExit = ReapProcess(clientPid, false);
        if (clientExit) {
            Print("client ended with exit code " + std::to_string(*clientExit));
        }
    }
    return clientExit;
}

void Hall::Print(const std::string& text) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The milliseconds are taken from the same instant as the seconds, giving lines such as
    // "14:03:07.042 text".
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::fprintf(out, "%02d:%02d:%02d.%03d %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec, ms,
                 text.c_str());
    // Each line is flushed, so the log is current even if the process is killed.
    std::fflush(out);
}
