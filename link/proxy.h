// The SOCKS5 exchange on the game socket: greeting, user name and password,
// CONNECT to the game server; then the socket carries frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Client;

inline constexpr std::size_t ProxyRingSize = 1024;

// The exchange's state on the client.
struct ProxyState {
    std::array<std::uint8_t, ProxyRingSize> proxyRing{};
    std::int32_t proxyWrite = 0; // next free position
    std::int32_t proxyRead = 0;  // first byte of the current reply
    // 1 greeting to send, 2 sent, 3 authentication to send, 4 sent, 5 CONNECT
    // to send, 6 sent; 0 before the first step.
    std::uint8_t proxyStep = 0;
};

enum class ProxyVerdict {
    Partial,  // the reply is not whole yet
    Accepted, // the step succeeded
    Refused,  // the step failed
};

struct ProxyJudgement {
    ProxyVerdict verdict = ProxyVerdict::Partial;
    std::size_t size = 0;    // bytes of the reply, when whole
    std::uint8_t method = 0; // step 2: the method the proxy chose
};

// Judges the reply to the message of step 2, 4 or 6 at the start of bytes.
// A reply is judged only once it is whole (2 bytes; 2 bytes; 4 + the address
// by its type + 2), except that a refusal in its first two bytes is final at
// once. Bytes beyond a greeting or authentication reply refuse the step; bytes
// beyond a CONNECT reply are the server's.
ProxyJudgement JudgeProxyReply(std::uint8_t step, std::span<const std::uint8_t> bytes);

// The message of step 1, 3 or 5. Step 5 is empty when serverHost is not a
// dotted IPv4 address.
std::vector<std::uint8_t> ProxyMessage(std::uint8_t step, const std::string& user,
                                       const std::string& password, const std::string& serverHost,
                                       std::uint16_t serverPort);

// Four numbers from 0 to 255 with dots between them.
std::optional<std::array<std::uint8_t, 4>> ParseIpv4(std::string_view host);

// Connects the socket to the proxy, waits for the connection while the loop
// runs, and sends the greeting.
void StartProxyConnect(Client& client);
// Sends the message of the step (1, 3 or 5) and advances it to 2, 4 or 6.
void SendProxyRequest(Client& client, std::uint8_t& step);
// Judges what the proxy ring holds for the current step.
void HandleProxyReply(Client& client);
void ResetProxyReceive(Client& client);
// The socket's data event while frameMode is 0.
void OnProxyData(Client& client, std::size_t available);
