// The play screen with the real dialogs and a recording dialog host.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dialog.h"
#include "platform/keyboard.h"
#include "screen/dialogs.h"
#include "screen_fixture.h"

struct RecordingDialogHost : DialogHost {
    RecordingDialogHost();
    ~RecordingDialogHost() override;
    KeyBindings bindings;
    SoundState sound;
    ScriptedKeyboard keyboard;
    RecordingMessageBoxes boxes;
    std::filesystem::path dir; // the program folder, removed at the end
    std::string voiceBase = "00";
    int noticeCloses = 0;

    KeyBindings& Bindings() override { return bindings; }
    SoundState& Sound() override { return sound; }
    Keyboard& SettingsKeyboard() override { return keyboard; }
    MessageBoxes& Boxes() override { return boxes; }
    ProgramFolder Folder() const override { return {dir.string()}; }
    std::string OwnVoiceBase() const override { return voiceBase; }
    void CloseNotice() override { ++noticeCloses; }

    std::string SetIni() const; // "" without the file
    void WriteSetIni(const std::string& text) const;
};

// Window pixels of a point in a control's own pixels.
std::pair<int, int> WindowPoint(const UiControl& c, int x, int y);

struct DialogFixture : ScreenFixture {
    explicit DialogFixture(int screenWidth = 1024, int screenHeight = 768,
                           std::unique_ptr<RecordingHost> recordingHost = nullptr);
    RecordingDialogHost dhost;
    Dialogs dialogs{screen, dhost};

    // Window pixels of a point in a control's own pixels.
    std::pair<int, int> At(const UiControl& c, int x, int y);
    void ClickAt(const UiControl& c, int x, int y);
};
