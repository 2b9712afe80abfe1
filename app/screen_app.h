// The real client on screen: the main window with the play screen, the
// battle scene drawn into it, the keyboard and the web views, over one
// ClientApp. app/main runs it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/client_app.h"
#include "platform/keyboard.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/ui.h"
#include "platform/ui/video_window.h"
#include "platform/video.h"
#include "platform/web.h"
#include "scene/scene_device.h"
#include "scene/scene_textures.h"
#include "screen/dialogs.h"
#include "screen/play_screen.h"
#include "screen/web_banners.h"
#include "screen/web_page.h"

class ScreenApp;

// What the play screen needs of the link, the scene and the services.
class ClientScreenHost final : public ScreenHost {
public:
    explicit ClientScreenHost(ScreenApp& app) : app(app) {}

    bool Standalone() const override;
    bool Spectator() const override;
    bool InGame() const override;
    bool TablePrepared() const override;
    void SetTablePrepared() override;
    std::uint8_t OwnSeat() const override;
    std::string OwnNickname() const override;
    int GameNumber() const override;

    void QueueFrame(const WireFrame& frame, std::string& chatOutText) override;
    void ResetPlayerSlots() override;
    void ResetLinkForNewGame() override;
    void StopPatternCountdown() override;
    void LoadResultSheet(int gameNumber) override;
    void MinimizeHallWindow() override;
    void LeaveTable() override;
    void EndProgram() override;

    UiPicture LoadImageFile(int number) override;
    UiPicture DesignPicture(const std::string& name) override;
    UiPicture GifPicture(int id) override;
    void LoadOwnPatternTexture(int pattern) override;
    void PlaySound(const std::string& relativePath, int channel) override;
    bool SoundEffectsOn() const override;
    std::int32_t SoundVolume() const override;
    void SetSoundVolume(std::int32_t volume) override;
    void ApplyGameMusicVolume() override;
    void SwitchGameTimers(bool on) override;

private:
    ScreenApp& app;
};

// What the small windows need of the client.
class ClientDialogHost final : public DialogHost {
public:
    explicit ClientDialogHost(ScreenApp& app) : app(app) {}
    KeyBindings& Bindings() override;
    SoundState& Sound() override;
    Keyboard& SettingsKeyboard() override;
    MessageBoxes& Boxes() override;
    ProgramFolder Folder() const override;
    std::string OwnVoiceBase() const override;
    void CloseNotice() override;

private:
    ScreenApp& app;
    std::unique_ptr<Keyboard> keyboard;
};

// The start-up's window, scene and screen steps on the real window.
class ScreenStartup final : public AppStartup {
public:
    ScreenStartup(ClientApp& app, ScreenApp& screen) : AppStartup(app), screen(screen) {}
    void LayoutPlayScreen() override;
    void CreateKeyboard() override;
    void ShowMainWindow() override;
    void InitDirect3D() override;
    void LoadScenePictures() override;
    void LayoutChatArea() override;
    void HideDialogs() override;
    void BringToFront() override;

private:
    ScreenApp& screen;
};

// The system keyboard, read only while the main window is the active window
// (a shown dialog pauses the game keys).
class MainWindowKeyboard final : public Keyboard {
public:
    MainWindowKeyboard(std::unique_ptr<Keyboard> keyboard, const Ui& ui)
        : keyboard(std::move(keyboard)), ui(ui) {}
    void GetDeviceStateKeyboard(bool windowActive, KeyStates& states) override;

private:
    std::unique_ptr<Keyboard> keyboard;
    const Ui& ui;
};

class ScreenApp final : public ScreenPort, public WebBannerPort, public ChatFocusPort {
public:
    // The program folder is the executable's unless one is given.
    explicit ScreenApp(std::optional<ProgramFolder> folder = std::nullopt);
    ~ScreenApp() override;
    ScreenApp(const ScreenApp&) = delete;
    ScreenApp& operator=(const ScreenApp&) = delete;

    // The start-up with the launch line (GBK); false when the program ended
    // in it (also when no window could be opened: exit code 1).
    bool Start(std::string_view commandLine);
    void Run();
    int ExitCode() const;

    ClientApp app;
    Client& client;
    Ui ui;
    ClientScreenHost host;
    PlayScreen screen;
    ClientDialogHost dialogHost;
    // The small windows, made with the play screen.
    std::unique_ptr<Dialogs> dialogWindows;
    SceneTextures textures;
    std::unique_ptr<Video> video;
    std::unique_ptr<VideoWindowPort> windowPort;
    SceneDevice device;
    std::unique_ptr<UiLayer> layer;
    std::unique_ptr<MainWindowKeyboard> keyboard;
    std::unique_ptr<WebHelper> web;
    std::unique_ptr<WebView> banner1;
    std::unique_ptr<WebView> banner2;
    std::unique_ptr<WebBanners> banners;
    std::unique_ptr<FrmWeb> frmweb;
    // Once the window is open, message boxes are its modal layer, answered
    // while the loop keeps the socket and the timers running.
    std::unique_ptr<UiMessageBoxes> messages;
    bool windowFailed = false;

    // A test hook: the window's content as a PNG file once `shotAfterFrames`
    // scene frames have been rendered with both players seated (stand-alone:
    // from the start). Empty path: none.
    std::string screenshotPath;
    int shotAfterFrames = 40;
    int shotFrames = 0;
    bool shotTaken = false;
    void TakeScreenshot();

    // Show_Pic's own picture (file 6) beneath the scene, where the scene
    // draws nothing; laid again after a device reset, which empties every
    // surface.
    SurfaceId backdrop = 0;
    TextureId backdropTexture = 0;
    void ShowBackdrop(const UiRect& at);
    void LayBackdrop();

    // The link's window state carried out on the window: restored when it
    // turns Normal, minimised when it turns Minimised. The window's own
    // changes (the chrome, the boss key, the window manager) are written back
    // to the link by the resize handler, so neither side undoes the other.
    void FollowLinkWindowState();

    // The scene surface's place in the window and its z; the toolkit's layer
    // lies above it.
    static constexpr int SceneZ = 0;

    // Opens the window at the toolkit's size; false, with a line on stderr,
    // when there is none.
    bool OpenWindow();
    // One turn's share of the screen: events, the web views' places, the
    // link's captions and lists, the repaint and the present.
    void PollScreen();
    // The link's play-screen fields that the screen shows (ticker, chat log,
    // ready marks, countdown, ready button).
    void ShowLinkFields();

    // The link's results and notice into the small windows, when they changed.
    void ShowDialogFields();

    // ScreenPort.
    void ResetScreenForNewGame() override;
    void SwitchFasongTimer(bool on) override;
    // WebBannerPort.
    void ShowBanner(int banner, const std::string& address) override;
    // ChatFocusPort: the chat box of the screen.
    bool ChatHasFocus() const override;
    void FocusChat() override;
    void FocusSceneAndSend() override;

private:
    friend class ClientScreenHost;
    friend class ScreenStartup;
    std::unique_ptr<ScreenStartup> startup;
    // The scene's drawer as the game sees it: the video drawer, with the
    // backdrop laid again after a reset.
    std::unique_ptr<Drawer> sceneDrawer;
    // The state the window was last put in or reported (it opens shown).
    WindowState windowState = WindowState::Normal;
    bool resetting = false;
    PlayScreenFields shown; // what ShowLinkFields last showed
    bool shownOnce = false;
    // What ShowDialogFields last gave the small windows.
    ScoreBoard scoreShown;
    HallOfFame heroShown;
    bool noticeLoadedShown = false;
    std::string noticeTextShown;
    bool chooserShown = false;
    bool dialogsShownOnce = false;
};
