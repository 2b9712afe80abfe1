/*
 * Turns the program's arguments into the GBK launch line and masks secret fields in the argument
 * memory. It builds ClientApp in dependency order: the window bus, socket, hall, sound, pictures,
 * the Client and its ClientGame. AppStartup fills the start-up ports that need no screen. Start
 * runs the start-up through AppStartup unless other StartupPorts are given; Run then turns the
 * loop until EndProgram quits it with the launch's exit code.
 */
#include "app/client_app.h"

#include <cstdio>

#include "link/bus_hall.h"
#include "link/launch_line.h"
#include "link/leaving.h"
#include "platform/display.h"
#include "platform/text.h"
#include "services/gif_pictures.h"
#include "services/ini_file.h"
#include "services/key_bindings.h"

namespace {

// Fields of the launch line that hold secrets.
constexpr int LoginKeyField = 2;
constexpr int ProxyPasswordField = 10;

// Joins argv[1..] with one blank between them, so {"qvrn","a","b"} gives "a b". With no arguments
// the result is empty.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

} // namespace

std::string LaunchLineFromArguments(int argc, char** argv) {
    std::string line(TrimLaunchLine(JoinArguments(argc, argv)));
    TextConversion gbk = ConvertUtf8ToGbk(line);
    // An inexact conversion returns the trimmed bytes unchanged. Only after a successful
    // conversion is the UTF-8 copy wiped, so only the GBK text remains.
    if (!gbk.exact) {
        return line; // not UTF-8: the bytes are GBK already
    }
    WipeText(line);
    return gbk.text;
}

// Repaired: the process table no longer shows the login key and the password.
void HideSecretArguments(int argc, char** argv) {
    const std::string joined = JoinArguments(argc, argv);
    // The launch fields are parsed after the leading blanks, as the trimmed line would be. An
    // all-blank line has nothing to mask.
    const std::size_t lead = joined.find_first_not_of(' ');
    if (lead == std::string::npos) {
        return;
    }
    // Where each byte of the joined line lies in the arguments.
    std::vector<std::pair<int, std::size_t>> place;
    // Holds one entry per byte of the joined line, so that a range in the joined text maps back to
    // argv. Joining blanks get argument 0, which is never written.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            place.emplace_back(0, 0); // the joining blank
        }
        for (std::size_t k = 0; argv[i][k] != '\0'; ++k) {
            place.emplace_back(i, k);
        }
    }
    const auto ranges = LaunchFieldRanges(std::string_view(joined).substr(lead));
    // Field numbers are 1-based: field 2 is ranges[1]. A line with fewer fields than the number
    // skips it.
    for (int field : {LoginKeyField, ProxyPasswordField}) {
        if (static_cast<int>(ranges.size()) < field) {
            continue;
        }
        auto [at, size] = ranges[static_cast<std::size_t>(field - 1)];
        // Range offsets count from the text after the leading blanks, so lead is added back to
        // reach the joined line.
        for (std::size_t b = lead + at; b < lead + at + size; ++b) {
            auto [arg, offset] = place[b];
            if (arg > 0) {
                argv[arg][offset] = '*';
            }
        }
    }
}

// Only a bus window that is Taken counts as a second copy. No bus, or one that failed or opened,
// lets this one run.
bool AppStartup::OnlyInstance() {
    return !app.mainWindowBus || app.mainWindowBus->GetState() != BusWindow::State::Taken;
}

ScreenSize AppStartup::GetScreenSize() {
    DisplaySize d = DesktopDisplaySize();
    return {d.width, d.height};
}

void AppStartup::StartSound() {
    ::StartSound(app.sound);
}

void AppStartup::FillGifIdTables() {
    ::FillGifIdTables(app.client->gifIds, app.client->link.layoutScaleX);
}

void AppStartup::LoadScenePictures() {
    const std::string path = DiskPath(app.pictures.programFolder, "\\image\\6.qk");
    app.scenePicture = LoadImageFile(app.pictures, path, "6.qk");
}

ClientApp::ClientApp(std::optional<ProgramFolder> folder) {
    if (!folder) {
        folder = ExecutableFolder();
    }
    // If no folder is given and the executable's is not found either, the current directory is
    // used.
    ProgramFolder programFolder = folder ? *folder : ProgramFolder{"."};
    std::string error;
    busDir = BusDir(error);
    // Without a bus directory there is no main window bus, but the hall bus is still built from
    // the empty directory.
    if (busDir.empty()) {
        std::fprintf(stderr, "qvrn: no window bus: %s\n", error.c_str());
    } else {
        mainWindowBus.emplace(loop, busDir, "qvrn");
        if (mainWindowBus->GetState() == BusWindow::State::Failed) {
            std::fprintf(stderr, "qvrn: window bus: %s\n", mainWindowBus->Error().c_str());
        }
    }
    // The socket, soundPort and hall must exist before the Client, which is handed references and
    // pointers to them.
    socket = MakeSocketLink(loop);
    hall = std::make_unique<WindowBusHall>(busDir);
    sound.programFolder = programFolder;
    soundPort = std::make_unique<ModSoundPort>(sound);
    pictures.programFolder = programFolder;
    pictures.messages = &messages;
    pictures.download = LoadDownloadSettings(programFolder);

    client = std::make_unique<Client>(
        loop, *socket,
        ClientPorts{soundPort.get(), nullptr, nullptr, this, hall.get(), &messages, this});
    game = std::make_unique<ClientGame>(loop, *client);
    game->Attach();
    client->programFolder = programFolder;
    LoadKeyBindings(client->keyBindings, programFolder, 0);
    classIniFile settings;
    settings.INIFileName = DiskPath(programFolder, "\\set.ini");
    client->launch.welcomeSite = settings.GetIniKey("site", "address");
    client->launch.voice = this;
    client->launch.shutDown = [this] { ShutDownSound(sound); };
    // Only an opened bus is handed to the launch; a failed or taken one stays out of it.
    if (mainWindowBus && mainWindowBus->GetState() == BusWindow::State::Open) {
        client->launch.mainWindowBus = &*mainWindowBus;
    }
}

ClientApp::~ClientApp() {
    // The game is reset first because its destructor clears the client's ports and removes its
    // timers from the loop.
    game.reset();
    client.reset();
}

bool ClientApp::Start(std::string_view commandLine, StartupPorts* ports) {
    if (ports == nullptr) {
        // Without given ports the start-up uses an owned AppStartup, which ownStartup keeps alive
        // for as long as the app.
        ownStartup = std::make_unique<AppStartup>(*this);
        ports = ownStartup.get();
    }
    return RunStartup(*client, *ports, commandLine);
}

void ClientApp::Run() {
    loop.Run();
}

void ClientApp::EndProgram() {
    // With no client the loop quits with exit code 1.
    loop.Quit(client ? client->launch.exitCode : 1);
}

void ClientApp::PlayVoicePhrase(const std::string& path) {
    // The music buffer is stopped first, so the phrase replaces whatever was playing there.
    StopMusicBuffer(sound);
    soundPort->PlayOnMusicBuffer(path, 0);
}
