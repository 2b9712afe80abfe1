#include "tools/table_server/in_process.h"

#include <algorithm>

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
    if (!open)
        return;
    open = false;
    server.OnClosed(number);
}

void InProcessConnection::Write(const std::uint8_t* bytes, std::size_t size) {
    input.insert(input.end(), bytes, bytes + size);
    while (input.size() >= FrameSize) {
        WireFrame f;
        std::copy_n(input.begin(), FrameSize, f.bytes.begin());
        input.erase(input.begin(), input.begin() + FrameSize);
        if (deliver)
            deliver(f);
    }
}
