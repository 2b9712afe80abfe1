// Test peers around the table-server program: the program started with its
// port read from its first line, another program found on PATH, and a raw
// seat that speaks frames to the server over loopback. Blocking calls with
// time limits; tests only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/wire_frame.h"

// The table-server program, stopped (SIGTERM) and reaped on destruction.
class TableServerProcess {
public:
    // Starts program with args (add "--port", "0"); waits up to limitMs for the port.
    TableServerProcess(const std::string& program, const std::vector<std::string>& args,
                       int limitMs);
    ~TableServerProcess();
    TableServerProcess(const TableServerProcess&) = delete;
    TableServerProcess& operator=(const TableServerProcess&) = delete;

    std::uint16_t Port() const { return port; }
    // The exit code once it ends by itself within limitMs, or nothing.
    std::optional<int> WaitExit(int limitMs);

private:
    int pid = -1;
    std::uint16_t port = 0;
    std::optional<int> exitCode;
};

// A program found on PATH, stopped (SIGTERM) and reaped on destruction.
class ChildProgram {
public:
    ChildProgram(const std::string& program, const std::vector<std::string>& args);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    bool Started() const { return pid > 0; }

private:
    int pid = -1;
};

// One raw connection to 127.0.0.1:port.
class LoopbackSeat {
public:
    explicit LoopbackSeat(std::uint16_t port);
    ~LoopbackSeat();
    LoopbackSeat(const LoopbackSeat&) = delete;
    LoopbackSeat& operator=(const LoopbackSeat&) = delete;

    bool Connected() const { return fd >= 0; }
    bool Send(const WireFrame& frame);
    // The next frame, or nothing after limitMs or at the end of the stream.
    std::optional<WireFrame> Receive(int limitMs);
    // Frames until one with the command arrives (it is the last), or nothing.
    std::optional<std::vector<WireFrame>> ReceiveUntil(std::uint8_t command, int limitMs);
    void Close();

private:
    int fd = -1;
    std::vector<std::uint8_t> input;
};
