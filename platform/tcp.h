// A non-blocking TCP client with the states and events of the original
// socket control, on the event loop; and an in-memory pair for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/event_loop.h"

// TcpLink::State().
enum : int {
    TcpClosed = 0,
    TcpConnecting = 6,
    TcpConnected = 7,
    TcpClosing = 8, // the peer closed its side
    TcpError = 9,
};

class TcpLink {
public:
    virtual ~TcpLink() = default;

    virtual int State() const = 0;
    // Closes any current connection, then starts one: numeric addresses at
    // once, host names after their lookup. State 6, later 7 or 9.
    virtual void Connect(const std::string& host, std::uint16_t port) = 0;
    // State 0 on return. Output still buffered is flushed, the sending side
    // shut down and the input drained before the socket is really closed, so
    // the peer sees an orderly end and keeps what was sent.
    virtual void Close() = 0;
    // Appends the bytes to the out-buffer, which is written whole and in
    // order as the socket takes it. Only while connected; otherwise nothing.
    // A write error gives state 9.
    virtual void SendData(std::span<const std::uint8_t> bytes) = 0;
    // Takes at most out.size() of the bytes waiting; returns the count.
    virtual std::size_t GetData(std::span<std::uint8_t> out) = 0;
    // Bytes already in the out-buffer, not yet taken by the socket.
    virtual std::size_t Unsent() const = 0;
    // A data event that left bytes unread pauses further data events until
    // this is called.
    virtual void ResumeData() = 0;

    // Data arrived: the argument is the number of bytes available now.
    std::function<void(std::size_t)> onData;
    // The peer closed its side (state 8).
    std::function<void()> onClose;
};

// The real socket over the loop's descriptor watches. Host names resolve
// with getaddrinfo_a, polled from the loop. A send buffer size of 0 keeps
// the system's.
std::unique_ptr<TcpLink> MakeSocketLink(EventLoop& loop, int sendBufferBytes = 0);

// The far side of a MemoryLink: what a test or an in-process server does.
class MemoryPeer {
public:
    virtual ~MemoryPeer() = default;
    // A connect attempt; answer true to accept it, false to refuse (9).
    virtual bool OnConnect(const std::string& host, std::uint16_t port) = 0;
    // Bytes the client sent, as the socket took them.
    virtual void OnReceive(std::span<const std::uint8_t> bytes) = 0;
    // The client closed the connection.
    virtual void OnClientClose() {}
};

// A headless link with the same states and events. Connects, writes and
// data events happen on later loop turns, as they would on a socket.
class MemoryLink final : public TcpLink {
public:
    explicit MemoryLink(EventLoop& loop);
    ~MemoryLink() override;

    int State() const override { return state; }
    void Connect(const std::string& host, std::uint16_t port) override;
    void Close() override;
    void SendData(std::span<const std::uint8_t> bytes) override;
    std::size_t GetData(std::span<std::uint8_t> out) override;
    std::size_t Unsent() const override { return 0; }
    void ResumeData() override;

    // The far side; null accepts every connect and keeps what is sent in `sent`.
    MemoryPeer* peer = nullptr;
    std::vector<std::uint8_t> sent;
    std::string host;
    std::uint16_t port = 0;
    int connects = 0;

    // False: connects stay in state 6 until AnswerConnect.
    bool answerConnects = true;
    void AnswerConnect(bool accept);

    // The far side writes one chunk; one data event follows on a later turn.
    void PeerWrite(std::span<const std::uint8_t> bytes);
    // The far side closes (8 and the close event) or resets the link (9).
    void PeerClose();
    void PeerReset();
    std::size_t Waiting() const { return input.size(); }

private:
    void ScheduleData();

    EventLoop& loop;
    int state = TcpClosed;
    std::uint32_t generation = 0; // a posted event for an older connection is dropped
    std::deque<std::uint8_t> input;
    bool dataPosted = false;
    bool paused = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
