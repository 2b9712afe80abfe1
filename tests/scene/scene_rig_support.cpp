/*
 * Builds a rig that draws the scene on a real video device. The constructor loads the default
 * pictures and two pattern textures from the build's game folder, opens the device, and points the
 * tee at the device's drawer. Set puts the engine state into a named shot, Frame renders one frame
 * through the tee, and Shot presents the frame and reads back the canvas. The tee keeps the last
 * frame's commands, and DrawLastFrameAgain replays them through a new VideoDrawer. Callers check
 * error before they use the rig.
 */
#include "tests/scene/scene_rig.h"

#include <cstdlib>
#include <filesystem>

#include "engine/power_gems.h"
#include "platform/dialog.h"
#include "platform/text.h"
#include "scene/other_well_step.h"
#include "services/picture_files.h"
#include "tests/support/board_text.h"
#include "tests/support/golden.h"

namespace fs = std::filesystem;

// Each command is recorded before it is forwarded, so the list keeps the device's drawing order.
// next stays null if the constructor returned before its last line.
void TeeDrawer::DrawSprite(const SpriteCommand& c) {
    frame.emplace_back(c);
    next->DrawSprite(c);
}

void TeeDrawer::DrawText(const TextCommand& c) {
    frame.emplace_back(c);
    next->DrawText(c);
}

// The device's result is passed back, so a failed clear reaches the caller.
bool TeeDrawer::Clear(const ClearCommand& c) {
    frame.emplace_back(c);
    return next->Clear(c);
}

// A failure to load or to open the device sets error and returns before the tee is connected. A
// missing HUD font only sets error; the tee is still wired up.
SceneRig::SceneRig(Video& v, const SceneLayout& layout) : video(v) {
    s.layout = layout;
    const char* build = std::getenv("QVRN_BUILD_DIR");
    RecordingMessageBoxes boxes;
    PictureFiles files;
    // The pictures come from the game folder under QVRN_BUILD_DIR, or under the current directory
    // when that variable is unset.
    files.programFolder = {(fs::path(build != nullptr ? build : ".") / "game").string()};
    files.messages = &boxes;
    // The own side gets pattern 3 and the other side pattern 11; all three loads must succeed.
    if (!LoadTextures(textures, files) || !LoadPatternTexture(textures, files, true, 3) ||
        !LoadPatternTexture(textures, files, false, 11)) {
        error = "the default pictures are missing";
        return;
    }
    if (!InitDirect3D(device, video, layout, textures, 0, error))
        return;
    if (!device.hudFont)
        error = "no Song face for the HUD";
    tee.next = device.drawer.get();
}

namespace {

// Converts the UTF-8 names and level captions to GBK and flags a text redraw so the HUD picks them
// up.
void Names(EngineState& e, const char8_t* own, const char8_t* other) {
    e.scene.textRedraw = 1;
    e.screen.nidCaption = {Gbk(own), Gbk(other)};
    e.screen.cashCaption = {"12000", "880"};
    e.screen.levelCaption = {Gbk(u8"棋童"), Gbk(u8"棋士")};
}

// faceOrder pairs faces 3 and 12 with seats 1 and 2, the seats given to the own and the opponent
// slot, so both avatars have a face.
void Seats(EngineState& e) {
    e.link.playerSlots[0].seat = 1;
    e.link.playerSlots[1].seat = 2;
    e.scene.avatarCount = 2;
    e.scene.faceOrder = {3, 12, 1, 2};
}

// A well with every kind of gem, a power gem and two exploding gems.
void MidGameWells(EngineState& e) {
    e.ownBoard = BoardFromText(R"(
        .  .   .  .  .   .
        d  .   .  .  .   .
        x1 .   k23 .  .  .
        1  2   3a 3a .   4
        2  2   3a 3a x4  4
        1  k15 4  1  2   d
    )");
    e.otherBoard = BoardFromText(R"(
        .  4  .  .  .  .
        x3 4  1  .  .  .
        2  1  1  3  i32 .
        2  2  4  3  3  x2
    )");
    // Runs after the board is parsed, so the square block of same-colour gems can become the power
    // gem.
    FormPowerGems(e.ownBoard);
    // These two opponent cells are the exploding gems: they are marked for clearing and caught at
    // animation frame 4.
    for (auto [r, c] : {std::pair{15, 2}, std::pair{14, 2}}) {
        BoardCell& cell = e.otherBoard.Cell(r, c);
        cell.clearMark = 1;
        cell.animFrame = 4;
    }
}

} // namespace

// Every shot starts from no delays, a forced background redraw and a stopped clock; only MidGame
// starts the clock.
void SceneRig::Set(SceneShot shot) {
    e.scene.ownDelay = -1;
    e.scene.otherDelay = -1;
    s.backgroundRedraw = 1;
    e.link.clockRunning = 0;
    Seats(e);
    switch (shot) {
    case SceneShot::Idle:
        e.scene.ownNameState = 2; // the newcomer's help shows
        Names(e, u8"玩家甲", u8"对手乙");
        break;
    case SceneShot::MidGame:
        Names(e, u8"玩家甲", u8"对手乙");
        MidGameWells(e);
        e.link.clockRunning = -1;
        // Fixed clock digits and counters keep the mid-game golden reproducible.
        e.link.clockDigits = {7, 4, 2, 0};
        e.link.readySecondsA = 12;
        e.scene.countdownDisplay = {1, 0};
        e.scene.ownIncoming = 7;
        e.scene.ownIncomingState = 1;
        e.scene.otherIncoming = 42;
        e.scene.otherIncomingState = 1;
        e.scene.ownDisplayNumber = 5;
        e.scene.otherDisplayNumber = 17;
        e.scene.ownPatternSet = 1;
        e.scene.otherPatternSet = 1;
        e.scene.ownReadyBanner = 1;
        e.scene.otherReadyBanner = 1;
        e.scene.nextPairShown = {1, 1};
        break;
    case SceneShot::Hud:
        // A wide CJK name and a long Latin one, both cut after 8 columns.
        Names(e, u8"欢乐宝石大王者", u8"abcdefghijklmn");
        e.screen.cashCaption = {"123456789", "0"};
        break;
    }
}

// Clears the list first, so it holds only this frame for DrawLastFrameAgain. The real opponent
// step runs here, not the fake used in the frame-loop tests.
void SceneRig::Frame() {
    tee.frame.clear();
    SceneContext ctx{e, s, tee, sound, frames};
    ctx.textures = &textures;
    ctx.stepOtherBoard = StepOtherBoardSection;
    RenderFrame(ctx);
}

Image SceneRig::Shot() {
    // Presents first so the canvas holds the latest frame before it is read.
    video.Present();
    return ScreenPixels(video.ReadCanvas());
}

void SceneRig::DrawLastFrameAgain() {
    VideoDrawer again(video, device.surface, textures, device.hudFont.get());
    // Dispatches each recorded command on its variant type; anything that is not a sprite or text
    // is a clear.
    for (const DrawCommand& c : tee.frame) {
        if (const auto* sprite = std::get_if<SpriteCommand>(&c))
            again.DrawSprite(*sprite);
        else if (const auto* text = std::get_if<TextCommand>(&c))
            again.DrawText(*text);
        else
            again.Clear(std::get<ClearCommand>(c));
    }
    again.Present();
}

const char* ShotName(SceneShot shot) {
    switch (shot) {
    case SceneShot::Idle:
        return "idle";
    case SceneShot::MidGame:
        return "mid_game";
    case SceneShot::Hud:
        return "hud";
    }
    // Reached only for a value outside the enum; the names double as golden file names.
    return "";
}

int SceneWidth(const SceneLayout& layout) {
    // The surface size is the picture size times the layout scale, rounded half to even.
    return RoundHalfEven(static_cast<float>(ShowPicWidth) * layout.layoutScaleX);
}

int SceneHeight(const SceneLayout& layout) {
    return RoundHalfEven(static_cast<float>(ShowPicHeight) * layout.layoutScaleY);
}
