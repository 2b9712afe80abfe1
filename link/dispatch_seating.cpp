// CmdPlayerInfo: seating one player.
#include <random>

#include "link/client.h"
#include "link/dispatch.h"
#include "link/hall_link.h"
#include "link/session.h"
#include "platform/dialog.h"
#include "platform/text.h"
#include "services/name_memory.h"

namespace {

constexpr int PatternPictureOffset = 7;

// 60000 or more gives 2, 20000 or more gives 1, anything less gives 0. For example, 25000 gives 1.
// The index picks the ready-mark picture and the fallback face.
int WealthIndex(double coins) {
    return coins >= 60000 ? 2 : coins >= 20000 ? 1 : 0;
}

// Face 0..9 for "m" and 10..19 for "w" codes of 1 to 10.
int FaceIndex(const std::string& code, int wealth) {
    // f starts at the wealth index, which stays the face for codes that are not 2 or 3 characters
    // long. Examples: "m7" gives 6, "w10" gives 9 + 10 = 19, and a letter in place of a digit goes
    // negative and becomes 0.
    int f = wealth;
    const auto digit = [&](std::size_t i) {
        return code[i] >= '0' && code[i] <= '9' ? code[i] - '0' : -100;
    };
    if (code.size() == 2)
        f = digit(1) - 1;
    else if (code.size() == 3)
        f = digit(1) * 10 + digit(2) - 1;
    // Repaired: a code that names no face ("m0", letters) gives face 0; the
    // original indexed the face table with it.
    if (f < 0 || f > 9)
        f = 0;
    if (!code.empty() && code[0] == 'w')
        f += 10;
    return f;
}

// Two arrivals fit; a third replaces the entry of the same seat, else the one
// that is not the own seat.
void AddFace(SceneFields& s, int face, std::uint8_t seat, std::uint8_t ownSeat) {
    if (s.avatarCount < 2) {
        ++s.avatarCount;
        // Faces take slots 0 and 1 and seats take 2 and 3. The first arrival writes its face to 0
        // and its seat to 2, the second writes to 1 and 3.
        s.faceOrder[s.avatarCount - 1] = static_cast<std::uint8_t>(face);
        s.faceOrder[s.avatarCount + 1] = seat;
        return;
    }
    // Repaired: the original wrote past faceOrder here.
    int k = s.faceOrder[2] == seat ? 0 : s.faceOrder[3] == seat ? 1 : -1;
    if (k < 0)
        k = s.faceOrder[2] != ownSeat ? 0 : 1;
    s.faceOrder[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(face);
    s.faceOrder[static_cast<std::size_t>(k + 2)] = seat;
}

std::string CoinsText(double coins) {
    char buf[32];
    // %.0f rounds to whole coins, so 1234.6 prints as "1235".
    std::snprintf(buf, sizeof buf, "%.0f", coins);
    return buf;
}

// The picked set is used if it is free, or else the lowest free one. With all four taken the pick
// is reused. The set text is (b + 1) * 10, so b = 2 gives "30".
void AssignVoiceSet(std::array<std::int16_t, 4>& used, int pick, PlayerInfo& p) {
    int b = pick;
    if (used[static_cast<std::size_t>(b)] != 0) {
        for (int k = 0; k < 4; ++k) {
            if (used[static_cast<std::size_t>(k)] == 0) {
                b = k;
                break;
            }
        }
    }
    used[static_cast<std::size_t>(b)] = -1;
    p.voiceBase = "27";
    p.voiceSet = std::to_string((b + 1) * 10);
}

void AssignVoices(Client& c) {
    LinkState& l = c.link;
    // Both tables are cleared, so each call hands out the sets afresh for every player.
    l.womenVoiceUsed[0] = l.womenVoiceUsed[1] = 0;
    l.menVoiceUsed[0] = l.menVoiceUsed[1] = 0;
    // The seed comes from Now() / 1000 modulo 86400, plus 1, so it runs from 1 to 86400.
    std::minstd_rand random(c.loop.Now() / 1000 % 86400 + 1);
    std::uniform_int_distribution<int> four(0, 3);
    for (PlayerInfo& p : l.playerInfo) {
        const int pick = four(random);
        // Sex 0 draws from the women's table and sex 1 from the men's. Any other value gets no
        // voice set, but voiceSex is still set.
        if (p.sex == 0)
            AssignVoiceSet(l.womenVoiceUsed, pick, p);
        else if (p.sex == 1)
            AssignVoiceSet(l.menVoiceUsed, pick, p);
        p.voiceSex = p.sex != 0 ? 3 : 2;
    }
}

// The engine's game state is reset before the slots, then the table is marked prepared.
void PrepareTable(Client& c) {
    ResetForNewGame(c);
    ResetPlayerSlots(c);
    c.link.tablePrepared = -1;
}

} // namespace

// One frame describes one player, either the own player (slot 0) or the opponent (slot 1). The
// seated count, the table preparation and the voice assignment all depend on how many such frames
// have arrived.
void DispatchPlayerInfo(Client& c, const WireFrame& f) {
    LinkState& l = c.link;
    PlayScreenFields& screen = c.screen;
    SceneFields& scene = c.engine.scene;
    auto& slots = c.engine.link.playerSlots;

    scene.tableRedraw = 0;
    scene.textRedraw = 1;
    c.ports.scene->SwitchFrameTimer(true);
    c.ports.screen->SwitchFasongTimer(true);
    const std::string id = f.Text(InfoAt::seatId, 16);
    ++l.infoFrameCount;
    // The first frame's seat byte fixes the own seat if none is set yet.
    if (slots[0].seat == 0)
        slots[0].seat = f.seat();
    const int slot = PlayerIndexOfSeat(f[InfoAt::describedSeat], c.OwnSeat());
    if (slot == 1) {
        c.engine.link.otherLeftSeat = 0;
    } else {
        c.engine.screen.buttonLatch[ButtonReady] = 0;
        scene.ownNameState = static_cast<std::int16_t>(
            c.programFolder.path.empty() ? 0 : LookUpAccountName(c.programFolder, slots[0].seatId));
    }
    // A duplicate id against a shown slot stops here, before seatedCount changes. infoFrameCount
    // has already been counted.
    for (int e = 0; e < 2; ++e) {
        if (slots[e].seatId == id && !c.engine.screen.nidCaption[e].empty()) {
            c.ports.messages->ShowMessage("qvrn", "出现相同的seatid", DialogButtons::Ok);
            return;
        }
    }
    // The opponent's preset pattern uses the same texture offset as DispatchPatternChanged.
    if (IsOtherSeat(c, f[FrameAt::seat])) {
        const std::uint8_t n = f.subKind();
        if (n != 0) {
            scene.otherPatternSet = 1;
            scene.otherPatternNumber = n;
            if (n <= 16) // repaired as in CmdPatternChoice
                c.ports.scene->LoadPatternTexture(1, n + PatternPictureOffset);
        }
    } else if (IsOwnSeat(c, f[FrameAt::seat]) && !c.programFolder.path.empty()) {
        LoadKeyBindings(c.keyBindings, c.programFolder, 0);
    }
    // When the second player is seated the main window opens and the hall is minimised. That can
    // end the program, hence the Ending check.
    if (++l.seatedCount == 2) {
        screen.mainWindow = WindowState::Normal;
        MinimizeHallWindow(c);
        if (c.Ending())
            return;
        screen.mainFocused = true;
    }
    slots[slot].seatId = id;
    if (slot == 1)
        slots[1].seat = f[InfoAt::describedSeat] & 0x0F;
    PlayerInfo& p = l.playerInfo[static_cast<std::size_t>(slot)];
    ParsePlayerInfo(p, f);
    const int w = WealthIndex(p.coins);
    screen.okPicture[slot] = c.gifIds.wealthGifIds[static_cast<std::size_t>(w)];
    if (f[InfoAt::ready] == 1)
        screen.okVisible[slot] = true;
    // Kept: the opponent's ready mark prepares the table at every frame, even
    // during a game; the server sends it only between games.
    if (screen.okVisible[1])
        PrepareTable(c);
    const int face = FaceIndex(p.avatarCode, w);
    AddFace(scene, face, slots[slot].seat, c.OwnSeat());
    const std::string& facePicture = c.gifIds.faceGifIds[static_cast<std::size_t>(face)];
    screen.touPicture[slot] = facePicture;
    // A layoutScaleX of exactly 1.0 picks the larger fonts. A title plus name of 16 or more GBK
    // characters gets a font one point smaller.
    const bool large = l.layoutScaleX == 1.0f;
    const std::size_t nameChars = SplitGbkChars("[" + p.title + "] " + p.nickname).size();
    screen.cash[slot].fontSize = large ? 10 : 8;
    screen.level[slot].fontSize = large ? 10 : 8;
    screen.nid[slot].fontSize = nameChars < 16 ? (large ? 10 : 8) : (large ? 9 : 7);
    c.engine.screen.nidCaption[slot] = p.nickname;
    c.engine.screen.cashCaption[slot] = CoinsText(p.coins);
    c.engine.screen.levelCaption[slot] = p.levelText;
    screen.score.id[slot] = p.nickname;
    screen.score.tou[slot] = facePicture;
    screen.hero.id[slot] = p.nickname;
    screen.hero.tou[slot] = facePicture;
    // The table is prepared once per pair of players, when the second player arrives and the table
    // is not yet prepared.
    if (l.seatedCount == 2 && l.tablePrepared == 0) {
        PrepareTable(c);
        screen.sysmsg[0] = {Gbk(u8"游戏将在15秒内开始")};
    }
    // On the third frame the count jumps to 4, so voices are assigned only once per count.
    if (l.infoFrameCount == 3) {
        l.infoFrameCount = 4;
        c.engine.screen.buttonLatch[5] = 0;
        c.engine.screen.buttonLatch[6] = 0;
        AssignVoices(c);
    }
    c.engine.screen.patternAutoHideArmed = 1;
}
