// Window messages between the programs of one user: every named window
// listens on a local socket named after its caption in the bus folder. A
// posted message is one packet on a connection of its own; a sent message
// waits on its connection for the receiver's answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"

// One message: exactly one 16-byte packet, four little-endian words.
struct BusMessage {
    std::uint32_t code = 0;
    std::uint32_t wparam = 0;
    std::int32_t lparam = 0;
    std::uint32_t flags = 0; // BusSent: the sender waits for an answer

    bool operator==(const BusMessage&) const = default;
};

inline constexpr std::uint32_t BusSent = 1;
inline constexpr std::size_t BusPacketSize = 16;

// The system command and its two orders that the hall link sends.
inline constexpr std::uint32_t WmSysCommand = 0x0112;
inline constexpr std::uint32_t ScMinimize = 0xF020;
inline constexpr std::uint32_t ScRestore = 0xF120;

// How long a sent message waits for its answer.
inline constexpr std::uint32_t BusSendLimitMs = 2000;

// The bus folder: $QVRN_BUS_DIR when set, else "qvrn-bus" in UserRuntimeDir
// (made with mode 0700). The folder must belong to this user and be closed
// to others; empty, with the reason in error, when it is not.
std::string BusDir(std::string& error);

// The socket of a caption in dir: the caption percent-encoded (every byte
// but letters, digits, "-" and "_"). Empty when the path is too long.
std::string BusSocketPath(const std::string& dir, std::string_view caption);

// A window procedure: answers a message (the answer goes back to a sender).
using WindowProc = std::function<std::int32_t(const BusMessage&)>;

// A named window on the bus. Messages reach its procedure from the event
// loop (also from nested pumps), in the order they were delivered; never
// while the thread blocks. At most one window per caption and bus: the
// owner holds a lock beside the socket, and the next owner replaces a stale
// socket file.
class BusWindow {
public:
    enum class State { Open, Taken, Failed };

    BusWindow(EventLoop& loop, const std::string& dir, std::string_view caption);
    ~BusWindow();
    BusWindow(const BusWindow&) = delete;
    BusWindow& operator=(const BusWindow&) = delete;

    State GetState() const;
    const std::string& Error() const;

    // Installs proc and returns the procedure it replaces. A new window's
    // procedure answers 0 to everything.
    WindowProc SetWindowProc(WindowProc proc);

    // While off, sent messages get no answer (a window that hangs); their
    // senders give up on their own.
    void SetAnswering(bool on);

    // Stops listening and removes the socket file.
    void Close();

private:
    struct Impl;
    std::shared_ptr<Impl> impl;
};

enum class BusResult { Delivered, NoWindow, NoAnswer, Failed };

struct BusAnswer {
    BusResult result = BusResult::Failed;
    std::int32_t value = 0; // the answer of a sent message
    std::string error;      // why it failed
};

// True when a window with the caption listens on the bus.
bool FindBusWindow(const std::string& dir, std::string_view caption);

// Delivers the message and returns at once.
BusAnswer PostBusMessage(const std::string& dir, std::string_view caption, std::uint32_t code,
                         std::uint32_t wparam = 0, std::int32_t lparam = 0);

// Delivers the message and waits, without running events, until the window
// has answered or limitMs have passed (NoAnswer).
BusAnswer SendBusMessage(const std::string& dir, std::string_view caption, std::uint32_t code,
                         std::uint32_t wparam = 0, std::int32_t lparam = 0,
                         std::uint32_t limitMs = BusSendLimitMs);
