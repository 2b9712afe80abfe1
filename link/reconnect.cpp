#include "link/reconnect.h"

#include "engine/resets.h"
#include "link/central_tick.h"
#include "link/client.h"
#include "link/dispatch_login.h"
#include "link/hall_link.h"
#include "link/leaving.h"
#include "link/proxy.h"
#include "link/session.h"
#include "platform/text.h"

namespace {

void ShowSeconds(Client& c) {
    c.link.reconnect.lbTime =
        std::to_string(c.link.reconnect.reconnectSeconds) + Gbk(u8" 秒后自动重连");
}

// The attempts start: the countdown ends and TimerCount runs.
void StartAttempts(Client& c) {
    c.loop.SetTimerEnabled(c.timerReconnect, false);
    c.link.reconnect.reconnectSeconds = 0;
    ShowSeconds(c);
    c.loop.SetTimerEnabled(c.timerCount, true);
}

// Repaired: a series that ends unloads the window, so that the next link
// loss in a logged-in game starts a new one; the original kept it loaded and
// ignored every later loss.
void Unload(Client& c) {
    c.loop.SetTimerEnabled(c.timerReconnect, false);
    c.loop.SetTimerEnabled(c.timerCount, false);
    c.link.reconnect.loaded = false;
}

// Repaired: an attempt counts as connected once its reconnect frame is out,
// through the proxy only after the CONNECT reply; the socket's state alone
// counted a proxy that had not yet reached the server.
bool AttemptConnected(const Client& c) {
    return c.socket.State() == TcpConnected && c.link.frameMode == -1 && c.link.loginSent;
}

} // namespace

void LoadReconnectWindow(Client& c) {
    ReconnectWindow& w = c.link.reconnect;
    if (w.loaded)
        return;
    w.loaded = true;
    w.lbReconnect = Gbk(u8"发现网络断开，需要重连吗？");
    w.reconnectAttempts = 0;
    w.reconnectSeconds = 0;
    ShowSeconds(c);
    c.loop.SetTimerEnabled(c.timerReconnect, true);
    c.loop.SetTimerEnabled(c.timerCount, false);
}

void ReconnectCountdownTick(Client& c) {
    ReconnectWindow& w = c.link.reconnect;
    --w.reconnectSeconds;
    ShowSeconds(c);
    if (w.reconnectSeconds > 0)
        return;
    StartAttempts(c);
}

void ReconnectAttemptTick(Client& c) {
    ReconnectWindow& w = c.link.reconnect;
    if (AttemptConnected(c)) {
        Unload(c);
        return;
    }
    if (w.reconnectAttempts < ReconnectAttemptLimit) {
        if (c.link.inGame == 0) {
            Unload(c); // the keep-alive gave the game up
            return;
        }
        ++w.reconnectAttempts;
        StartReconnect(c, c.link.loginFrame);
        return;
    }
    Unload(c);
    BackToTheHall(c);
    if (c.Ending())
        return;
    ResetTableState(c.engine);
    c.engine.scene.countdownDisplay = {2, 2};
    ShowNotice(c, Gbk(u8"网络已断开,请退出大厅重新登陆游戏"));
}

void ClickReconnectNow(Client& c) {
    StartAttempts(c);
}

void ClickCancelReconnect(Client& c) {
    const bool connected = AttemptConnected(c);
    Unload(c);
    if (!connected)
        BackToTheHall(c);
}

void StartReconnect(Client& c, WireFrame& frame) {
    c.screen.sysmsg = {std::vector<std::string>{Gbk(u8"正在重新连接服务器...")},
                       std::vector<std::string>{}};
    // Kept: the login frame itself becomes the reconnect frame, and every
    // later connection sends it so; the server may rely on it.
    frame[FrameAt::command] = CmdReconnect;
    frame[FrameAt::echo] = c.link.echoBytes[0];
    frame[FrameAt::echo + 1] = c.link.echoBytes[1];
    c.link.frameMode = -1;
    c.socket.Close();
    if (c.launch.connectionMode == ModeDirect) {
        ConnectDirect(c);
    } else if (c.launch.connectionMode == ModeSocks5) {
        c.link.gates.connectPending = false;
        StartProxyConnect(c);
    }
}
