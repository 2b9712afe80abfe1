/*
 * Builds and presents one frame. RenderFrame first handles the round end and clears fixed screen
 * rectangles, then redraws the background pieces and draws numbers, countdowns, the game clock,
 * pattern icons, both wells, incoming counts, avatars, result animations, HUD text and help before
 * presenting the device. A quiet opponent after a top-out starts a 60-frame wait that ends in one
 * game reset. HuatuSelfTick times one RenderFrame and returns the wait before the next frame.
 * Frame bundles the context, the engine and scene fields and the layout scale so the steps can
 * share them.
 */
#include "scene/render_frame.h"

#include <string>

#include "engine/counter_gems.h"
#include "engine/pair_moves.h"
#include "engine/resets.h"
#include "platform/text.h"
#include "scene/hud_text.h"
#include "scene/own_well_step.h"
#include "scene/scene_device.h"

namespace {

// Piece and Sprite apply the layout scale to design coordinates.
struct Frame {
    SceneContext& ctx;
    EngineState& e;
    SceneFields& f;
    SceneState& s;
    Drawer& d;
    float sx;
    float sy;

    void Piece(int x, int y, int w, int h) const { DrawBackgroundPiece(d, x, y, w, h, sx, sy); }
    void Sprite(int texture, int srcX, int srcY, int w, int h, int x, int y) const {
        DrawDesignSprite(d, texture, srcX, srcY, w, h, x, y, sx, sy);
    }
};

// Delays of -1, 0 and 1 count as finished, so a delay one frame from expiry does not hold up the
// reset.
bool DelayDone(std::int16_t delay) {
    return delay >= -1 && delay <= 1;
}

// Steps 1-4: the clear rectangles and the round end.
void ClearRectsAndRoundEnd(Frame& fr) {
    EngineState& e = fr.e;
    SceneState& s = fr.s;
    // Kept: the left and top edges stay unscaled in the small layout.
    s.clearRects[0] = {30, 96, RoundHalfEven(353.0f * fr.sx), RoundHalfEven(698.0f * fr.sy)};
    s.clearRects[1] = {673, 96, RoundHalfEven(1000.0f * fr.sx), RoundHalfEven(698.0f * fr.sy)};
    const bool quiet = e.otherEventQueue.count == 0 && e.otherDropState == DropIdle;
    // The end sequence moves from 1 to 2 once and starts a 60-frame wait on both wells and on the
    // frame count.
    if (quiet && e.endSequence == 1) {
        e.scene.ownDelay = 60;
        e.scene.otherDelay = 60;
        s.endDelayFrames = 60;
        e.endSequence = 2;
    }
    if (s.endDelayFrames > 0)
        --s.endDelayFrames;
    // Setting resetPending to 2 makes the reset run only once.
    if (e.resetPending == 1 && e.endSequence == 2 && s.endDelayFrames == 0 &&
        DelayDone(e.scene.ownDelay) && DelayDone(e.scene.otherDelay) && quiet) {
        ResetGameState(e);
        e.resetPending = 2;
    }
}

// Background pieces redrawn on every frame, each given as x, y, width and height.
constexpr int Pieces[11][4] = {
    {30, 96, 327, 602}, {673, 96, 327, 602},  {344, 152, 50, 96},   {626, 152, 50, 96},
    {232, 80, 80, 40},  {879, 80, 80, 40},    {336, 300, 352, 388}, {424, 25, 56, 36},
    {544, 25, 56, 36},  {100, 280, 200, 125}, {752, 280, 200, 125},
};

// Steps 7-11: the whole background on request and the pieces of every frame.
void Background(Frame& fr) {
    // A full redraw clears backgroundRedraw to 0, but moves tableRedraw to 2.
    if (fr.s.backgroundRedraw == 1) {
        fr.Piece(0, 0, 1024, 768);
        fr.s.backgroundRedraw = 0;
    }
    if (fr.f.tableRedraw == 1) {
        fr.Piece(0, 0, 1024, 768);
        fr.f.tableRedraw = 2;
    }
    for (const auto& p : Pieces)
        fr.Piece(p[0], p[1], p[2], p[3]);
    if (fr.f.textRedraw == 1) {
        fr.Piece(414, 104, 74, 40);
        fr.Piece(536, 104, 74, 40);
    }
    if (fr.e.link.otherLeftSeat != 0)
        fr.Piece(535, 0, 145, 144);
}

// Step 12: one avatar-area number at x, x + 28.
void DisplayNumber(Frame& fr, std::int16_t& number, int x) {
    // Kept: a number of 100 or more loses 100 once per frame.
    if (number >= 100)
        number = static_cast<std::int16_t>(number - 100);
    // A number of 200 or more keeps three digits after losing 100, so nothing is drawn for it this
    // frame.
    const std::string text = std::to_string(number);
    auto digit = [&](char c, int at) {
        fr.Sprite(TexIncoming, 28 * (c - '0'), 70, 28, 36, at, 25);
    };
    // A single digit gets a leading zero; example: 7 is drawn as 0 then 7 at x and x + 28. Text of
    // any other length draws nothing.
    if (text.size() == 1) {
        digit('0', x);
        digit(text[0], x + 28);
    } else if (text.size() == 2) {
        digit(text[0], x);
        digit(text[1], x + 28);
    }
}

struct CountdownPlace {
    int area;     // left edge of the 88-wide area
    int oneDigit; // x of a single digit
    bool sound;
};

// Steps 13-17: one pattern-countdown display.
void Countdown(Frame& fr, int n, std::int16_t seconds, const CountdownPlace& p) {
    // While the display is 1, the background under the digits is restored only when the seconds
    // value changes, and the sound plays only on such a change. The value 9 restores the area as
    // two 44-wide halves, which together cover the same 88 pixels.
    std::int16_t& display = fr.f.countdownDisplay[n];
    if (display == 1) {
        if (seconds != fr.s.countdownDrawn[n]) {
            fr.s.countdownDrawn[n] = seconds;
            if (seconds == 9) {
                fr.Piece(p.area, 541, 44, 54);
                fr.Piece(p.area + 44, 541, 44, 54);
            } else {
                fr.Piece(p.area, 541, 88, 54);
            }
            if (p.sound && fr.ctx.sound.SoundEffectsOn())
                fr.ctx.sound.PlayOnMusicBuffer(Gbk(u8"\\sound\\时间.wav"), 0);
        }
        // Digits are 44 wide; one digit goes at oneDigit and two digits go at area and area + 44.
        if (seconds >= 0) {
            const std::string text = std::to_string(seconds);
            auto digit = [&](char c, int at) {
                fr.Sprite(TexIncoming, 44 * (c - '0'), 106, 44, 54, at, 541);
            };
            if (text.size() == 1)
                digit(text[0], p.oneDigit);
            else if (text.size() == 2)
                for (int i = 0; i < 2; ++i)
                    digit(text[i], p.area + 44 * i);
        }
    }
    // A display of 2 clears the area once and then moves on to 3.
    if (display == 2) {
        fr.Piece(p.area, 541, 88, 54);
        display = 3;
    }
}

// Step 18: the game clock.
void GameClock(Frame& fr) {
    // Places[0] is the rightmost digit. The source x of 130 picks the eleventh 13-wide slot, which
    // is drawn between the digit pairs at x 508. A stopped clock clears all five cells, including
    // that one.
    static constexpr int Places[4] = {534, 521, 495, 482};
    const LinkFields& link = fr.e.link;
    if (link.clockRunning == -1) {
        for (int i = 0; i < 4; ++i) {
            if (link.clockDigits[i] != fr.s.clockDigitsDrawn[i]) {
                fr.s.clockDigitsDrawn[i] = link.clockDigits[i];
                fr.Piece(Places[i], 188, 13, 20);
            }
        }
        for (int i = 0; i < 4; ++i)
            fr.Sprite(TexIncoming, 13 * link.clockDigits[i], 160, 13, 20, Places[i], 188);
        fr.Sprite(TexIncoming, 130, 160, 13, 20, 508, 188);
    } else if (link.clockRunning == 0) {
        for (int x : {482, 495, 508, 521, 534})
            fr.Piece(x, 188, 13, 20);
    }
}

// Step 19.
void PatternIcons(Frame& fr) {
    if (fr.f.ownPatternSet == 1)
        fr.Sprite(TexOwnPattern, 0, 0, 42, 42, 359, 626);
    if (fr.f.otherPatternSet == 1)
        fr.Sprite(TexOtherPattern, 0, 0, 42, 42, 623, 626);
}

// Steps 21-22: one side's incoming count and warning sprites.
void IncomingCount(Frame& fr, std::uint8_t count, std::uint8_t state, int digitsX, int warnX,
                   std::uint8_t& warningFrame) {
    // Counts from 1 to 9 get a leading zero, and a count of 0 draws no digits. Warning sprites are
    // 1 for counts up to 10, 2 up to 30 and 3 above that; example: a count of 25 draws 2 sprites,
    // at warnX and warnX + 36. The warning frame advances only on frames that draw sprites.
    if (state != 1)
        return;
    // Repaired: a count above 99 is drawn as 99; a third digit would fall
    // outside the restored piece and smear.
    const int shown = count > 99 ? 99 : count;
    std::string text;
    if (shown >= 1 && shown <= 9)
        text = std::string(1, '0').append(std::to_string(shown));
    else if (shown >= 10)
        text = std::to_string(shown);
    for (std::size_t i = 0; i < text.size(); ++i)
        fr.Sprite(TexIncoming, 30 * (text[i] - '0'), 38, 30, 32, digitsX + 32 * static_cast<int>(i),
                  86);
    const int sprites = count == 0 ? 0 : count <= 10 ? 1 : count <= 30 ? 2 : 3;
    for (int i = 0; i < sprites; ++i)
        fr.Sprite(TexWarning, 36 * warningFrame, 0, 36, 36, warnX + 36 * i, 80);
    if (sprites > 0)
        warningFrame = static_cast<std::uint8_t>((warningFrame + 1) % 8);
}

// Step 23.
void Avatars(Frame& fr) {
    SceneFields& f = fr.f;
    // The 85 by 90 source is scaled by 69/90 of the layout scale.
    const float ax = fr.sx * 69.0f / 90.0f;
    const float ay = fr.sy * 69.0f / 90.0f;
    auto avatar = [&](int texture, int x) {
        DrawSpriteAt(fr.d, texture, 0, 0, 85, 90, static_cast<float>(x) * fr.sx, 10.0f * fr.sy, ax,
                     ay);
    };
    // With a count of 1, only the face whose seat matches faceOrder[2] is drawn. A count of 2
    // draws both faces once and moves to 3, after which this step draws nothing.
    if (f.avatarCount == 0 || f.avatarCount == 1)
        fr.Piece(340, 0, 341, 146);
    if (f.avatarCount == 1) {
        const auto& slots = fr.e.link.playerSlots;
        if (f.faceOrder[2] == slots[0].seat)
            avatar(TexOwnAvatar, 349);
        else if (f.faceOrder[2] == slots[1].seat)
            avatar(TexOtherAvatar, 613);
    } else if (f.avatarCount == 2) {
        avatar(TexOwnAvatar, 349);
        avatar(TexOtherAvatar, 613);
        f.avatarCount = 3;
    }
}

void WinAnimations(Frame& fr, int x) {
    SceneFields& f = fr.f;
    // winTick runs from 1 to 28, and dividing by 3 gives frames 0 to 9, five per row of 200 by
    // 125. Example: tick 28 shows frame 9 at column 4, row 1, then the tick restarts at 1.
    // winTick2 stops at 23, so the second animation holds its frame 7.
    f.winFrame = static_cast<std::int16_t>(f.winTick / 3);
    fr.Sprite(TexWin1, (f.winFrame % 5) * 200, (f.winFrame / 5) * 125, 200, 125, x, 350);
    if (++f.winTick == 29)
        f.winTick = 1;
    f.winFrame2 = static_cast<std::int16_t>(f.winTick2 / 3);
    fr.Sprite(TexWin2, (f.winFrame2 % 4) * 200, (f.winFrame2 / 4) * 125, 200, 125, x, 350);
    if (f.winTick2 < 23)
        ++f.winTick2;
}

void LossAnimation(Frame& fr, int x) {
    SceneFields& f = fr.f;
    // lossTick loops from 2 to 34, giving frames 0 to 11, four per row. The wrap restarts the tick
    // at 2, never 1, so the loss sound is not played again by the loop.
    f.lossFrame = static_cast<std::int16_t>(f.lossTick / 3);
    fr.Sprite(TexLoss, (f.lossFrame % 4) * 200, (f.lossFrame / 4) * 125, 200, 125, x, 350);
    if (++f.lossTick == 35)
        f.lossTick = 2;
}

// Step 24.
void ResultAnimations(Frame& fr) {
    // Nothing is drawn while the own ready banner is up. A won game shows the win animation on the
    // own side at x 100 and the loss animation on the opponent's side at x 752; a lost game shows
    // the reverse.
    SceneFields& f = fr.f;
    SoundPort& sound = fr.ctx.sound;
    if (f.ownReadyBanner == 1)
        return;
    if (f.ownResultShown == 1) {
        if (fr.e.gameResult == ResultWon) {
            // Kept: the sound starts again in each of the three frames that
            // begin with winFrame 1.
            if (f.winFrame == 1)
                PlayEffect(sound, "\\sound\\win.wav", 1);
            WinAnimations(fr, 100);
        } else if (fr.e.gameResult == ResultLost) {
            if (f.lossTick == 1)
                PlayEffect(sound, "\\sound\\lost.wav", 2);
            LossAnimation(fr, 100);
        }
    }
    if (f.otherResultShown == 1) {
        if (fr.e.gameResult == ResultLost)
            WinAnimations(fr, 752);
        else if (fr.e.gameResult == ResultWon)
            LossAnimation(fr, 752);
    }
}

// Step 27.
void NewcomerHelp(Frame& fr) {
    // The help is shown only when the own name state is 2, the ready button is not latched and the
    // game number is 0.
    if (fr.f.ownNameState != 2 || fr.e.screen.buttonLatch[ButtonReady] != 0 ||
        fr.e.link.gameNumber != 0)
        return;
    std::uint8_t& blink = fr.s.helpBlinkFrame;
    // The blink counter runs from 0 to 6: values 0 to 3 show the first texture and 4 to 6 the
    // second, giving a 7-frame cycle.
    fr.Sprite(blink <= 3 ? TexHelp0 : TexHelp0 + 1, 0, 0, 344, 196, 568, 520);
    if (++blink > 6)
        blink = 0;
    fr.Sprite(TexHelp0 + 2, 0, 0, 344, 196, 344, 520);
    fr.Sprite(TexHelp0 + 3, 0, 0, 344, 196, 13, 520);
    fr.Sprite(TexHelp0 + 4, 0, 0, 344, 196, 230, 344);
    fr.Sprite(TexHelp0 + 5, 0, 0, 344, 196, 450, 344);
}

// Step 28.
void EndAndPresent(SceneContext& ctx) {
    // Nothing is presented while the device is lost. A device that needs a reset is presented only
    // when ResetDevice returns 0.
    switch (ctx.drawer.Status()) {
    case DeviceStatus::Lost:
        return;
    case DeviceStatus::NotReset:
        if (ResetDevice(ctx) == 0)
            ctx.drawer.Present();
        return;
    case DeviceStatus::Ok:
        ctx.drawer.Present();
        return;
    }
}

} // namespace

void RenderFrame(SceneContext& ctx) {
    const SceneLayout& l = ctx.scene.layout;
    Frame fr{ctx,        ctx.engine,     ctx.engine.scene, ctx.scene,
             ctx.drawer, l.layoutScaleX, l.layoutScaleY};
    ClearRectsAndRoundEnd(fr);
    // Avatar textures are loaded on each frame until both avatars have been drawn once, and only
    // when a texture store is present.
    if (fr.f.avatarCount <= 2 && ctx.textures != nullptr)
        LoadAvatarTextures(*ctx.textures, fr.f, fr.e.link);
    ClearCommand clear;
    clear.rects.assign(fr.s.clearRects.begin(), fr.s.clearRects.end());
    clear.colour = 0x00404000;
    ctx.drawer.Clear(clear);
    Background(fr);
    if (fr.f.avatarCount >= 2) {
        DisplayNumber(fr, fr.f.ownDisplayNumber, 424);
        DisplayNumber(fr, fr.f.otherDisplayNumber, 544);
    }
    Countdown(fr, 0, fr.e.link.readySecondsA, {348, 360, true});
    if (fr.e.link.readySecondsB < 0)
        fr.f.countdownDisplay[1] = 2;
    Countdown(fr, 1, fr.e.link.readySecondsB, {588, 623, false});
    GameClock(fr);
    PatternIcons(fr);
    // The own well is stepped before the opponent's, and the opponent step runs only when one is
    // set.
    StepOwnBoard(ctx);
    if (ctx.stepOtherBoard != nullptr)
        ctx.stepOtherBoard(ctx);
    IncomingCount(fr, fr.f.ownIncoming, fr.f.ownIncomingState, 232, 70, fr.s.ownWarningFrame);
    IncomingCount(fr, fr.f.otherIncoming, fr.f.otherIncomingState, 879, 714,
                  fr.s.otherWarningFrame);
    Avatars(fr);
    ResultAnimations(fr);
    if (fr.f.textRedraw == 1)
        DrawHudText(ctx);
    NewcomerHelp(fr);
    EndAndPresent(ctx);
}

// Returns the rest of the frame period, or 0 once the elapsed time reaches it. Example: 10 ms
// elapsed gives FramePeriodMs minus 10.
std::int32_t FrameIntervalAfter(std::uint32_t elapsedMs) {
    // Repaired: the difference of two tick readings is taken unsigned, so a
    // wrap of the counter cannot overflow it.
    return elapsedMs >= FramePeriodMs ? 0 : static_cast<std::int32_t>(FramePeriodMs - elapsedMs);
}

std::uint32_t HuatuSelfTick(SceneContext& ctx, const Clock& clock) {
    // The start tick is stored in ctx.nowMs before rendering, so the steps of this frame all see
    // the same time.
    const std::uint32_t start = clock.Now();
    ctx.nowMs = start;
    RenderFrame(ctx);
    ctx.scene.frameInterval = FrameIntervalAfter(ElapsedMs(start, clock.Now()));
    // A settled pair ends the fast split drop, and a drop that is still running forces a zero
    // interval. The return value is at least 1.
    if (ctx.engine.pairState == PairStateSettle)
        ctx.scene.splitDropFast = 0;
    if (ctx.scene.splitDropFast == 1)
        ctx.scene.frameInterval = 0;
    return ctx.scene.frameInterval > 0 ? static_cast<std::uint32_t>(ctx.scene.frameInterval) : 1;
}
