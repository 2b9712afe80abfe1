// The SOCKS5 exchange against a scripted proxy on the in-memory link.
#include <gtest/gtest.h>

#include "link/proxy.h"
#include "link/session.h"
#include "platform/text.h"
#include "tests/link/link_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes Greeting = {5, 2, 0, 2};
const Bytes ConnectTo7000 = {5, 1, 0, 1, 127, 0, 0, 1, 27, 88};
const Bytes ConnectOk = {5, 0, 0, 1, 10, 0, 0, 9, 4, 56};

// The UTF-8 bytes are taken as they are, with no GBK conversion, because the message boxes
// compared against here hold that form.
std::string Text(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

class ProxyTest : public ::testing::Test, public LinkFixture {
protected:
    // How many of peer.bytes earlier Take calls have already returned.
    std::size_t taken = 0;

    ProxyTest() {
        c().launch.connectionMode = ModeSocks5;
        c().launch.proxyHost = "10.0.0.9";
        c().launch.proxyPort = 1080;
        c().launch.proxyUser = "user";
        c().launch.proxyPassword = "secret";
    }

    // What the proxy received since the last call.
    Bytes Take() {
        Bytes out(peer.bytes.begin() + static_cast<std::ptrdiff_t>(taken), peer.bytes.end());
        taken = peer.bytes.size();
        return out;
    }

    // The proxy answers, in one data event or one per byte.
    void Reply(const Bytes& bytes, bool byteByByte = false) {
        // Running the loop 1 ms after each byte makes every byte reach the client as its own data
        // event, which tests that partial replies are collected.
        if (byteByByte) {
            for (std::uint8_t b : bytes) {
                socket.PeerWrite(std::span<const std::uint8_t>(&b, 1));
                loop.RunFor(1);
            }
        } else {
            socket.PeerWrite(bytes);
            loop.RunFor(1);
        }
    }

    // The exact bytes the client must send to the server once the proxy has connected.
    Bytes Login() {
        return Bytes(c().link.loginFrame.bytes.begin(), c().link.loginFrame.bytes.end());
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& s : messages.shown)
            out.push_back(s.text);
        return out;
    }
};

// While it waits for the greeting reply the client is not yet verified and its link watch runs.
// The hall hears nothing until the connect reply arrives. Then it gets "post 771", the
// keep-ticking timer runs and frame mode becomes -1.
TEST_F(ProxyTest, NoAuthenticationLeadsToTheConnectAndTheLogin) {
    StartProxyConnect(c());
    EXPECT_EQ(socket.host, "10.0.0.9");
    EXPECT_EQ(socket.port, 1080);
    EXPECT_EQ(Take(), Greeting);
    EXPECT_EQ(c().link.awaitingVerification, -1);
    EXPECT_TRUE(c().link.gates.linkWatchOn);
    c().screen.sysmsg[0] = {"old", "older"};
    Reply({5, 0});
    EXPECT_EQ(Take(), ConnectTo7000);
    EXPECT_TRUE(hall.calls.empty());
    Reply(ConnectOk);
    EXPECT_EQ(Take(), Login()); // exactly the login frame
    EXPECT_EQ(c().link.frameMode, -1);
    EXPECT_EQ(hall.calls, std::vector<std::string>{"post 771"});
    // The two old lines set above are replaced by the single success line, not appended to.
    EXPECT_EQ(c().screen.sysmsg[0], std::vector<std::string>{Gbk(u8"连接代理服务器成功！")});
    EXPECT_TRUE(loop.TimerEnabled(c().timerBong));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProxyTest, PasswordAuthenticationComesFirstWhenAsked) {
    StartProxyConnect(c());
    Take();
    Reply({5, 2});
    // The user and password sub-negotiation is version 1, the length 4 and "user", then the length
    // 6 and "secret".
    EXPECT_EQ(Take(), (Bytes{1, 4, 'u', 's', 'e', 'r', 6, 's', 'e', 'c', 'r', 'e', 't'}));
    Reply({1, 0});
    EXPECT_EQ(Take(), ConnectTo7000);
    Reply(ConnectOk);
    EXPECT_EQ(Take(), Login());
}

// Empty credentials give version 1 followed by two zero lengths.
TEST_F(ProxyTest, EmptyCredentialsAreThreeBytes) {
    c().launch.proxyUser.clear();
    c().launch.proxyPassword.clear();
    StartProxyConnect(c());
    Take();
    Reply({5, 2});
    EXPECT_EQ(Take(), (Bytes{1, 0, 0}));
}

TEST_F(ProxyTest, RepliesByteByByteAreCollectedBeforeTheyAreJudged) {
    StartProxyConnect(c());
    Take();
    Reply({5, 2}, true);
    Take();
    Reply({1, 0}, true);
    EXPECT_EQ(Take(), ConnectTo7000);
    Reply(ConnectOk, true);
    EXPECT_EQ(Take(), Login());
    EXPECT_TRUE(messages.shown.empty());
    // The bound address at the end of the connect reply is eaten by the proxy step, so none of it
    // reaches the frame receive ring.
    EXPECT_EQ(c().link.receiveRing.Used(), 0); // the bound address stayed out of the ring
}

// Address type 3 is a length byte plus the name plus the port; type 4 is 16 address bytes plus the
// port. Holding back the last byte shows the client sends nothing until the whole reply is in.
TEST_F(ProxyTest, AConnectReplyWithANameOrIpv6AddressIsReadWhole) {
    for (const Bytes& reply :
         {Bytes{5, 0, 0, 3, 3, 'a', 'b', 'c', 0, 80},
          Bytes{5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}}) {
        SCOPED_TRACE(reply.size());
        StartProxyConnect(c());
        Take();
        Reply({5, 0});
        Take();
        Bytes partial(reply.begin(), reply.end() - 1);
        Reply(partial);
        EXPECT_TRUE(Take().empty());
        Reply({reply.back()});
        EXPECT_EQ(Take(), Login());
        EXPECT_EQ(c().link.receiveRing.Used(), 0);
    }
}

// The connect reply and a login-reply frame arrive in one write. The bytes after the reply go to
// the frame path, so a few ticks later the login counts as verified.
TEST_F(ProxyTest, TheFirstServerFrameInTheConnectReplysReadIsDispatched) {
    StartProxyConnect(c());
    Reply({5, 0});
    Bytes both = ConnectOk;
    LoginReplyFrame reply;
    reply.value = LoginOk;
    const WireFrame login = BuildLoginReply(reply);
    both.insert(both.end(), login.bytes.begin(), login.bytes.end());
    Reply(both);
    RunTicks(3);
    EXPECT_EQ(c().link.verified, -1);
    EXPECT_EQ(c().link.awaitingVerification, 0);
}

// The port goes high byte first, for example 40000 = 156*256 + 64. A host that is not a dotted
// IPv4 address gives an empty message.
TEST_F(ProxyTest, ConnectCarriesThePortAsItsTwoBytes) {
    for (auto [port, high, low] :
         {std::tuple{7000, 27, 88}, std::tuple{40000, 156, 64}, std::tuple{65535, 255, 255}}) {
        c().link.serverPort = static_cast<std::uint16_t>(port);
        const Bytes m = ProxyMessage(5, "", "", "192.168.1.20", c().link.serverPort);
        EXPECT_EQ(m, (Bytes{5, 1, 0, 1, 192, 168, 1, 20, static_cast<std::uint8_t>(high),
                            static_cast<std::uint8_t>(low)}));
    }
    EXPECT_TRUE(ProxyMessage(5, "", "", "example.org", 7000).empty());
}

// The replies are sent in order, one per exchange step, and text is the box the failing step must
// show.
struct Failure {
    const char* name;
    std::vector<Bytes> replies; // one per step; the last fails
    const char8_t* text;
};

// A wrong version, a refusal, an unknown address type or any byte past the expected reply length
// all fail the step. Each failure shows one box, closes the socket, resets frame mode and sends no
// login frame.
TEST_F(ProxyTest, EachFailingStepShowsItsTextAndCloses) {
    const Failure failures[] = {
        {"greeting refused", {{5, 0xFF}}, u8"请求代理失败！"},
        {"not socks5", {{4, 0}}, u8"请求代理失败！"},
        {"bytes after the greeting reply", {{5, 0, 0}}, u8"请求代理失败！"},
        {"password refused", {{5, 2}, {1, 1}}, u8"代理服务器用户验证失败！"},
        {"bytes after the password reply", {{5, 2}, {1, 0, 5}}, u8"代理服务器用户验证失败！"},
        {"connect refused", {{5, 0}, {5, 5}}, u8"通过代理连接主站失败！"},
        {"unknown address type", {{5, 0}, {5, 0, 0, 9, 0}}, u8"通过代理连接主站失败！"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // The fixture is reused across cases, so earlier boxes are dropped and the next
        // StartProxyConnect starts on a closed socket.
        messages.shown.clear();
        StartProxyConnect(c());
        Take();
        for (const Bytes& r : f.replies)
            Reply(r);
        EXPECT_EQ(Boxes(), std::vector<std::string>{Text(f.text)});
        EXPECT_EQ(socket.State(), TcpClosed);
        EXPECT_EQ(c().link.frameMode, 0);
        EXPECT_LT(Take().size(), FrameSize); // no login frame
    }
}

// A refused TCP connect shows the greeting step's text, and no byte reaches the proxy.
TEST_F(ProxyTest, ARefusedProxyEndsTheWaitWithTheGreetingsText) {
    peer.accept = false;
    StartProxyConnect(c());
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(u8"请求代理失败！")});
    EXPECT_EQ(socket.State(), TcpClosed);
    EXPECT_TRUE(peer.bytes.empty());
}

// The connect is never answered, so StartProxyConnect keeps waiting while it runs the loop. The
// 400 ms timer turns itself off, so it fires once, and resets the session mid-wait. The wait then
// ends with no box and the proxy step back at 0.
TEST_F(ProxyTest, AnAbandonedWaitEndsWithoutABox) {
    socket.answerConnects = false;
    TimerId order = 0;
    order = loop.AddTimer(400, [&] {
        loop.SetTimerEnabled(order, false);
        ResetSession(c());
    });
    loop.SetTimerEnabled(order, true);
    StartProxyConnect(c());
    loop.RemoveTimer(order);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(c().link.proxy.proxyStep, 0);
    EXPECT_TRUE(peer.bytes.empty());
}

// The password refusal shows a box whose text and title both leave the configured password out.
TEST_F(ProxyTest, ThePasswordIsInNoBox) {
    c().launch.proxyPassword = "hunter22";
    StartProxyConnect(c());
    Reply({5, 2});
    Reply({1, 1});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.find("hunter22"), std::string::npos);
    EXPECT_EQ(messages.shown[0].title.find("hunter22"), std::string::npos);
}

} // namespace
