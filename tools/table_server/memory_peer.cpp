/*
 * Registers itself as the link's peer. Each connect of the link becomes a fresh server connection
 * after any old one is closed. Bytes are passed both ways only while number >= 0.
 */
#include "tools/table_server/memory_peer.h"

MemoryTablePeer::MemoryTablePeer(TableServer& s, MemoryLink& l) : server(s), link(l) {
    link.peer = this;
}

MemoryTablePeer::~MemoryTablePeer() {
    if (link.peer == this)
        link.peer = nullptr;
    OnClientClose();
}

bool MemoryTablePeer::OnConnect(const std::string&, std::uint16_t) {
    OnClientClose();
    number = server.Attach(*this);
    return true;
}

void MemoryTablePeer::OnReceive(std::span<const std::uint8_t> bytes) {
    if (number >= 0)
        server.OnBytes(number, bytes.data(), bytes.size());
}

void MemoryTablePeer::OnClientClose() {
    if (number < 0)
        return;
    // number is cleared before OnClosed, so a Close from the server inside it finds nothing open.
    const int closing = number;
    number = -1;
    server.OnClosed(closing);
}

void MemoryTablePeer::Write(const std::uint8_t* bytes, std::size_t size) {
    if (number >= 0)
        link.PeerWrite({bytes, size});
}

// A close from the server side ends the link without calling OnClosed.
void MemoryTablePeer::Close() {
    if (number < 0)
        return;
    number = -1;
    link.PeerClose();
}
