/*
 * Passes the hall window requests to the window bus kept in dir. Restore and Minimize send a
 * system command, and Post posts a message.
 */
#include "link/bus_hall.h"

#include <cstdio>

#include "platform/window_bus.h"

bool WindowBusHall::FindWindow(const std::string& caption) {
    return FindBusWindow(dir, caption);
}

bool WindowBusHall::SysCommand(const std::string& caption, std::uint32_t order) {
    BusAnswer a = SendBusMessage(dir, caption, WmSysCommand, order);
    // Delivered and NoAnswer count as success. Failed prints the bus error and fails. NoWindow
    // fails without a message.
    switch (a.result) {
    case BusResult::Delivered:
        return true;
    case BusResult::NoAnswer:
        // Repaired: a hall that hangs no longer holds the client for ever.
        std::fprintf(stderr, "qvrn: the hall window did not answer within 2 s\n");
        return true;
    case BusResult::Failed:
        std::fprintf(stderr, "qvrn: the hall window: %s\n", a.error.c_str());
        return false;
    case BusResult::NoWindow:
        break;
    }
    return false;
}

bool WindowBusHall::Restore(const std::string& caption) {
    return SysCommand(caption, ScRestore);
}

bool WindowBusHall::Minimize(const std::string& caption) {
    return SysCommand(caption, ScMinimize);
}

bool WindowBusHall::Post(const std::string& caption, std::uint32_t message) {
    // Only a delivered post counts; every other result is false.
    return PostBusMessage(dir, caption, message).result == BusResult::Delivered;
}
