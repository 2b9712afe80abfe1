/*
 * Runs a SOCKS5 exchange on the game socket before any frame flows. proxyStep walks 1→2 for the
 * greeting, 3→4 for user and password, and 5→6 for CONNECT. SendProxyRequest builds each message,
 * advances the step and empties the ring, so every reply that OnProxyData stores and
 * HandleProxyReply judges starts at position 0. An accepted CONNECT sets frameMode to -1, logs in
 * and hands any further bytes to the frame receiver; a refusal shows a box and closes the socket.
 */
#include "link/proxy.h"

#include <algorithm>

#include "link/central_tick.h"
#include "link/client.h"
#include "link/dispatch_login.h"
#include "link/hall_link.h"
#include "platform/dialog.h"
#include "platform/text.h"

namespace {

constexpr std::uint8_t SocksVersion = 5;
constexpr std::uint8_t AuthVersion = 1;
constexpr std::uint8_t MethodNone = 0;
constexpr std::uint8_t MethodPassword = 2;
constexpr std::uint8_t AddressIpv4 = 1;
constexpr std::uint8_t AddressName = 3;
constexpr std::uint8_t AddressIpv6 = 4;

const char* Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

ProxyJudgement Refusal() {
    return {ProxyVerdict::Refused, 0, 0};
}

// A greeting or authentication reply: two bytes and nothing after them.
ProxyJudgement JudgeShortReply(std::uint8_t step, std::span<const std::uint8_t> b) {
    if (b.size() < 2)
        return {};
    // Step 2 accepts version 5 with method 0 or 2, the two methods the greeting offers; step 4
    // accepts sub-version 1 with status 0.
    const bool ok = step == 2
                        ? b[0] == SocksVersion && (b[1] == MethodNone || b[1] == MethodPassword)
                        : b[0] == AuthVersion && b[1] == 0;
    // Repaired: bytes beyond the reply before the next message fail the step.
    if (!ok || b.size() > 2)
        return Refusal();
    // The method is b[1]: 0 or 2 after step 2, always 0 after step 4.
    return {ProxyVerdict::Accepted, 2, b[1]};
}

ProxyJudgement JudgeConnectReply(std::span<const std::uint8_t> b) {
    // Version and status are checked as soon as two bytes are in, so a refusal does not wait for a
    // whole reply.
    if (b.size() >= 2 && (b[0] != SocksVersion || b[1] != 0))
        return Refusal();
    // Byte 3 is the address type and byte 4 the first address byte; both are needed before the
    // reply's length is known.
    if (b.size() < 5)
        return {};
    std::size_t address = 0;
    switch (b[3]) {
    case AddressIpv4:
        address = 4;
        break;
    case AddressIpv6:
        address = 16;
        break;
    case AddressName:
        address = 1 + std::size_t{b[4]};
        break;
    default:
        return Refusal();
    }
    // The reply is a 4-byte header, then the address, then a 2-byte port. IPv4 gives 4+4+2 = 10
    // bytes, IPv6 gives 22, and a 7-byte name gives 4+(1+7)+2 = 14.
    const std::size_t size = 4 + address + 2;
    if (b.size() < size)
        return {};
    return {ProxyVerdict::Accepted, size, 0};
}

void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
    // A field longer than 255 bytes is cut to 255, the most its length byte can hold.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// A box with the step's text alone, then the socket closes; the step and
// proxy mode stay as they are.
void ProxyFailed(Client& c, const char8_t* text) {
    c.ports.messages->ShowMessage("qvrn", Utf8(text), DialogButtons::Ok);
    c.socket.Close();
}

const char8_t* FailureText(std::uint8_t step) {
    switch (step) {
    case 4:
        return u8"代理服务器用户验证失败！";
    case 6:
        return u8"通过代理连接主站失败！";
    default:
        return u8"请求代理失败！";
    }
}

void ProxyConnected(Client& c, std::span<const std::uint8_t> rest) {
    LinkState& l = c.link;
    // frameMode -1 marks the exchange as done; OnProxyData checks it before passing leftover bytes
    // to OnSocketData.
    l.frameMode = -1;
    PostToHall(c, HallConnected);
    SetTickerLine(c, 0, Gbk(u8"连接代理服务器成功！"));
    // Repaired: bytes after the CONNECT reply are the server's first frames.
    if (!rest.empty()) {
        l.receiveRing.Append(rest);
        l.gates.receivePending = true;
        l.gates.receiveTicks = 0;
    }
    ResetProxyReceive(c);
    SendLoginFrame(c, l.loginFrame);
    c.loop.SetTimerEnabled(c.timerBong, true);
}

} // namespace

std::optional<std::array<std::uint8_t, 4>> ParseIpv4(std::string_view host) {
    std::array<std::uint8_t, 4> out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= host.size() || host[at] != '.')
                return std::nullopt;
            ++at;
        }
        int value = 0;
        std::size_t digits = 0;
        while (at < host.size() && host[at] >= '0' && host[at] <= '9' && digits < 4) {
            value = value * 10 + (host[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return std::nullopt;
        out[i] = static_cast<std::uint8_t>(value);
    }
    if (at != host.size())
        return std::nullopt;
    return out;
}

ProxyJudgement JudgeProxyReply(std::uint8_t step, std::span<const std::uint8_t> bytes) {
    if (step == 2 || step == 4)
        return JudgeShortReply(step, bytes);
    if (step == 6)
        return JudgeConnectReply(bytes);
    return {};
}

std::vector<std::uint8_t> ProxyMessage(std::uint8_t step, const std::string& user,
                                       const std::string& password, const std::string& serverHost,
                                       std::uint16_t serverPort) {
    std::vector<std::uint8_t> m;
    switch (step) {
    case 1:
        m = {SocksVersion, 2, MethodNone, MethodPassword};
        break;
    case 3:
        // Sub-version 1, then the user and the password, each as a length byte followed by up to
        // 255 bytes.
        m.push_back(AuthVersion);
        AppendText(m, user);
        AppendText(m, password);
        break;
    case 5: {
        const auto address = ParseIpv4(serverHost);
        // A host name gets no message, and SendProxyRequest then fails the step.
        if (!address)
            break;
        // CONNECT to an IPv4 address, with the port's high byte first: port 8080 goes out as 0x1F
        // 0x90.
        const std::array<std::uint8_t, 4>& a = *address;
        // Repaired: a port above 32767 goes out as its two bytes.
        // One list: GCC 12 (Release) sees an insert after a short list as out of bounds.
        m = {SocksVersion,
             1,
             0,
             AddressIpv4,
             a[0],
             a[1],
             a[2],
             a[3],
             static_cast<std::uint8_t>(serverPort >> 8),
             static_cast<std::uint8_t>(serverPort & 0xFF)};
        break;
    }
    default:
        break;
    }
    return m;
}

void ResetProxyReceive(Client& c) {
    c.link.proxy.proxyWrite = 0;
    c.link.proxy.proxyRead = 0;
}

void SendProxyRequest(Client& c, std::uint8_t& step) {
    const std::vector<std::uint8_t> message = ProxyMessage(
        step, c.launch.proxyUser, c.launch.proxyPassword, c.link.serverHost, c.link.serverPort);
    // The step advances before the empty check, so a missing step-5 message fails with step 6's
    // text, the one for connecting through the proxy.
    ++step;
    ResetProxyReceive(c);
    if (message.empty()) {
        ProxyFailed(c, FailureText(step));
        return;
    }
    c.socket.SendData(message);
}

void StartProxyConnect(Client& c) {
    LinkState& l = c.link;
    BeginConnection(c);
    l.frameMode = 0;
    c.socket.Connect(c.launch.proxyHost, c.launch.proxyPort);
    // The captured generation and the end checks let a newer connection or the program's end
    // abandon this wait.
    const std::uint32_t generation = l.connectGeneration;
    const auto current = [&] {
        return generation == l.connectGeneration && !c.Ending() && !c.loop.QuitRequested();
    };
    // Pumps events until the connect settles; a false return from PumpEvents also ends the wait.
    while (c.socket.State() == TcpConnecting && current()) {
        if (!c.loop.PumpEvents(WaitForever))
            break;
    }
    if (!current())
        return; // abandoned: a newer connection or the end owns the socket
    l.gates.linkWatchOn = true;
    l.gates.linkWatchTicks = 0;
    if (c.socket.State() != TcpConnected) {
        // Repaired: a proxy that refuses or drops the connection ends the
        // wait as a refused greeting does.
        l.proxy.proxyStep = 1;
        ProxyFailed(c, FailureText(1));
        return;
    }
    l.awaitingVerification = -1;
    l.proxy.proxyStep = 0;
    ResetProxyReceive(c);
    l.proxy.proxyStep = 1;
    SendProxyRequest(c, l.proxy.proxyStep);
}

void HandleProxyReply(Client& c) {
    ProxyState& p = c.link.proxy;
    const std::uint8_t step = p.proxyStep;
    if (step != 2 && step != 4 && step != 6)
        return;
    const std::span<const std::uint8_t> bytes(p.proxyRing.data() + p.proxyRead,
                                              static_cast<std::size_t>(p.proxyWrite - p.proxyRead));
    const ProxyJudgement j = JudgeProxyReply(step, bytes);
    switch (j.verdict) {
    case ProxyVerdict::Partial:
        return;
    case ProxyVerdict::Refused:
        ProxyFailed(c, FailureText(step));
        return;
    case ProxyVerdict::Accepted:
        break;
    }
    if (step == 6) {
        std::vector<std::uint8_t> rest(bytes.begin() + static_cast<std::ptrdiff_t>(j.size),
                                       bytes.end());
        ProxyConnected(c, rest);
        return;
    }
    // After authentication, or when the proxy chose no method, CONNECT comes next; method 2 sends
    // user and password first.
    p.proxyStep = step == 4 || j.method == MethodNone ? 5 : 3;
    SendProxyRequest(c, p.proxyStep);
}

void OnProxyData(Client& c, std::size_t available) {
    ProxyState& p = c.link.proxy;
    // The ring does not wrap: an arrival reads at most the room left before position 1024, and the
    // rest stays on the socket.
    const std::size_t room = ProxyRingSize - static_cast<std::size_t>(p.proxyWrite);
    const std::size_t got = c.socket.GetData(
        std::span<std::uint8_t>(p.proxyRing.data() + p.proxyWrite, std::min(available, room)));
    p.proxyWrite += static_cast<std::int32_t>(got);
    // If this arrival completed the CONNECT reply, the bytes still on the socket go to the frame
    // receiver below. For example, with 1500 available and 1024 read, the other 476 are passed on.
    HandleProxyReply(c);
    // The rest of this arrival after the CONNECT reply is the server's.
    if (c.link.frameMode == -1 && got < available && c.socket.State() == TcpConnected)
        OnSocketData(c, available - got);
}
