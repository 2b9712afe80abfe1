// A SOCKS5 proxy's replies from outside: a client on the in-memory link runs
// the exchange against the input, cut into data events whose sizes the input
// gives. Whatever arrives, the proxy ring keeps its bounds, a failure shows
// one step's text and closes, and a success sends the login frame once.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "link/proxy.h"
#include "tests/link/link_fixture.h"

namespace {

std::string Text(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

void Require(bool ok) {
    if (!ok)
        std::abort();
}

// A whole reply is judged as such only once: no shorter prefix is accepted.
void CheckJudge(const std::uint8_t* data, std::size_t size) {
    for (std::uint8_t step : {2, 4, 6}) {
        const std::span<const std::uint8_t> all(data, size);
        const ProxyJudgement j = JudgeProxyReply(step, all);
        if (j.verdict != ProxyVerdict::Accepted)
            continue;
        Require(j.size <= size && j.size >= 2);
        Require(step == 6 || j.size == size);
        for (std::size_t n = 0; n < j.size; ++n)
            Require(JudgeProxyReply(step, all.first(n)).verdict == ProxyVerdict::Partial);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckJudge(data, size);
    LinkFixture f;
    Client& c = f.c();
    c.launch.connectionMode = ModeSocks5;
    c.launch.proxyHost = "10.0.0.9";
    c.launch.proxyPort = 1080;
    c.launch.proxyUser = "user";
    c.launch.proxyPassword = "secret";
    StartProxyConnect(c);
    std::size_t at = 0;
    while (at < size && f.socket.State() == TcpConnected) {
        const std::size_t n = std::min<std::size_t>(data[at] % 32 + 1, size - at - 1);
        ++at;
        f.socket.PeerWrite(std::span<const std::uint8_t>(data + at, n));
        at += n;
        f.loop.RunFor(1);
        Require(c.link.proxy.proxyWrite >= 0 &&
                c.link.proxy.proxyWrite <= static_cast<std::int32_t>(ProxyRingSize));
        if (c.link.frameMode == -1)
            break;
    }
    f.RunTicks(4);
    Require(f.program.ended == 0);
    Require(f.messages.shown.size() <= 1);
    if (!f.messages.shown.empty()) {
        const std::string& text = f.messages.shown[0].text;
        Require(text == Text(u8"请求代理失败！") || text == Text(u8"代理服务器用户验证失败！") ||
                text == Text(u8"通过代理连接主站失败！"));
        Require(text.find("secret") == std::string::npos);
        Require(c.link.frameMode == 0 && f.socket.State() == TcpClosed);
    }
    if (c.link.frameMode == -1) {
        // Greeting, perhaps the password, the CONNECT, then the login frame.
        Require(f.messages.shown.empty());
        const auto& sent = f.peer.bytes;
        const std::size_t login = sent.size() >= 27 && sent[4] == 1 ? 27 : 14;
        Require(sent.size() >= login + FrameSize);
        Require(std::equal(c.link.loginFrame.bytes.begin(), c.link.loginFrame.bytes.end(),
                           sent.begin() + static_cast<std::ptrdiff_t>(login)));
    }
    return 0;
}
