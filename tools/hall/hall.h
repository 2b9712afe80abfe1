// A stand-in for the game hall: owns the hall's window on a bus, starts a
// client with a launch line, prints every message it gets and posts the
// hall's orders to the client's window.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "platform/window_bus.h"

inline constexpr char HallWindowCaption[] = "Morvessa";
inline constexpr char ClientWindowCaption[] = "qvrn";

class Hall {
public:
    // Prints to out (one line per event, with its time).
    Hall(EventLoop& loop, std::string busDir, std::FILE* out);

    bool Open(std::string& error);
    const std::string& BusFolder() const { return busDir; }

    // Starts program with the options and then the line as its arguments, no
    // shell; the client finds this bus through QVRN_BUS_DIR.
    bool Launch(const std::string& program, const std::vector<std::string>& options,
                const std::string& line, std::string& error);

    // One order: a message code (22, 771, 1024, 1125) posted to the client,
    // "mute" (sends get no answer) or "quit" (the hall's window goes away).
    // False for an order it does not know.
    bool Order(std::string_view order);

    // Checks whether the client has ended; its exit code once it has.
    std::optional<int> PollClient();

    bool Minimised() const { return minimised; }
    bool Quit() const { return quit; }
    const std::vector<BusMessage>& Received() const { return received; }

private:
    std::int32_t OnMessage(const BusMessage& m);
    void Print(const std::string& text);

    EventLoop& loop;
    std::string busDir;
    std::FILE* out;
    std::optional<BusWindow> window;
    std::vector<BusMessage> received;
    bool minimised = false;
    bool quit = false;
    int clientPid = -1;
    std::optional<int> clientExit;
};

// The name of a hall message code, or "".
const char* HallMessageName(std::uint32_t code);
