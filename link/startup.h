// The main window's load handler (the start-up, in its fixed order), its
// resize handler and the hall's window procedure. What the start-up asks of
// the window, the scene, the screen and the sound goes through StartupPorts,
// so the real program and a headless client share one start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_bus.h"

class Client;

struct ScreenSize {
    int width = 0; // pixels
    int height = 0;
};

// The main window's size and the play area inside it, in pixels.
struct WindowLayout {
    int windowWidth = 0;
    int windowHeight = 0;
    int pic1Left = 0;
    int pic1Top = 0;
    int pic1Width = 0;
    int pic1Height = 0;
    int skinPaints = 0; // PaintWindowSkin once per dimension above 1024 x 768
    float layoutScaleX = 1.0f;
    float layoutScaleY = 1.0f;
    bool operator==(const WindowLayout&) const = default;
};

// A screen above 1024 x 768 gets a skinned 1040 x 796 window; a smaller one is
// filled, and below 1024 x 768 every layout is scaled by 0.78125.
WindowLayout LayoutForScreen(ScreenSize screen);

class StartupPorts {
public:
    virtual ~StartupPorts() = default;
    // False when another client owns the main window's caption on the bus.
    virtual bool OnlyInstance() = 0;
    virtual ScreenSize GetScreenSize() = 0;
    virtual void ResetWindowChrome() = 0;
    virtual void PlaceMainWindow(const WindowLayout& layout) = 0;
    // The four switches on, the device and the start-up music.
    virtual void StartSound() = 0;
    virtual void FillGifIdTables() = 0;
    virtual void LayoutPlayScreen() = 0;
    virtual void PlaceSceneArea() = 0;
    virtual void CreateKeyboard() = 0;
    virtual void ShowMainWindow() = 0;
    virtual void InitDirect3D() = 0;
    // Show_Pic gets picture file 6; the scene's textures.
    virtual void LoadScenePictures() = 0;
    virtual void LayoutChatArea() = 0;
    // The resize handler's shares: the dialogs the link state does not hold
    // hidden; the window brought to the front; the settings' sound ticks.
    virtual void HideDialogs() = 0;
    virtual void BringToFront() = 0;
    virtual void ApplySoundSettings() = 0;
};

// Records every call by name; the screen is 1024 x 768 unless set.
class RecordingStartup final : public StartupPorts {
public:
    std::vector<std::string> trace;
    bool onlyInstance = true;
    ScreenSize screen{1024, 768};

    bool OnlyInstance() override {
        Note("OnlyInstance");
        return onlyInstance;
    }
    ScreenSize GetScreenSize() override {
        Note("GetScreenSize");
        return screen;
    }
    void ResetWindowChrome() override { Note("ResetWindowChrome"); }
    void PlaceMainWindow(const WindowLayout&) override { Note("PlaceMainWindow"); }
    void StartSound() override { Note("StartSound"); }
    void FillGifIdTables() override { Note("FillGifIdTables"); }
    void LayoutPlayScreen() override { Note("LayoutPlayScreen"); }
    void PlaceSceneArea() override { Note("PlaceSceneArea"); }
    void CreateKeyboard() override { Note("CreateKeyboard"); }
    void ShowMainWindow() override { Note("ShowMainWindow"); }
    void InitDirect3D() override { Note("InitDirect3D"); }
    void LoadScenePictures() override { Note("LoadScenePictures"); }
    void LayoutChatArea() override { Note("LayoutChatArea"); }
    void HideDialogs() override { Note("HideDialogs"); }
    void BringToFront() override { Note("BringToFront"); }
    void ApplySoundSettings() override { Note("ApplySoundSettings"); }

private:
    void Note(const char* name) { trace.emplace_back(name); }
};

// The load handler with the program's command line (GBK). Returns false when
// the program ends during it (its exit code is in the client's launch state).
bool RunStartup(Client& client, StartupPorts& ports, std::string_view commandLine);

// The resize handler: minimised or restored.
void OnMainWindowResize(Client& client, bool minimised);

// The window procedure for the hall's messages; others go to oldWindowProc.
std::int32_t HallWindowProc(Client& client, const BusMessage& message);
