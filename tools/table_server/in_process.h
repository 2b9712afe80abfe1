// A connection to the table server inside one process: the frames the
// server writes reach `deliver` one by one, and frames from the client go
// in through Send.
#pragma once

#include <functional>

#include "tools/table_server/table_server.h"

class InProcessConnection final : public ServerConnection {
public:
    explicit InProcessConnection(TableServer& server);
    ~InProcessConnection() override;

    // A whole frame from the client.
    void Send(const WireFrame& frame);
    // The client's end closes.
    void Hangup();

    void Write(const std::uint8_t* bytes, std::size_t size) override;
    void Close() override { open = false; }

    std::function<void(const WireFrame&)> deliver;
    bool Open() const { return open; }

private:
    TableServer& server;
    int number = 0;
    bool open = true;
    FrameCutter input;
};
