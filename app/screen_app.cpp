/*
 * Puts a window, the play screen, its dialogs and web banners on top of ClientApp.
 * ClientScreenHost and ClientDialogHost answer the screen's and the small windows' requests from
 * the client's link, engine and sound. ScreenStartup supplies the start-up steps that need the
 * window. Once OpenWindow succeeds, a poll hook on the loop feeds window events and copies the
 * link's screen fields into widgets, touching a widget only when its field changed since the last
 * turn. The destructor points every port and hook back at ClientApp before the window parts are
 * destroyed.
 */
#include "app/screen_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "link/hall_link.h"
#include "link/leaving.h"
#include "link/result_sheet.h"
#include "link/session.h"
#include "platform/display.h"
#include "platform/ui/sdl_input.h"
#include "services/design_pictures.h"
#include "services/gif_pictures.h"
#include "services/ini_file.h"

namespace {

// How long a turn of the loop may wait for a socket or a timer before the
// window's events are read again.
constexpr std::uint32_t EventPollMs = 10;

UiPicture Shared(std::optional<Image> image) {
    // An empty image gives nullptr, which widgets receive as no picture.
    if (!image) {
        return nullptr;
    }
    return std::make_shared<const Image>(std::move(*image));
}

UiPicture PictureFile(ClientApp& app, int number) {
    // Number 12 reads image\12.qk under the program folder.
    const std::string name = std::to_string(number) + ".qk";
    const std::string path = DiskPath(app.pictures.programFolder, "\\image\\" + name);
    return Shared(LoadImageFile(app.pictures, path, name));
}

UiPicture GifById(const std::string& id) {
    // An empty id means no picture and loads nothing.
    return id.empty() ? nullptr : Shared(LoadGifPicture(id));
}

UiColour ColourOf(std::uint32_t rgb) {
    // Takes 0xRRGGBB, so 0x336699 gives red 0x33, green 0x66, blue 0x99, fully opaque; the top
    // byte is dropped.
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), 255};
}

// The scene's drawer with a hook after each successful reset.
class ResetHookDrawer final : public Drawer {
public:
    ResetHookDrawer(Drawer& inner, std::function<void()> afterReset)
        : inner(inner), afterReset(std::move(afterReset)) {}
    void DrawSprite(const SpriteCommand& c) override { inner.DrawSprite(c); }
    void DrawText(const TextCommand& c) override { inner.DrawText(c); }
    bool Clear(const ClearCommand& c) override { return inner.Clear(c); }
    bool Present() override { return inner.Present(); }
    DeviceStatus Status() override { return inner.Status(); }
    bool ResetDevice() override {
        // The hook runs only after the inner reset succeeds; a failed reset returns false without
        // it.
        if (!inner.ResetDevice()) {
            return false;
        }
        afterReset();
        return true;
    }

private:
    Drawer& inner;
    std::function<void()> afterReset;
};

void ShowLines(UiListBox& list, const std::vector<std::string>& lines) {
    // This runs on every poll turn, and an unchanged list is not rebuilt.
    if (list.Items() == lines) {
        return;
    }
    list.Clear();
    for (const std::string& line : lines) {
        list.AddItem(line);
    }
}

} // namespace

// The host.

bool ClientScreenHost::Standalone() const {
    return app.client.link.standalone != 0;
}

bool ClientScreenHost::Spectator() const {
    return app.client.link.spectator != 0;
}

bool ClientScreenHost::InGame() const {
    return app.client.link.inGame != 0;
}

bool ClientScreenHost::TablePrepared() const {
    return app.client.link.tablePrepared != 0;
}

void ClientScreenHost::SetTablePrepared() {
    // TablePrepared reads any nonzero value as prepared.
    app.client.link.tablePrepared = -1;
}

std::uint8_t ClientScreenHost::OwnSeat() const {
    return app.client.OwnSeat();
}

std::string ClientScreenHost::OwnNickname() const {
    return app.client.link.playerInfo[0].nickname;
}

int ClientScreenHost::GameNumber() const {
    return app.client.engine.link.gameNumber;
}

void ClientScreenHost::QueueFrame(const WireFrame& frame, std::string& chatOutText) {
    // The screen writes the engine's chat line, which the link's frame reads.
    std::string& line = app.client.engine.screen.chatOutText;
    // If the caller passed the engine's own line there is nothing to copy. Otherwise the text
    // moves into that line and the caller's copy is cleared.
    if (&chatOutText != &line) {
        line = chatOutText;
        chatOutText.clear();
    }
    app.client.QueueFrame(frame);
}

void ClientScreenHost::ResetPlayerSlots() {
    ::ResetPlayerSlots(app.client);
}

void ClientScreenHost::ResetLinkForNewGame() {
    // The link's reset calls the screen's share, which ends here: once.
    if (app.resetting) {
        return;
    }
    app.resetting = true;
    ::ResetForNewGame(app.client);
    app.resetting = false;
}

void ClientScreenHost::StopPatternCountdown() {
    app.client.link.gates.patternCountdownOn = false;
}

void ClientScreenHost::LoadResultSheet(int gameNumber) {
    ::LoadResultSheet(app.client, static_cast<std::uint16_t>(gameNumber));
}

void ClientScreenHost::MinimizeHallWindow() {
    ::MinimizeHallWindow(app.client);
}

void ClientScreenHost::LeaveTable() {
    ConfirmExitQuestion(app.client);
}

void ClientScreenHost::EndProgram() {
    EndClientProgram(app.client);
}

UiPicture ClientScreenHost::LoadImageFile(int number) {
    return PictureFile(app.app, number);
}

UiPicture ClientScreenHost::DesignPicture(const std::string& name) {
    return Shared(LoadDesignPicture(name));
}

UiPicture ClientScreenHost::GifPicture(int id) {
    return Shared(LoadGifPicture(static_cast<std::int16_t>(id)));
}

void ClientScreenHost::LoadOwnPatternTexture(int pattern) {
    ::LoadPatternTexture(app.textures, app.app.pictures, true, pattern);
}

void ClientScreenHost::PlaySound(const std::string& relativePath, int channel) {
    app.client.Sound().PlayOnChannel(relativePath, channel);
}

bool ClientScreenHost::SoundEffectsOn() const {
    return app.client.Sound().SoundEffectsOn();
}

std::int32_t ClientScreenHost::SoundVolume() const {
    return app.app.sound.soundVolume;
}

void ClientScreenHost::SetSoundVolume(std::int32_t volume) {
    app.app.sound.soundVolume = volume;
}

void ClientScreenHost::ApplyGameMusicVolume() {
    ::ApplyGameMusicVolume(app.app.sound);
}

void ClientScreenHost::SwitchGameTimers(bool on) {
    // This needs Attach to have set gameTimers first.
    app.client.ports.gameTimers->SwitchGameTimers(on);
}

// The small windows' host.

KeyBindings& ClientDialogHost::Bindings() {
    return app.client.keyBindings;
}

SoundState& ClientDialogHost::Sound() {
    return app.app.sound;
}

Keyboard& ClientDialogHost::SettingsKeyboard() {
    // The keyboard is opened on first use and kept for later calls.
    if (!keyboard) {
        keyboard = OpenKeyboard();
    }
    return *keyboard;
}

MessageBoxes& ClientDialogHost::Boxes() {
    // These are the window's message boxes once OpenWindow has put them in the client's ports.
    return *app.client.ports.messages;
}

ProgramFolder ClientDialogHost::Folder() const {
    return app.client.programFolder;
}

std::string ClientDialogHost::OwnVoiceBase() const {
    return app.client.link.playerInfo[0].voiceBase;
}

void ClientDialogHost::CloseNotice() {
    ::CloseNotice(app.client);
}

// The start-up's steps.

void ScreenStartup::LayoutPlayScreen() {
    const DisplaySize d = DesktopDisplaySize();
    StartPlayScreen(screen.screen, d.width, d.height);
    // The dialogs exist before the window opens; the resize handler checks for them.
    screen.dialogWindows = std::make_unique<Dialogs>(screen.screen, screen.dialogHost);
    AttachDialogs(*screen.dialogWindows);
    // If the window does not open, the program ends with exit code 1, and Start reports false
    // through windowFailed.
    if (!screen.OpenWindow()) {
        screen.windowFailed = true;
        screen.client.launch.exitCode = 1;
        EndClientProgram(screen.client);
    }
}

void ScreenStartup::ShowMainWindow() {
    // The window opened shown; the link's state (minimised until the second
    // player sits) decides from here on.
    screen.FollowLinkWindowState();
}

void ScreenStartup::CreateKeyboard() {
    // Keys count only while the main window is active, through MainWindowKeyboard.
    screen.keyboard = std::make_unique<MainWindowKeyboard>(OpenKeyboard(), screen.ui);
    app.game->keyboard = screen.keyboard.get();
}

void ScreenStartup::InitDirect3D() {
    // No video means the window did not open, so the game keeps the drawer it has.
    if (!screen.video) {
        return;
    }
    std::string error;
    if (!::InitDirect3D(screen.device, *screen.video, screen.app.game->scene.layout,
                        screen.textures, ScreenApp::SceneZ, error)) {
        // On failure the game keeps its current drawer and the scene is not shown.
        std::fprintf(stderr, "qvrn: no scene: %s\n", error.c_str());
        return;
    }
    const UiRect at = screen.screen.main.showPic->FormRect();
    // The scene surface sits on the showPic control's rectangle, with the backdrop laid under it.
    screen.video->SetSurfacePosition(screen.device.surface, at.x, at.y);
    screen.ShowBackdrop(at);
    // After each device reset the backdrop is laid again through the hook.
    screen.sceneDrawer = std::make_unique<ResetHookDrawer>(
        *screen.device.drawer, [s = &screen] { s->LayBackdrop(); });
    app.game->drawer = screen.sceneDrawer.get();
}

void ScreenStartup::LoadScenePictures() {
    AppStartup::LoadScenePictures();
    LoadTextures(screen.textures, app.pictures);
    // The backdrop is shown here only when the scene surface already exists; ShowBackdrop does
    // nothing without the scene picture loaded just above.
    if (screen.video && screen.device.surface != 0) {
        screen.ShowBackdrop(screen.screen.main.showPic->FormRect());
    }
}

void ScreenStartup::LayoutChatArea() {
    ::LayoutChatArea(screen.screen);
}

void ScreenStartup::HideDialogs() {
    // The casts give the initializer list one element type, Form*.
    for (Form* f : {screen.screen.dialogs.hero, screen.screen.dialogs.score,
                    static_cast<Form*>(&screen.screen.talk),
                    static_cast<Form*>(&screen.screen.frmExit), screen.screen.dialogs.frmPaiLie}) {
        HideIfLoaded(f);
    }
}

void ScreenStartup::BringToFront() {
    screen.screen.main.BringToFront();
}

void MainWindowKeyboard::GetDeviceStateKeyboard(bool windowActive, KeyStates& states) {
    // A key reads as down only when both the caller's flag and the main window say active.
    keyboard->GetDeviceStateKeyboard(windowActive && ui.MainWindowActive(), states);
}

// The program.

ScreenApp::ScreenApp(std::optional<ProgramFolder> folder)
    : app(std::move(folder)), client(*app.client), ui(app.loop, 1024, 768), host(*this),
      screen(ui, app.client->engine, app.game->scene, host), dialogHost(*this) {
    // The screen, web and chat ports are taken over here and given back in the destructor.
    client.ports.screen = this;
    client.launch.web = this;
    app.game->textures = &textures;
    app.game->chat = this;
    app.game->afterFrame = [this] {
        // The screenshot is taken once, and only when a path was given.
        if (screenshotPath.empty() || shotTaken) {
            return;
        }
        // At a table, once both players' names are there to draw.
        const ScreenFields& f = client.engine.screen;
        const bool ready =
            client.link.standalone != 0 || (!f.nidCaption[0].empty() && !f.nidCaption[1].empty());
        // Counts ready frames in a row; one frame that is not ready starts the count over. The
        // shot therefore waits for shotAfterFrames consecutive ready frames.
        shotFrames = ready ? shotFrames + 1 : 0;
        if (shotFrames >= shotAfterFrames) {
            TakeScreenshot();
        }
    };
    app.game->onLoadPatternTexture = [this](int side, int pictureFile) {
        // The pattern slots hold picture n + 7 of pattern n.
        ::LoadPatternTexture(textures, app.pictures, side == 0, pictureFile - 7);
    };
}

ScreenApp::~ScreenApp() {
    // The poll hook goes first, so that no poll turn reaches parts torn down below.
    app.loop.SetPollHook({}, 0);
    app.game->drawer = &app.game->nullDrawer;
    app.game->keyboard = nullptr;
    app.game->textures = nullptr;
    app.game->chat = app.game.get();
    client.launch.web = nullptr;
    client.ports.screen = &app;
    client.ports.messages = &app.messages;
    app.pictures.messages = &app.messages;
    // The views come from web->CreateView, so they are destroyed before the helper.
    frmweb.reset();
    banners.reset();
    banner1.reset();
    banner2.reset();
    web.reset();
    layer.reset();
    // ui is detached from the window port before the port is destroyed.
    ui.SetWindowPort(nullptr);
    windowPort.reset();
}

bool ScreenApp::OpenWindow() {
    if (!InitSdlEvents()) {
        std::fprintf(stderr, "qvrn: no window: the media library cannot read events\n");
        return false;
    }
    VideoOpen open = OpenVideoWindow("qvrn", ui.WindowWidth(), ui.WindowHeight());
    if (!open.video) {
        std::fprintf(stderr, "qvrn: no window: %s\n", open.error.c_str());
        return false;
    }
    video = std::move(open.video);
    windowPort = std::make_unique<VideoWindowPort>(*video, ui);
    ui.SetWindowPort(windowPort.get());
    if (UiPicture icon = host.DesignPicture("Icon")) {
        windowPort->SetIcon(*icon);
    }
    // The UI layer lies one step above the scene surface.
    layer = std::make_unique<UiLayer>(*video, ui, SceneZ + 1);
    messages = std::make_unique<UiMessageBoxes>(ui);
    // From here the client and the pictures show their messages in the window.
    client.ports.messages = messages.get();
    app.pictures.messages = messages.get();

    // Web views: the helper starts at the first navigation.
    web = std::make_unique<WebHelper>(
        app.loop, WebHelperPath(),
        WebParentWindow(static_cast<SDL_Window*>(video->WindowHandle())));
    banner1 = web->CreateView(true);
    banner2 = web->CreateView(true);
    banners = std::make_unique<WebBanners>(*banner1, *banner2);
    const MainForm& m = screen.main;
    // The banners are laid out at the first bird control's position, scaled as the screen.
    banners->Layout(screen.ScaleX(), screen.ScaleY(), static_cast<int>(m.bird[0]->Left()),
                    static_cast<int>(m.bird[0]->Top()));
    // The web page window makes its own non-banner view only when it needs one.
    frmweb = std::make_unique<FrmWeb>(ui, [this] { return web->CreateView(false); });
    classIniFile settings;
    settings.INIFileName = DiskPath(app.pictures.programFolder, "\\set.ini");
    frmweb->host = settings.GetIniKey("web", "host");
    frmweb->background = host.DesignPicture("frmweb");
    screen.dialogs.frmweb = frmweb.get();
    screen.dialogs.webPage = [this] { frmweb->ButtonWebPage(); };

    ui.onResize = [this] {
        // The window's state as the link knows it; what the link asks for
        // next is compared with this. A state the link has asked for and
        // that is not carried out yet stays: it comes next.
        const WindowState now = ui.WindowState() == UiWindowState::Normal ? WindowState::Normal
                                                                          : WindowState::Minimised;
        // The link's state is overwritten only when it matched the last known state, so a pending
        // request survives. For example, known Minimised and link asks Normal:
        // FollowLinkWindowState restores the window and records Normal, and this handler then
        // writes Normal.
        if (client.screen.mainWindow == windowState) {
            client.screen.mainWindow = now;
        }
        windowState = now;
        OnMainWindowResize(client, now == WindowState::Minimised);
        OnMainWindowResize(screen);
        if (dialogWindows) {
            DialogsOnMainWindowResize(*dialogWindows);
        }
    };
    // From here each loop turn waits at most EventPollMs, 10 ms, before PollScreen runs.
    app.loop.SetPollHook([this] { PollScreen(); }, EventPollMs);
    return true;
}

void ScreenApp::FollowLinkWindowState() {
    // Nothing happens before the window exists, or when the link asks for the state that is
    // already shown.
    if (!video || client.screen.mainWindow == windowState) {
        return;
    }
    // The resize handler that either runs writes the new state back.
    if (client.screen.mainWindow == WindowState::Normal) {
        ui.Restore();
    } else {
        ui.Minimise();
    }
    // The state is recorded now, so the next poll does not repeat the request while the resize is
    // pending.
    windowState = client.screen.mainWindow;
}

void ScreenApp::PollScreen() {
    FeedSdlEvents(ui, [this] {
        // The window's close box: as the title strip's close button.
        AnNiu_Click(screen, ButtonExit);
    });
    // Handling events or changing the window can end the program; once it is ending the widgets
    // are no longer touched.
    if (client.Ending()) {
        return;
    }
    FollowLinkWindowState();
    if (client.Ending()) {
        return;
    }
    ShowLinkFields();
    ShowDialogFields();
    const UiRect pic1 = screen.main.pic1->FormRect();
    // The banners follow pic1's place in the window on every turn.
    banners->SetPlace(WebPlaceOf(ui, screen.main, pic1.x, pic1.y));
    if (frmweb->Loaded()) {
        frmweb->PlaceView();
    }
    layer->Redraw();
    video->Present();
}

void ScreenApp::ShowDialogFields() {
    if (!dialogWindows) {
        return;
    }
    const PlayScreenFields& f = client.screen;
    // The first call applies everything; after that only a changed score or hero sheet is applied.
    if (!dialogsShownOnce || !(f.score == scoreShown) || !(f.hero == heroShown)) {
        ApplyResultWindows(*dialogWindows, f.score, f.hero);
        scoreShown = f.score;
        heroShown = f.hero;
    }
    if (!dialogsShownOnce || f.otherExitLoaded != noticeLoadedShown ||
        client.launch.otherExitText != noticeTextShown) {
        ApplyNoticeWindow(*dialogWindows, f.otherExitLoaded, client.launch.otherExitText);
        noticeLoadedShown = f.otherExitLoaded;
        noticeTextShown = client.launch.otherExitText;
    }
    // The link hides the chooser when the pattern countdown ends.
    if (chooserShown && !f.patternChooserVisible) {
        // Only the change from shown to hidden acts here; showing the chooser is left to other
        // code.
        HideIfLoaded(screen.dialogs.frmPaiLie);
    }
    chooserShown = f.patternChooserVisible;
    dialogsShownOnce = true;
}

void ScreenApp::ShowBackdrop(const UiRect& at) {
    if (!app.scenePicture) {
        return;
    }
    if (backdrop == 0) {
        // The surface is created once, at the first rectangle's size; later calls only move it.
        // The texture is rebuilt from the scene picture on every call.
        backdrop = video->CreateSurface(at.w, at.h, SceneZ - 1);
    }
    video->SetSurfacePosition(backdrop, at.x, at.y);
    if (backdropTexture != 0) {
        video->DestroyTexture(backdropTexture);
    }
    backdropTexture = video->CreateTexture(*app.scenePicture);
    LayBackdrop();
}

void ScreenApp::LayBackdrop() {
    if (backdrop == 0 || !app.scenePicture) {
        return;
    }
    SpriteDraw d;
    // At most ShowPicWidth by ShowPicHeight of the picture is drawn, scaled as the screen.
    d.width = std::min(app.scenePicture->w, ShowPicWidth);
    d.height = std::min(app.scenePicture->h, ShowPicHeight);
    d.scaleX = screen.ScaleX();
    d.scaleY = screen.ScaleY();
    video->DrawSprite(backdrop, backdropTexture, d);
}

void ScreenApp::TakeScreenshot() {
    // The flag is set first, so a missing window or a failed write is not tried again on every
    // frame.
    shotTaken = true;
    if (!video) {
        return;
    }
    // The layer is redrawn and presented first, so the canvas that is read holds the current
    // widgets.
    layer->Redraw();
    video->Present();
    const std::vector<std::uint8_t> png = EncodePng(video->ReadCanvas());
    const FileStatus written = WriteFileAtomic(
        screenshotPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::fprintf(stderr, "qvrn: screenshot after %d frames %s %s\n", app.game->framesRendered,
                 written.ok ? "written to" : "not written to", screenshotPath.c_str());
}

void ScreenApp::ShowLinkFields() {
    // Each field is shown when the link changes it; between changes the
    // screen's own handlers may show other states (the ready mark, the
    // ready button's picture).
    const PlayScreenFields& f = client.screen;
    // After a session reset all of them: the ready button keeps the press's
    // picture while its field keeps "202".
    const bool all = !shownOnce || f.sessionResets != shown.sessionResets;
    // When nothing changed and no session reset happened, the widgets are left alone.
    if (!all && f == shown) {
        return;
    }
    MainForm& m = screen.main;
    for (std::size_t k = 0; k < 2; ++k) {
        if (all || f.sysmsg[k] != shown.sysmsg[k]) {
            ShowLines(*m.sysmsg[k], f.sysmsg[k]);
        }
        if (all || f.okVisible[k] != shown.okVisible[k]) {
            m.ok[k]->SetVisible(f.okVisible[k]);
        }
        if (all || f.okPicture[k] != shown.okPicture[k]) {
            m.ok[k]->SetPicture(GifById(f.okPicture[k]));
        }
        if (all || f.touPicture[k] != shown.touPicture[k]) {
            m.tou[k]->SetPicture(GifById(f.touPicture[k]));
        }
        if (all || f.speakVisible[k] != shown.speakVisible[k]) {
            m.speak[k]->SetVisible(f.speakVisible[k]);
        }
        if (all || f.imgTiShiVisible[k] != shown.imgTiShiVisible[k]) {
            m.imgTiShi[k]->SetVisible(f.imgTiShiVisible[k]);
        }
    }
    if (all || f.numberVisible != shown.numberVisible) {
        m.number->SetVisible(f.numberVisible);
    }
    if (all || f.numberCaption != shown.numberCaption || f.numberColour != shown.numberColour) {
        m.number->foreColour = ColourOf(f.numberColour);
        m.number->SetCaption(f.numberCaption);
    }
    if (all || f.timeImgVisible != shown.timeImgVisible) {
        m.timeImg->SetVisible(f.timeImgVisible);
    }
    if (all || f.readyButtonPicture != shown.readyButtonPicture) {
        // The field holds a picture number as text: "202" shows 202.qk, and text that is not a
        // number gives 0.
        const int number = std::atoi(f.readyButtonPicture.c_str());
        m.anNiu[ButtonReady]->SetPicture(host.LoadImageFile(number));
    }
    if (all || f.readyButtonEnabled != shown.readyButtonEnabled) {
        m.anNiu[ButtonReady]->SetEnabled(f.readyButtonEnabled);
    }
    // This snapshot becomes the base of the next comparison.
    shown = f;
    shownOnce = true;
}

bool ScreenApp::Start(std::string_view commandLine) {
    // The start-up object is kept in a member because it refers to this screen.
    startup = std::make_unique<ScreenStartup>(app, *this);
    const bool started = app.Start(commandLine, startup.get());
    // A start-up that succeeded still reports false when the window did not open.
    return started && !windowFailed;
}

void ScreenApp::Run() {
    app.Run();
}

int ScreenApp::ExitCode() const {
    return app.ExitCode();
}

void ScreenApp::ResetScreenForNewGame() {
    if (resetting) {
        return; // the screen's reset runs already and asked for the link's
    }
    resetting = true;
    ::ResetForNewGame(screen);
    resetting = false;
}

void ScreenApp::SwitchFasongTimer(bool on) {
    screen.main.fasongTimer->SetEnabled(on);
}

void ScreenApp::ShowBanner(int banner, const std::string& address) {
    // Before OpenWindow there are no banners, and the address is dropped.
    if (banners) {
        banners->NavigateBanner(banner, address);
    }
}

bool ScreenApp::ChatHasFocus() const {
    return screen.state.chatHasFocus != 0;
}

void ScreenApp::FocusChat() {
    screen.state.chatHasFocus = 1;
    screen.main.SetFocus(screen.main.chat);
}

void ScreenApp::FocusSceneAndSend() {
    screen.state.chatHasFocus = 0;
    screen.main.SetFocus(screen.main.showPic);
    // Focus returns to the scene before the send button's click.
    AnNiu_Click(screen, ButtonSend);
}
