// One real client: the clock, the loop, the socket, the bus window, the
// sound, the built-in and numbered pictures, the key bindings and the ports
// of the start-up. app/main runs it; the scene and the play screen plug in
// through onStartup's ports (AppStartup) as they are built.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/client_game.h"
#include "link/client.h"
#include "link/startup.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/tcp.h"
#include "platform/window_bus.h"
#include "services/picture_files.h"
#include "services/sound.h"
#include "services/sound_port.h"

// The launch line from the program's arguments: argv[1..] joined with
// blanks and trimmed, then UTF-8 to GBK (a line that is not UTF-8 is taken
// as GBK bytes as it stands).
std::string LaunchLineFromArguments(int argc, char** argv);

// Overwrites the login key and the proxy password in the argument memory,
// so that the process table does not show them.
void HideSecretArguments(int argc, char** argv);

class ClientApp;

// The start-up's ports in the real program. What the scene and the screen
// do here is theirs; until they are built these steps do nothing.
class AppStartup : public StartupPorts {
public:
    explicit AppStartup(ClientApp& app) : app(app) {}
    bool OnlyInstance() override;
    ScreenSize GetScreenSize() override;
    void ResetWindowChrome() override {}
    void PlaceMainWindow(const WindowLayout&) override {}
    void StartSound() override;
    void FillGifIdTables() override;
    void LayoutPlayScreen() override {}
    void PlaceSceneArea() override {}
    void CreateKeyboard() override {}
    void ShowMainWindow() override {}
    void InitDirect3D() override {}
    void LoadScenePictures() override;
    void LayoutChatArea() override {}
    void HideDialogs() override {}
    void BringToFront() override {}
    void ApplySoundSettings() override {}

protected:
    ClientApp& app;
};

class ClientApp final : public ScreenPort, public ProgramPort, public VoicePort {
public:
    // The program folder is the executable's unless one is given.
    explicit ClientApp(std::optional<ProgramFolder> folder = std::nullopt);
    ~ClientApp() override;

    // Runs the start-up with the launch line (GBK); false when the program
    // ended in it. Then Run turns the loop until the program ends; both give
    // the exit code through ExitCode.
    bool Start(std::string_view commandLine, StartupPorts* ports = nullptr);
    void Run();
    int ExitCode() const { return client->launch.exitCode; }

    RealClock clock;
    EventLoop loop{clock};
    std::string busDir;
    std::optional<BusWindow> mainWindowBus; // "qvrn"
    std::unique_ptr<TcpLink> socket;
    std::unique_ptr<HallBus> hall;
    SdlMessageBoxes messages;
    SoundState sound;
    std::unique_ptr<ModSoundPort> soundPort;
    PictureFiles pictures;
    std::optional<Image> scenePicture; // Show_Pic
    std::unique_ptr<Client> client;
    // The scene and game timers; the client's scene and game-timer ports.
    std::unique_ptr<ClientGame> game;

    // ScreenPort: the play screen takes it over; until then nothing.
    void ResetScreenForNewGame() override {}
    void SwitchFasongTimer(bool) override {}
    void EndProgram() override;
    void PlayVoicePhrase(const std::string& path) override;

    std::unique_ptr<AppStartup> ownStartup;
};
