/*
 * Attaches to the server on construction and keeps the number it gets. Client frames go to
 * OnBytes, and server bytes are reassembled into frames for deliver. OnClosed is reported at most
 * once.
 */
#include "tools/table_server/in_process.h"


InProcessConnection::InProcessConnection(TableServer& s) : server(s) {
    number = server.Attach(*this);
}

InProcessConnection::~InProcessConnection() {
    Hangup();
}

void InProcessConnection::Send(const WireFrame& frame) {
    if (open)
        server.OnBytes(number, frame.bytes.data(), frame.bytes.size());
}

void InProcessConnection::Hangup() {
    // After the server's Close or an earlier Hangup, open is false and OnClosed is not called
    // again.
    if (!open)
        return;
    open = false;
    server.OnClosed(number);
}

void InProcessConnection::Write(const std::uint8_t* bytes, std::size_t size) {
    input.Add(bytes, size, [this](const WireFrame& f) {
        if (deliver)
            deliver(f);
    });
}
