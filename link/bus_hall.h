// The hall's window over the window bus.
#pragma once

#include <string>

#include "link/ports.h"

class WindowBusHall final : public HallBus {
public:
    explicit WindowBusHall(std::string busDir) : dir(std::move(busDir)) {}

    bool FindWindow(const std::string& caption) override;
    // A hall that does not answer within the send limit counts as there.
    bool Restore(const std::string& caption) override;
    bool Minimize(const std::string& caption) override;
    bool Post(const std::string& caption, std::uint32_t message) override;

private:
    bool SysCommand(const std::string& caption, std::uint32_t order);
    std::string dir;
};
