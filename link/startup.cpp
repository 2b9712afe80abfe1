/*
 * Runs the main window's start-up in a fixed order through StartupPorts. The order is:
 * single-instance check, hall restore, layout, connection clean-up, screen and scene set-up,
 * launch-line parse, first connection and hall window procedure. A line starting with '@' skips
 * every hall step. Any step that ends the program makes RunStartup return false at once.
 * OnMainWindowResize hides overlays on minimise; on restore it minimises the hall and clears the
 * boss-key state. HallWindowProc answers the hall's status, leave and reconnect messages and
 * forwards the rest.
 */
#include "link/startup.h"

#include <cstdio>

#include "engine/resets.h"
#include "link/client.h"
#include "link/dispatch_login.h"
#include "link/hall_link.h"
#include "link/launch_line.h"
#include "link/session.h"
#include "platform/dialog.h"
#include "platform/text.h"

namespace {

constexpr float SmallScale = 0.78125f; // 800 / 1024 and 600 / 768

void EndStartup(Client& c) {
    EndClientProgram(c);
}

// Step 4, with the hall's caption already known: no hall, no client.
bool RestoreHallAtStart(Client& c) {
    if (!FindHallWindow(c)) {
        // Repaired: the original looked for a window without a caption here.
        std::fprintf(stderr, "qvrn: no hall window: the client must be started by the hall "
                             "(or with a launch line that starts with \"@\")\n");
        EndStartup(c);
        return false;
    }
    RestoreHallWindow(c);
    // Restoring the hall can end the program, and start-up stops there.
    if (c.Ending()) {
        return false;
    }
    // The same boss-key values that OnMainWindowResize sets on restore.
    c.launch.bossKeyMark = 0;
    c.launch.turnCountdownStart = 10;
    c.launch.bossKeyActive = 0;
    return true;
}

// Only hall-launched starts call this, so only they get StartSound during start-up.
void CleanConnectionState(Client& c, StartupPorts& p) {
    ClearTickGates(c);
    c.link.gates.linkWatchTicks = 0;
    c.launch.quickSendAllowed = -1;
    c.link.awaitingVerification = 0;
    c.screen.bossKeyPressed = 0;
    p.StartSound();
    c.link.silenceTicks = 0;
    c.link.tablePrepared = 0;
    c.link.seatedCount = 0;
}

void PlaceLocation(Client& c, const std::string& caption) {
    // Size 10 on a scaled layout, 14 otherwise, and 2 less for captions over 10 GBK characters;
    // e.g. an 11-character caption on a small screen gets 8.
    int size = c.link.layoutScaleX < 1.0f ? 10 : 14;
    if (SplitGbkChars(caption).size() > 10) {
        size -= 2;
    }
    c.launch.locationCaption = caption;
    c.launch.locationFontSize = size;
}

// Step 18: the fields into the client; the login key only into the login frame.
bool TakeLaunchLine(Client& c, std::string_view line) {
    if (line.empty()) {
        EndStartup(c);
        return false;
    }
    LaunchParse parse = ParseLaunchLine(line);
    if (parse.status != LaunchStatus::Ok) {
        // Repaired: a line whose fields do not fit the frames is refused; the
        // message names the field, never its contents.
        std::fprintf(stderr, "qvrn: launch line refused: %s\n", parse.reason.c_str());
        c.ports.messages->ShowMessage("qvrn",
                                      "启动参数有误（第" + std::to_string(parse.field) +
                                          "项），请从大厅重新进入游戏！",
                                      DialogButtons::Ok);
        EndStartup(c);
        return false;
    }
    LaunchLine& l = parse.line;
    c.link.spectator = l.spectator;
    c.engine.link.playerSlots[0].seatId = l.accountName;
    c.link.serverHost = l.serverHost;
    c.link.serverPort = l.serverPort;
    PlaceLocation(c, l.roomCaption);
    // A spectator's number is kept in player 0's extraValue.
    if (l.spectator != 0) {
        c.link.playerInfo[0].extraValue = l.spectatorNumber;
    }
    c.launch.connectionMode = l.connectionMode;
    c.launch.proxyHost = l.proxyHost;
    c.launch.proxyPort = l.proxyPort;
    c.launch.proxyUser = l.proxyUser;
    c.launch.proxyPassword = l.proxyPassword;

    SetTickerLine(c, 0, Gbk(u8"正在连接服务器..."));
    c.loop.SetTimerEnabled(c.timerBong, false);
    // Set to -1 before the login frame exists; SendLeaveFrame sends only while frameMode is -1 and
    // a login has gone out.
    c.link.frameMode = -1;
    c.link.loginFrame = BuildLogin(l.accountName, l.loginKey);
    // The parsed key and proxy password are wiped once used, so the key lives on only inside
    // loginFrame.
    WipeText(l.loginKey);
    WipeText(l.proxyPassword);
    return true;
}

void StartConnection(Client& c) {
    // Direct mode with port 0 opens no connection. SOCKS5 clears connectPending before the proxy
    // exchange. An unknown mode is reported and start-up carries on unconnected.
    switch (c.launch.connectionMode) {
    case ModeDirect:
        if (c.link.serverPort == 0) {
            break; // a stand-alone line without a server
        }
        ConnectDirect(c);
        break;
    case ModeSocks5:
        c.link.gates.connectPending = false;
        StartProxyConnect(c);
        break;
    default:
        std::fprintf(stderr, "qvrn: connection mode %d is not known: no connection\n",
                     c.launch.connectionMode);
        break;
    }
}

// Without a main window bus nothing is installed. Otherwise the previous procedure is kept for
// HallWindowProc's default case. The lambda captures the client by address, so the client must
// outlive the installed procedure.
void InstallHallWindowProc(Client& c) {
    if (c.launch.mainWindowBus == nullptr) {
        return;
    }
    Client* client = &c;
    c.launch.oldWindowProc = c.launch.mainWindowBus->SetWindowProc(
        [client](const BusMessage& m) { return HallWindowProc(*client, m); });
    c.launch.hallProcInstalled = true;
}

// The hall's leave orders: the leave frame while connected.
bool LeaveWhenConnected(Client& c) {
    // Nothing is sent unless connected; the link watch is stopped before SendLeaveFrame clears the
    // other gates.
    if (c.socket.State() != TcpConnected) {
        return false;
    }
    c.link.gates.linkWatchOn = false;
    c.link.gates.linkWatchTicks = 0;
    SendLeaveFrame(c);
    return true;
}

} // namespace

WindowLayout LayoutForScreen(ScreenSize screen) {
    WindowLayout w;
    // Above the layout's size: a skinned window of fixed size with the play
    // area inside its frame; else the play area fills the screen.
    auto fit = [&w](int screenSize, int layoutSize, int windowSize, int frameStart, int frameTotal,
                    int& window, int& start, int& extent) {
        if (screenSize > layoutSize) {
            window = windowSize;
            start = frameStart;
            extent = windowSize - frameTotal;
            ++w.skinPaints;
        } else {
            window = screenSize;
            extent = screenSize;
        }
    };
    // At 1280 × 1024, height 1024 > 768 gives window 796, top 20 and a 768-high play area, and
    // width gives window 1040, left 8 and a 1024-wide play area, so skinPaints is 2. At 1024 × 768
    // the screen is filled unscaled.
    fit(screen.height, 768, 796, 20, 28, w.windowHeight, w.pic1Top, w.pic1Height); // 11940 twips
    fit(screen.width, 1024, 1040, 8, 16, w.windowWidth, w.pic1Left, w.pic1Width);  // 15600 twips
    // Either dimension below the layout scales both axes, e.g. 1280 × 720 gets a skinned 1040-wide
    // window, a filled height and a scale of 0.78125.
    if (screen.height < 768 || screen.width < 1024) {
        w.layoutScaleX = SmallScale;
        w.layoutScaleY = SmallScale;
    }
    return w;
}

bool RunStartup(Client& c, StartupPorts& p, std::string_view commandLine) {
    c.launch.startup = &p;
    const std::string_view line = TrimLaunchLine(commandLine);
    // A line starting with '@' runs standalone: no hall restore, no connection clean-up and no
    // hall procedure, and ResetForNewGame runs after connecting.
    c.link.standalone = !line.empty() && line.front() == '@' ? 1 : 0;
    c.ports.gameTimers->SwitchGameTimers(false);
    // A second instance shows a warning and ends before anything else is set up.
    if (!p.OnlyInstance()) {
        c.ports.messages->ShowMessage("警告", " Quorvane已经运行！", DialogButtons::Ok);
        EndStartup(c);
        return false;
    }
    if (c.link.standalone == 0 && !RestoreHallAtStart(c)) {
        return false;
    }
    p.ResetWindowChrome();
    const WindowLayout layout = LayoutForScreen(p.GetScreenSize());
    c.link.layoutScaleX = layout.layoutScaleX;
    c.link.layoutScaleY = layout.layoutScaleY;
    p.PlaceMainWindow(layout);
    if (c.link.standalone == 0) {
        CleanConnectionState(c, p);
    }
    p.FillGifIdTables();
    p.LayoutPlayScreen();
    c.engine.link.gameNumber = 0;
    p.PlaceSceneArea();
    c.ports.scene->SwitchFrameTimer(true);
    PairGem& pivot = c.engine.pivotMarker;
    pivot.spriteRow = 1;
    pivot.spriteCol = 1;
    pivot.texture = 1;
    pivot.animCounter = 0;
    p.CreateKeyboard();
    p.ShowMainWindow();
    p.InitDirect3D();
    p.LoadScenePictures();
    // TakeLaunchLine ends the program itself when the line is empty or refused.
    if (!TakeLaunchLine(c, line)) {
        return false;
    }
    StartConnection(c);
    p.ShowMainWindow();
    c.link.hallCaption = "Morvessa";
    c.launch.list1Visible = true;
    p.LayoutChatArea();
    if (c.link.standalone != 0) {
        c.loop.SetTimerEnabled(c.timerBong, false);
        ResetForNewGame(c);
    }
    c.engine.link.playerSlots[0].seat = 0;
    c.link.reconnected = 0;
    if (c.link.spectator != 0) {
        c.engine.link.gameNumber = 0;
    }
    if (c.link.standalone == 0) {
        InstallHallWindowProc(c);
    }
    return true;
}

void OnMainWindowResize(Client& c, bool minimised) {
    // Null until RunStartup has run, so each port call below is guarded.
    StartupPorts* p = c.launch.startup;
    if (minimised) {
        c.screen.hero.visible = false;
        c.screen.score.visible = false;
        c.screen.talkVisible = false;
        c.screen.exitLoaded = false;
        c.screen.patternChooserVisible = false;
        if (p != nullptr) {
            p->HideDialogs();
        }
    } else {
        if (p != nullptr) {
            p->BringToFront();
        }
        // If minimising the hall ends the program, nothing else runs here, not even
        // ApplySoundSettings.
        MinimizeHallWindow(c);
        if (c.Ending()) {
            return;
        }
        // Cleared only when active, with the same values as RestoreHallAtStart.
        if (c.launch.bossKeyActive != 0) {
            c.launch.bossKeyMark = 0;
            c.launch.turnCountdownStart = 10;
            c.launch.bossKeyActive = 0;
            c.screen.bossKeyPressed = 0;
        }
    }
    if (p != nullptr) {
        p->ApplySoundSettings();
    }
}

std::int32_t HallWindowProc(Client& c, const BusMessage& m) {
    switch (m.code) {
    // Answered only while the hall window is found: HallInGame during a game, else HallIdle.
    case HallInGame:
        if (FindHallWindow(c)) {
            PostToHall(c, c.link.inGame != 0 ? HallInGame : HallIdle);
        }
        return 0;
    case HallConnected:
        if (!FindHallWindow(c)) {
            return 0;
        }
        // During login verification the hall only gets HallVerifying and the table reset. During a
        // game the message is ignored. Otherwise the table is reset only if a leave frame went
        // out, and the session is always reset.
        if (c.link.awaitingVerification != 0) {
            // Kept: the hall's leave order during the login is answered, not obeyed.
            PostToHall(c, HallVerifying);
            ResetTableState(c.engine);
            return 0;
        }
        if (c.link.inGame != 0) {
            return 0;
        }
        if (LeaveWhenConnected(c)) {
            ResetTableState(c.engine);
        }
        ResetSession(c);
        PostToHall(c, HallIdle);
        return 0;
    // Unlike HallConnected, this resets even during a game or a login verification.
    case HallIdle:
        LeaveWhenConnected(c);
        ResetSession(c);
        PostToHall(c, HallIdle);
        return 0;
    case HallConnecting:
        // Set to -1 so the new link starts with the login exchange. Any open socket is closed
        // first. Other modes connect nowhere, but the table and countdown display are still reset.
        c.link.frameMode = -1;
        if (c.launch.connectionMode == ModeDirect) {
            if (c.socket.State() != TcpClosed) {
                c.socket.Close();
            }
            ConnectDirect(c);
        } else if (c.launch.connectionMode == ModeSocks5) {
            // Repaired: an open socket is closed before a new proxy exchange.
            if (c.socket.State() != TcpClosed) {
                c.socket.Close();
            }
            c.link.gates.connectPending = false;
            StartProxyConnect(c);
        }
        c.engine.screen.buttonLatch[ButtonReady] = 0;
        c.screen.timeImgVisible = false;
        c.screen.numberVisible = false;
        ResetTableState(c.engine);
        return 0;
    default:
        // Other messages go to the saved procedure, or return 0 when none was saved.
        return c.launch.oldWindowProc ? c.launch.oldWindowProc(m) : 0;
    }
}
