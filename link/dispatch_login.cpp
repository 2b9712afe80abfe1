/*
 * Handles the server's frames about login, reconnection, players leaving, the opponent's pattern
 * choice, server notices and chat, and updates the Client's link, screen and engine state for
 * each. Every Dispatch function reads the frame's value and seat bytes, then picks a branch. The
 * departure paths share UnseatOpponent and ForgetOpponent, and copy the opponent's nickname before
 * ForgetOpponent clears the player record. Several branches end the program through
 * EndClientProgram or a failed RestoreHallWindow. Branches that go on after a blocking pause check
 * c.Ending() before they reset any state.
 */
#include "link/dispatch_login.h"

#include <cstdio>
#include <ctime>

#include "engine/frames.h"
#include "engine/resets.h"
#include "link/chat_text.h"
#include "link/client.h"
#include "link/hall_link.h"
#include "link/leaving.h"
#include "link/session.h"
#include "platform/dialog.h"
#include "platform/text.h"
#include "platform/waits.h"

namespace {

// Only the pointer type changes, not the bytes, so the text handed on is still the UTF-8 of the
// literal.
const char* Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The dialog is shown before EndClientProgram runs, so the text is put up first on every spectator
// exit.
void EndAfterNotice(Client& c, const char8_t* text) {
    c.ports.messages->ShowMessage("qvrn", Utf8(text), DialogButtons::Ok);
    EndClientProgram(c);
}

void ShowBanner(Client& c, int banner, const std::string& address) {
    // An empty address shows no banner and logs nothing.
    if (address.empty()) {
        return;
    }
    // Repaired: the server's address reaches the web view only as a web address.
    if (!IsWebAddress(address)) {
        std::fprintf(stderr, "qvrn: banner %d address refused: not an http or https address\n",
                     banner);
        return;
    }
    // Without a web view the checked address is dropped silently.
    if (c.launch.web != nullptr) {
        c.launch.web->ShowBanner(banner, address);
    }
}

// The opponent's seat and record emptied after a departure.
void UnseatOpponent(Client& c) {
    // DispatchPlayerInfo counts seatedCount up to 2. Lowering it here and clearing tablePrepared
    // lets the next arrival prepare the table again.
    --c.link.seatedCount;
    c.link.tablePrepared = 0;
    ClearOpponentSeat(c);
}

void ForgetOpponent(Client& c) {
    c.engine.link.playerSlots[1].seatId.clear();
    ClearPlayerInfo(c.link.playerInfo[1]);
}

void RefuseLogin(Client& c, const char8_t* reason) {
    PostToHall(c, HallConnecting);
    const std::string text = Gbk(reason);
    SetTickerLine(c, 0, text);
    // Repaired: the reason also goes to stderr, as the program ends at once.
    std::fprintf(stderr, "qvrn: %s\n", Utf8(reason));
    RestoreHallWindow(c);
    EndClientProgram(c);
}

void OpponentLeft(Client& c) {
    // This is a copy, because ForgetOpponent clears playerInfo[1] before the notice below uses the
    // name.
    const std::string nickname = c.link.playerInfo[1].nickname;
    UnseatOpponent(c);
    SetTickerLine(c, 0, nickname + Gbk(u8"退出了游戏！ ") + TimeStamp());
    ForgetOpponent(c);
    // With the boss key active, the hero panel and the countdown flag are left as they were.
    if (c.launch.bossKeyActive == 0) {
        c.screen.hero.visible = true;
        c.engine.link.countdownStarted = 1;
    }
    // Kept: the pause blocks everything, timers and the hall's orders too.
    SleepSeconds(c.loop.GetClock(), 2);
    ShowNotice(c, Gbk(u8"玩家") + nickname + Gbk(u8"退出了游戏！游戏结束！"));
    // A spectator ends only after the blocking pause and the notice.
    if (c.link.spectator != 0) {
        EndAfterNotice(c, u8"有用户退出，旁观结束！");
    }
}

void CoinShortage(Client& c, std::uint8_t nibble) {
    // The seat numbers are tested as bit masks against 15 - nibble. Example: nibble 13 gives
    // affected 2, so an opponent in seat 2 is named and an own seat 4 is not.
    const int affected = 15 - nibble;
    const std::uint8_t own = c.OwnSeat();
    const std::uint8_t other = c.OtherSeat();
    c.link.inGame = 0;
    // Repaired: the opponent is named whenever his seat is affected; the
    // original looked at seats 2 and 4 only, and could name him twice.
    std::string names;
    // OtherSeat 0 means there is no opponent, and names stays empty.
    if (other != 0 && (affected & other) != 0) {
        names = c.link.playerInfo[1].nickname;
    }
    std::string ownPart;
    if ((own & affected) != 0) {
        ownPart = Gbk(u8"，") + c.engine.link.playerSlots[0].seatId;
    }
    SetTickerLine(c, 0, Gbk(u8"玩家") + names + ownPart + Gbk(u8"金币不够，退出游戏！"));
    c.link.gates.patternCountdownOn = false;
    // Only an affected opponent is unseated. The own player's slot is handled by the session reset
    // below.
    if ((other & affected) != 0) {
        UnseatOpponent(c);
        ForgetOpponent(c);
    }
    if (c.screen.mainWindow != WindowState::Minimised) {
        c.screen.score.visible = true;
    }
    // The socket is closed before the pause and the notice.
    c.socket.Close();
    SleepSeconds(c.loop.GetClock(), 2);
    // Both named gives the combined notice, only the own player gives the second one, and
    // otherwise the opponent's notice.
    if (!ownPart.empty() && !names.empty()) {
        ShowNotice(c, names + Gbk(u8"以及您的金币不够，退出游戏！游戏结束！"));
    } else if (!ownPart.empty()) {
        ShowNotice(c, Gbk(u8"您的金币不够，退出游戏！游戏结束！"));
    } else {
        ShowNotice(c, names + Gbk(u8"的金币不够，退出游戏！游戏结束！"));
    }
    c.screen.mainWindow = WindowState::Minimised;
    RestoreHallWindow(c);
    // RestoreHallWindow ends the program when the hall window cannot be restored, and then no
    // reset runs.
    if (c.Ending()) {
        return;
    }
    // Kept: the session reset unloads the notice just shown; the hall takes over.
    c.link.tablePrepared = 0;
    ResetSession(c);
    ResetPlayerSlots(c);
    ResetForNewGame(c);
}

} // namespace

// localtime_r fills tm from the local clock. The parts are joined unpadded, so 09:05:03 gives
// "9:5:3".
std::string TimeStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return std::to_string(tm.tm_hour) + ":" + std::to_string(tm.tm_min) + ":" +
           std::to_string(tm.tm_sec);
}

// The ticker line becomes a list holding only text. Anything wrapped onto that line before is
// dropped.
void SetTickerLine(Client& c, int line, const std::string& text) {
    c.screen.sysmsg[line] = {text};
}

// Index 1 of each per-seat screen array is the opponent; index 0 is the own player.
void ClearOpponentSeat(Client& c) {
    c.screen.okVisible[1] = false;
    c.screen.touPicture[1].clear();
    c.engine.screen.nidCaption[1].clear();
    c.engine.screen.cashCaption[1].clear();
    c.engine.screen.levelCaption[1].clear();
}

// The keep-alive timer is re-enabled and the verification wait is cleared before the value is
// checked, so a refused login also stops waiting.
void DispatchLogin(Client& c, const WireFrame& f) {
    c.loop.SetTimerEnabled(c.timerKeepAlive, true);
    c.link.awaitingVerification = 0;
    if (f.value() == LoginStartFailed) {
        RefuseLogin(c, u8"启动游戏失败，请重新在大厅就座后进入游戏！");
        return;
    }
    // Any value other than LoginOk, not just LoginStartFailed, ends the program with a refusal
    // text.
    if (f.value() != LoginOk) {
        RefuseLogin(c, u8"验证错误，请重新在大厅就座后进入游戏！");
        return;
    }
    // -1 is the set value for this flag, as for reconnected and tablePrepared.
    c.link.verified = -1;
    PostToHall(c, HallConnected);
    c.launch.autoHideLimit = f[FrameAt::voiceFlag];
    const std::string welcome = Gbk(u8"欢迎进入") + c.launch.welcomeSite;
    const std::string hint = Gbk(u8"提示：游戏开始前可点排列按扭更换排列");
    // Both ticker lines are replaced, and the talk log keeps the same two lines.
    c.screen.sysmsg = {std::vector<std::string>{welcome}, std::vector<std::string>{hint}};
    c.screen.talkLines.push_back(welcome);
    c.screen.talkLines.push_back(hint);
    // When bossKeyMark is -1 the start is fixed at 2; otherwise the frame's subKind byte is used.
    c.launch.turnCountdownStart = c.launch.bossKeyMark == -1 ? 2 : f[FrameAt::subKind];
    const LoginReplyFrame reply = ReadLoginReply(f);
    // Each address is the shared base plus its own rest. ShowBanner refuses either one if it is
    // not a web address.
    c.launch.bannerUrl1 = reply.bannerBase + reply.bannerRest1;
    c.launch.bannerUrl2 = reply.bannerBase + reply.bannerRest2;
    ShowBanner(c, 1, c.launch.bannerUrl1);
    ShowBanner(c, 2, c.launch.bannerUrl2);
}

void DispatchReconnectReply(Client& c, const WireFrame& f) {
    if (f.value() == LoginOk) {
        c.link.verified = -1;
        c.link.reconnected = -1;
        c.screen.sysmsg = {std::vector<std::string>{Gbk(u8"正在重连服务器，请等待...！")},
                           std::vector<std::string>{}};
        return;
    }
    c.ports.messages->ShowMessage("qvrn", Utf8(u8"重连服务器失败，退出后请重新入座！"),
                                  DialogButtons::Ok);
    RestoreHallWindow(c);
    EndClientProgram(c);
}

// Value 0 or 2 is ignored, 1 is a departure, and any other value is a coin shortage whose seat
// byte is read as a nibble.
void DispatchPlayerStatus(Client& c, const WireFrame& f) {
    const std::uint8_t v = f.value();
    const std::uint8_t n = f.seat();
    if (v == 0 || v == 2) {
        return;
    }
    if (v != 1) {
        CoinShortage(c, n);
        return;
    }
    // A departure naming a seat above 5 is ignored before any state changes.
    if (n > 5) {
        return;
    }
    c.link.gates.patternCountdownOn = false;
    c.link.inGame = 0;
    // A departure frame carrying the own seat number is handled as the opponent leaving.
    if (n == c.OwnSeat()) {
        OpponentLeft(c);
        return;
    }
    // Kept: a departure naming another seat ends the program without a leave
    // frame, as the server expects of a client it has unseated.
    c.socket.Close();
    UnloadMainForm(c);
}

// A matching own id ends the program. A matching opponent id unseats the opponent and rebuilds the
// face order. A spectator then ends in either case.
void DispatchPlayerGone(Client& c, const WireFrame& f) {
    const std::string id = ReadPlayerGone(f);
    // Repaired: an empty id no longer matches the own id that a table reset emptied.
    if (!id.empty() && id == c.engine.link.playerSlots[0].seatId) {
        EndClientProgram(c);
        return;
    }
    c.link.gates.patternCountdownOn = false;
    // The empty-id check keeps a cleared opponent slot from matching an empty id.
    if (!id.empty() && id == c.engine.link.playerSlots[1].seatId) {
        SceneFields& scene = c.engine.scene;
        const std::string nickname = c.link.playerInfo[1].nickname;
        UnseatOpponent(c);
        SetTickerLine(c, 0, nickname + Gbk(u8"退出了游戏 ") + TimeStamp());
        ForgetOpponent(c);
        // avatarCount is clamped to 2 and then lowered by one, so 3 or 2 become 1 and 0 stays 0.
        if (scene.avatarCount > 2) {
            scene.avatarCount = 2;
        }
        if (scene.avatarCount > 0) {
            --scene.avatarCount;
        }
        scene.otherPatternSet = 2;
        scene.ownPatternSet = 2;
        scene.otherReadyBanner = 0;
        const std::uint8_t s = c.engine.link.playerSlots[1].seat;
        auto& order = scene.faceOrder;
        // faceOrder keeps the faces in 0 and 1 and their seats in 2 and 3. When the leaver's seat
        // is in 2, the remaining face and seat move to the front, and seat slot 3 becomes 100.
        if (s == order[2]) {
            std::swap(order[0], order[1]);
            order[2] = order[3];
            order[3] = 100;
        } else if (s == order[3]) {
            order[3] = 100;
        }
        // DispatchPlayerInfo sets this back to 0 when it describes a new opponent.
        c.engine.link.otherLeftSeat = s;
    }
    if (c.link.spectator != 0) {
        EndAfterNotice(c, u8"有用户退出，旁观结束！");
    }
}

void DispatchPatternChanged(Client& c, const WireFrame& f) {
    const PatternChangedFrame changed = ReadPatternChanged(f);
    SceneFields& scene = c.engine.scene;
    // The frame applies only while the opponent's name caption is shown and its id matches slot 1.
    if (changed.seatId == c.engine.link.playerSlots[1].seatId &&
        !c.engine.screen.nidCaption[1].empty()) {
        const std::uint8_t pattern = changed.pattern;
        // Pattern 0 keeps the old pattern, but the ready banners below are still set.
        if (pattern != 0) {
            scene.otherPatternSet = 1;
            scene.otherPatternNumber = pattern;
            // As at the other pattern loads: no picture outside the 16 patterns.
            if (pattern <= 16) {
                // Textures sit 7 past the pattern number, so pattern 3 loads texture 10.
                c.ports.scene->LoadPatternTexture(1, pattern + 7);
            }
        }
        scene.otherReadyBanner = 1;
        scene.countdownDisplay[1] = 2;
        scene.ownResultShown = 2;
        scene.otherResultShown = 2;
    }
    // Kept: the ready mark prepares the table even during a game, as the
    // server's table does at this frame.
    if (c.screen.okVisible[1]) {
        ResetForNewGame(c);
        ResetPlayerSlots(c);
        c.link.tablePrepared = -1;
    }
}

// The blocking 2 s pause and the 1000 ms wait frame the notice. The table state is reset only if
// the program is not ending.
void DispatchNotice(Client& c, const WireFrame& f) {
    c.link.inGame = 0;
    if (c.launch.bossKeyActive == 0) {
        c.screen.hero.visible = true;
    }
    SleepSeconds(c.loop.GetClock(), 2);
    ShowNotice(c, ReadNotice(f));
    WaitMilliseconds(c.loop, 1000);
    if (c.Ending()) {
        return;
    }
    ResetTableState(c.engine);
}

void ShowChatFrame(Client& c, const WireFrame& f) {
    const std::string text = ReadChat(f).text;
    PlayScreenFields& screen = c.screen;
    // Seat 0 is the server's text. It gets no voice, no names and no word filter.
    if (f.seat() == 0) {
        AddWrappedLines(screen.talkLines, text, ChatLogWidth);
        PutTickerLine(screen.sysmsg, FirstChars(text, TickerChars));
        return;
    }
    const int s = PlayerIndexOfSeat(f.seat(), c.OwnSeat());
    // A phrase plays only for player index 1, with voiceFlag 1 and a voice port present. The value
    // byte picks the phrase, and no path means no sound.
    if (f[FrameAt::voiceFlag] == 1 && s == 1 && c.launch.voice != nullptr) {
        const PlayerInfo& other = c.link.playerInfo[1];
        // Repaired: the name comes from the server, so it must stay a plain file name.
        if (auto path = VoicePhrasePath(other.voiceBase, other.voiceSet, other.sex, other.voiceSex,
                                        f[FrameAt::value])) {
            c.launch.voice->PlayVoicePhrase(*path);
        }
    }
    // The low four bits of subKind give the target seat. A zero subKind leaves target empty, so
    // the line names no target.
    const std::uint8_t targetSeat = f[FrameAt::subKind] & 0x0F;
    std::optional<int> target;
    if (f[FrameAt::subKind] != 0) {
        target = PlayerIndexOfSeat(targetSeat, c.OwnSeat());
    }
    const std::array<std::string, 2> nicknames = {c.link.playerInfo[0].nickname,
                                                  c.link.playerInfo[1].nickname};
    // The filter runs on the composed line, so the names and the text are both filtered.
    const std::string line = FilterChatWords(ComposeChatLine(text, s, target, nicknames));
    AddWrappedLines(screen.talkLines, line, ChatLogWidth);
    PutTickerLine(screen.sysmsg, FirstChars(line, TickerChars));
}
