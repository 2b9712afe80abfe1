/*
 * Backs the dialog fixture with a throwaway program folder in the system temp directory, which
 * holds set.ini, and maps points given relative to a control into window pixels for injected
 * clicks. The folder is created in the host's constructor and deleted in its destructor.
 */
#include <fstream>
#include <random>
#include <sstream>

#include "dialog_fixture.h"

RecordingDialogHost::RecordingDialogHost() {
    dir = std::filesystem::temp_directory_path() /
          ("qvrn-dialogs-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    sound.programFolder = {dir.string()};
    sound.soundEffectsOn = -1;
    sound.gameMusicOn = -1;
    sound.musicOn = -1;
    sound.soundSystemOn = -1;
}

RecordingDialogHost::~RecordingDialogHost() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(dir, ec);
}

std::string RecordingDialogHost::SetIni() const {
    std::ifstream in(dir / "set.ini", std::ios::binary);
    std::ostringstream out;
    // When there is no file, the stream never opens, nothing is copied and the result is empty.
    out << in.rdbuf();
    return out.str();
}

void RecordingDialogHost::WriteSetIni(const std::string& text) const {
    std::ofstream(dir / "set.ini", std::ios::binary) << text;
}

DialogFixture::DialogFixture(int screenWidth, int screenHeight,
                             std::unique_ptr<RecordingHost> recordingHost)
    : ScreenFixture(screenWidth, screenHeight, std::move(recordingHost)) {
    // The screen host's volume points into dhost's sound state, so both see the same value.
    host.volume = &dhost.sound.soundVolume;
    AttachDialogs(dialogs);
}

std::pair<int, int> WindowPoint(const UiControl& c, int x, int y) {
    UiRect r = c.FormRect();
    UiRect f = c.Owner().PixelRect();
    return {f.x + r.x + x, f.y + r.y + y};
}

std::pair<int, int> DialogFixture::At(const UiControl& c, int x, int y) {
    return WindowPoint(c, x, y);
}

void DialogFixture::ClickAt(const UiControl& c, int x, int y) {
    auto [wx, wy] = At(c, x, y);
    input.Click(wx, wy);
}
