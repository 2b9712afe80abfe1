/*
 * Sizes and places the play screen. StartPlayScreen picks a scale from the screen size and sizes
 * the window and the main picture box. LayoutPlayScreen and LayoutChatArea then place the controls
 * at full-size positions that Place and PlaceAt multiply by that scale. Handlers are attached and
 * the form shown only after that. The talk and exit windows are built here too; the talk window is
 * placed through the onPlace hook set in the constructor.
 */
#include <string>

#include "platform/text.h"
#include "screen/play_screen.h"

namespace {
// Multiplies all four values by the screen scale. At the small scale of 0.78125, a left of 945
// becomes about 738.3.
void Place(const PlayScreen& s, UiControl* c, double left, double top, double width,
           double height) {
    c->Move(left * s.ScaleX(), top * s.ScaleY(), width * s.ScaleX(), height * s.ScaleY());
}

// Moves only the position; the size stays as it is.
void PlaceAt(const PlayScreen& s, UiControl* c, double left, double top) {
    c->Move(left * s.ScaleX(), top * s.ScaleY());
}
} // namespace

// Registers main as the UI's main form and hooks the talk window's placement to PlaceTalk, which
// TalkForm::OnLoad calls.
PlayScreen::PlayScreen(Ui& ui_, EngineState& engine_, SceneState& scene_, ScreenHost& host_)
    : ui(ui_), engine(engine_), scene(scene_), host(host_), main(ui_), talk(ui_, host_),
      frmExit(ui_, host_) {
    ui.SetMainForm(&main);
    talk.onPlace = [this] { PlaceTalk(*this); };
}

void TalkForm::Build() {
    SetPicture(host_.DesignPicture("Talk"));
    SetBackColour({230, 230, 230, 255});
    Move(0, 0, 4770, 2700);
    text1 = &Add<UiListBox>(nullptr, "Text1");
    text1->Move(8, 16, 305, 158);
    label1 = &Add<UiLabel>(nullptr, "Label1");
    label1->Move(8, 0, 305, 17);
    label1->pointer = UiPointer::Hand;
    label1->onClick = [this] { Hide(); };
}

// Does nothing when no placement hook is set.
void TalkForm::OnLoad() {
    if (onPlace) {
        onPlace();
    }
}

// The escape warning shows only when in a game and not a spectator. OK leaves the table before
// unloading; Cancel only unloads.
void ExitForm::Build() {
    SetPicture(host_.DesignPicture("frmExit"));
    SetBackColour({60, 40, 20, 255});
    Move(0, 0, 319 * 15, 180 * 15);
    const UiColour lightYellow{255, 255, 192, 255};
    label2 = &Add<UiLabel>(nullptr, "Label2");
    label2->Move(16, 32, 289, 22);
    label2->SetCaption(Gbk(u8"游戏正在进行，逃跑会扣分！"));
    label2->align = UiTextAlign::Centre;
    label2->font = {14.25, true};
    label2->foreColour = lightYellow;
    label2->SetVisible(false);
    auto& label1 = Add<UiLabel>(nullptr, "Label1");
    label1.Move(40, 64, 241, 22);
    label1.SetCaption(Gbk(u8"您真的要退出吗？"));
    label1.align = UiTextAlign::Centre;
    label1.font = {14.25, true};
    label1.foreColour = lightYellow;
    imgOk = &Add<UiImage>(nullptr, "pbCloseMe");
    imgOk->stretch = true;
    imgOk->Move(56, 112, 65, 30);
    imgOk->SetPicture(host_.GifPicture(170));
    imgOk->pointer = UiPointer::Hand;
    imgCancel = &Add<UiImage>(nullptr, "pbCancel");
    imgCancel->stretch = true;
    imgCancel->Move(192, 112, 65, 30);
    imgCancel->SetPicture(host_.GifPicture(172));
    imgCancel->pointer = UiPointer::Hand;
    imgOk->onClick = [this] {
        host_.LeaveTable();
        Unload(); // waits until this handler returns
    };
    imgCancel->onClick = [this] { Unload(); };
    label2->SetVisible(host_.InGame() && !host_.Spectator());
}

// The layout is large when the screen is at least 1024 by 768; otherwise the scale is 0.78125. The
// window is capped at 1040 by 796, and past 1024 or 768 the picture box gets a border. At 1280 by
// 1024, the window is 1040 by 796 with pic1 at (8, 20), sized 1024 by 768. At exactly 1024 by 768
// there is no border and the skin is not painted.
void StartPlayScreen(PlayScreen& s, int screenWidth, int screenHeight) {
    MainForm& m = s.main;
    m.Touch();
    bool large = screenWidth >= 1024 && screenHeight >= 768;
    float scale = large ? 1.0f : 0.78125f;
    s.scene.layout.layoutScaleX = scale;
    s.scene.layout.layoutScaleY = scale;
    int winW = screenWidth > 1024 ? 1040 : screenWidth;
    int winH = screenHeight > 768 ? 796 : screenHeight;
    s.ui.SetWindowSize(winW, winH);
    m.Move(0, 0, winW * 15.0, winH * 15.0);
    double picLeft = screenWidth > 1024 ? 8 : 0;
    double picTop = screenHeight > 768 ? 20 : 0;
    m.pic1->Move(picLeft, picTop, winW - 2 * picLeft, winH - (picTop > 0 ? 28 : 0));
    // Painted once at the final size: what a paint at an earlier size left
    // lies outside the window or under the later one.
    if (screenHeight > 768 || screenWidth > 1024) {
        PaintWindowSkin(s);
    }
    if (!large) {
        m.sysmsg[0]->font.size = 8;
        m.sysmsg[1]->font.size = 8;
        m.imgDilan->Resize(800, 117 * s.ScaleY());
        m.imgDinglan->Resize(800, 96 * s.ScaleY());
    }
    // The lower banner is placed after any resize so that its bottom meets pic1's bottom.
    m.imgDilan->Move(0, m.pic1->Height() - m.imgDilan->Height());
    m.imgDinglan->Move(0, 0);
    m.imgDilan->SetVisible(false);
    m.imgDinglan->SetVisible(false);
    // The fixed controls are placed before showPic and picXia. Handlers are attached only after
    // all layout, and Show comes last.
    LayoutPlayScreen(s);
    m.showPic->Move(0, 0, 1024 * s.ScaleX(), 693 * s.ScaleY());
    m.picXia->Move(0, m.showPic->Height(), m.showPic->Width(), 75 * s.ScaleY());
    m.list1->SetVisible(true);
    LayoutChatArea(s);
    AttachButtonBar(s);
    AttachShortcuts(s);
    AttachChrome(s);
    AttachPointerHandlers(s);
    AttachChatBox(s);
    s.ui.onResize = [&s] { OnMainWindowResize(s); };
    m.Show();
}

// Stops game timers first and places every play-screen control at its scaled spot. It then returns
// the scene counters, the chosen pattern and the sound settings to their defaults. volumeSliderX
// 600 falls in the last slider zone, and settings of 1 mean both ticks are committed on.
void LayoutPlayScreen(PlayScreen& s) {
    MainForm& m = s.main;
    ScreenState& st = s.state;
    // 1.
    s.host.SwitchGameTimers(false);
    m.list1->SetVisible(false);
    // 2.
    PlaceAt(s, m.imgTiShi[0], 865, 16);
    PlaceAt(s, m.imgTiShi[1], 96, 16);
    Place(s, m.lblTimeUse1, 48, 186, 97, 22);
    Place(s, m.lblTimeUse0, 919, 186, 97, 22);
    Place(s, m.lblOutTime1, 48, 217, 97, 22);
    Place(s, m.lblOutTime0, 919, 217, 97, 22);
    if (!s.LargeLayout()) {
        for (UiLabel* l : {m.lblTimeUse0, m.lblTimeUse1, m.lblOutTime0, m.lblOutTime1}) {
            l->font.size = 12;
        }
    }
    // 3.
    Place(s, m.tou[0], 945, 11, 70, 65);
    m.tou[0]->BringToFront();
    Place(s, m.tou[1], 10, 11, 70, 65);
    m.tou[1]->SetVisible(true);
    m.tou[1]->BringToFront();
    // 4.
    Place(s, m.list1, 885, 260, 153, 160);
    // 5. to 7.
    for (int i = 0; i < ButtonCount; ++i) {
        s.engine.screen.buttonLatch[i] = 0;
        st.buttonHover[i] = false;
        m.anNiu[i]->SetVisible(true);
        m.anNiu[i]->BringToFront();
    }
    s.engine.screen.buttonLatch[ButtonReady] = 0;
    Place(s, m.anNiu[0], 416, 45, 50, 22);
    const int barLeft[] = {735, 797, 859, 921};
    // Buttons 1 to 8 form two rows of four. For example, i = 6 gets barLeft[1] = 797 and a top of
    // 42.
    for (int i = 1; i <= 8; ++i) {
        Place(s, m.anNiu[i], barLeft[(i - 1) % 4], i <= 4 ? 10 : 42, 60, 24);
    }
    Place(s, m.anNiu[9], 572, 10, 51, 24);
    Place(s, m.anNiu[10], 650, 10, 51, 24);
    Place(s, m.anNiu[11], 496, 10, 51, 24);
    // 8.
    m.picXia->SetPicture(s.host.LoadImageFile(s.ScaleX() == 1.0f ? 7 : 197));
    // 9.
    for (int i = 0; i < 2; ++i) {
        // Each player's labels are hidden while they are moved, then brought to the front.
        double left = i == 0 ? 416 : 609;
        for (UiLabel* l : {m.nid[i], m.cash[i], m.level[i]}) {
            l->SetVisible(false);
        }
        Place(s, m.nid[i], left, 88, 120, 18);
        Place(s, m.cash[i], left, 106, 120, 18);
        Place(s, m.level[i], left, 124, 120, 18);
        for (UiLabel* l : {m.nid[i], m.cash[i], m.level[i]}) {
            l->BringToFront();
        }
    }
    if (!s.LargeLayout()) {
        m.cash[1]->font.size = 8;
        m.level[1]->font.size = 8;
    }
    // 10.
    Place(s, m.location, 490, 45, 231, 20);
    m.location->BringToFront();
    m.imgLocation->SetVisible(false);
    // 12.
    const int iconLeft[] = {77, 122, 168};
    for (int i = 0; i < 3; ++i) {
        m.daojuPic[i]->SetVisible(true);
        m.daojuPic[i]->BringToFront();
        Place(s, m.daojuPic[i], iconLeft[i], 8, 43, 57);
    }
    // 13.
    m.ok[1]->Move(m.ok[0]->Left(), m.ok[0]->Top(), m.ok[0]->Width(), m.ok[0]->Height());
    // 14.
    SceneFields& sf = s.engine.scene;
    sf.avatarCount = 0;
    sf.faceOrder = {};
    sf.textRedraw = 1;
    sf.ownReadyBanner = 0;
    sf.otherReadyBanner = 0;
    sf.bannerSync = 0;
    sf.ownDisplayNumber = 0;
    sf.otherDisplayNumber = 0;
    s.engine.screen.chosenPattern = 1;
    s.host.SetSoundVolume(0);
    st.volumeSliderX = 600;
    st.effectsSetting = 1;
    st.gameMusicSetting = 1;
}

// Stops game timers, then places the countdown, speech bubbles, system message lines, chat box and
// bird images. The number sits 48 right of and 5 below the timer image, both scaled. sysmsg[1]
// goes directly under sysmsg[0] and overlaps it by one unit.
void LayoutChatArea(PlayScreen& s) {
    MainForm& m = s.main;
    s.host.SwitchGameTimers(false);
    Place(s, m.timeImg, 920, 778, 81, 38);
    m.number->Move(m.timeImg->Left() + 48 * s.ScaleX(), m.timeImg->Top() + 5 * s.ScaleY(),
                   24 * s.ScaleX(), 24 * s.ScaleY());
    if (!s.LargeLayout()) {
        m.timeImg->Move(920 * s.ScaleX(), m.timeImg->Top());
        m.number->font.size = 12;
        // Kept: the small layout's left edge adds the X and Y factors as the original did.
        m.number->Move(48 * s.ScaleX() + 668 * s.ScaleY() + 2, m.number->Top());
    }
    m.timeImg->SetVisible(false);
    m.number->SetVisible(false);
    PlaceAt(s, m.speak[0], 94, 515);
    PlaceAt(s, m.speak[1], 8, 280);
    m.speak[0]->SetVisible(false);
    m.speak[1]->SetVisible(false);
    m.lbchat->stretch = true;
    m.lbchat->SetPicture(s.host.LoadImageFile(225));
    Place(s, m.sysmsg[0], 230, 10, 221, 13);
    m.sysmsg[1]->Move(m.sysmsg[0]->Left(), m.sysmsg[0]->Top() + m.sysmsg[0]->Height() - 1,
                      m.sysmsg[0]->Width(), m.sysmsg[0]->Height());
    Place(s, m.lbchat, 451, 11, 22, 26);
    m.sysmsg[0]->SetVisible(true);
    m.sysmsg[1]->SetVisible(true);
    m.sysmsg[0]->BringToFront();
    m.chat->font.size = 10;
    m.chat->SetVisible(true);
    Place(s, m.chat, 230, 41, 171, 24);
    for (int i = 0; i < 2; ++i) {
        Place(s, m.bird[i], i == 0 ? 936 : 5, 680, 82, 80);
        m.bird[i]->SetVisible(true);
        m.bird[i]->BringToFront();
    }
}
