// The play screen: its state, the main form, the chat log and the exit box,
// and the procedures of the layout, the bar, the shortcuts, the skin and the
// pointer handlers.
#pragma once

#include <functional>
#include <string>

#include "engine/engine_state.h"
#include "platform/ui/ui.h"
#include "scene/scene_state.h"
#include "screen/main_form.h"
#include "screen/screen_ports.h"
#include "screen/screen_state.h"

// The chat log window (318 x 180 pixels, not rescaled).
class TalkForm final : public Form {
public:
    TalkForm(Ui& ui, ScreenHost& host) : Form(ui, "Talk"), host_(host) {}
    UiListBox* text1 = nullptr;
    UiLabel* label1 = nullptr;
    std::function<void()> onPlace; // the load step's placement

protected:
    void Build() override;
    void OnLoad() override;

private:
    ScreenHost& host_;
};

// The exit question (319 x 180 pixels).
class ExitForm final : public Form {
public:
    ExitForm(Ui& ui, ScreenHost& host) : Form(ui, "frmExit"), host_(host) {}
    UiLabel* label2 = nullptr;
    UiImage* imgOk = nullptr;
    UiImage* imgCancel = nullptr;

protected:
    void Build() override;

private:
    ScreenHost& host_;
};

// The other windows of the play screen, built by the dialogs; any may be
// missing.
struct DialogForms {
    Form* frmSet = nullptr;
    Form* score = nullptr;
    Form* hero = nullptr;
    Form* frmweb = nullptr;
    Form* frmPaiLie = nullptr;
    Form* vosSet = nullptr;
    Form* huifu = nullptr;
    Form* information = nullptr;
    // ButtonWebPage's action when frmweb has its own (the host check and
    // the view); otherwise the bar shows or closes frmweb itself.
    std::function<void()> webPage;
};

struct PlayScreen {
    PlayScreen(Ui& ui, EngineState& engine, SceneState& scene, ScreenHost& host);
    PlayScreen(const PlayScreen&) = delete;
    PlayScreen& operator=(const PlayScreen&) = delete;

    Ui& ui;
    EngineState& engine;
    SceneState& scene;
    ScreenHost& host;
    ScreenState state;
    MainForm main;
    TalkForm talk;
    ExitForm frmExit;
    DialogForms dialogs;
    UiPicture itemIconStrip;
    // Runs first on every fasong_timer tick (the pattern chooser's automatic hide).
    std::function<void()> onFasongTick;

    float ScaleX() const { return scene.layout.layoutScaleX; }
    float ScaleY() const { return scene.layout.layoutScaleY; }
    bool LargeLayout() const { return scene.layout.Large(); }
};

// Window size for the screen, the layout scale, Pic1's place and the skin;
// then the layout and the handlers. The program calls it once at start-up.
void StartPlayScreen(PlayScreen& screen, int screenWidth, int screenHeight);

void LayoutPlayScreen(PlayScreen& screen);
void LayoutChatArea(PlayScreen& screen);
void PaintWindowSkin(PlayScreen& screen);
void ResetForNewGame(PlayScreen& screen);
void AnNiu_Click(PlayScreen& screen, int index);
void ShowSystemLine(PlayScreen& screen, const std::string& gbk);
// The chat form: the log wraps at 44 columns and scrolls, the ticker takes 45 characters.
void ShowChatLine(PlayScreen& screen, const std::string& gbk);
void SetTickerLines(PlayScreen& screen, const std::string& upper, const std::string& lower);

// The handlers, attached by StartPlayScreen.
void AttachButtonBar(PlayScreen& screen);
void AttachShortcuts(PlayScreen& screen);
void AttachChrome(PlayScreen& screen);
void AttachPointerHandlers(PlayScreen& screen);
void AttachChatBox(PlayScreen& screen);

void BossKey(PlayScreen& screen, bool chatBoxForm);
void ToggleExitBox(PlayScreen& screen, bool topmost);
void PlaceTalk(PlayScreen& screen);
// The resize handler's share of the play screen: dialogs hidden when
// minimised, the boss-key state cleared when restored.
void OnMainWindowResize(PlayScreen& screen);
void ClickSound(PlayScreen& screen);
// Hides a form that exists; loading a window only to hide it would run its
// load step unseen (the web window would fetch its page).
void HideIfLoaded(Form* form);
