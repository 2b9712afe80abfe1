// A play screen on the virtual clock with a recording host.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "platform/ui/input_script.h"
#include "screen/play_screen.h"

// Answers the screen's host queries from plain fields that tests set. It records every outgoing
// frame, chat text, named call, image number and sound, so tests can assert on them in order.
struct RecordingHost : ScreenHost {
    bool standalone = false;
    bool spectator = false;
    bool inGame = false;
    bool tablePrepared = true;
    std::uint8_t ownSeat = 2;
    std::string nickname = "Ann";
    std::vector<WireFrame> frames;
    std::vector<std::string> chatTexts;
    std::vector<std::string> calls;
    std::vector<int> imageFiles;
    std::vector<std::string> sounds;
    std::map<std::string, UiPicture> design;
    std::vector<int> missingImages; // LoadImageFile gives nothing for these

    bool Standalone() const override { return standalone; }
    bool Spectator() const override { return spectator; }
    bool InGame() const override { return inGame; }
    bool TablePrepared() const override { return tablePrepared; }
    void SetTablePrepared() override { tablePrepared = true; }
    std::uint8_t OwnSeat() const override { return ownSeat; }
    std::string OwnNickname() const override { return nickname; }
    int GameNumber() const override { return 3; }
    // Clears the caller's chat buffer after copying it, so the text travels with this frame only.
    void QueueFrame(const WireFrame& frame, std::string& chatOutText) override {
        frames.push_back(frame);
        chatTexts.push_back(chatOutText);
        chatOutText.clear();
    }
    void ResetPlayerSlots() override { calls.push_back("ResetPlayerSlots"); }
    void ResetLinkForNewGame() override { calls.push_back("ResetLinkForNewGame"); }
    void StopPatternCountdown() override { calls.push_back("StopPatternCountdown"); }
    void LoadResultSheet(int n) override {
        calls.push_back("LoadResultSheet " + std::to_string(n));
    }
    void MinimizeHallWindow() override { calls.push_back("MinimizeHallWindow"); }
    void LeaveTable() override { calls.push_back("LeaveTable"); }
    void EndProgram() override { calls.push_back("EndProgram"); }
    UiPicture LoadImageFile(int number) override;
    UiPicture DesignPicture(const std::string& name) override;
    // Routes through `LoadImageFile`, so a GIF shows up as 10000 + id in `imageFiles` and
    // `NumberOf`, and `missingImages` can blank it too.
    UiPicture GifPicture(int id) override { return LoadImageFile(10000 + id); }
    void LoadOwnPatternTexture(int pattern) override {
        calls.push_back("LoadOwnPatternTexture " + std::to_string(pattern));
    }
    void PlaySound(const std::string& path, int channel) override {
        sounds.push_back(path + " " + std::to_string(channel));
    }
    bool SoundEffectsOn() const override { return true; }
    std::int32_t soundVolume = 0;
    // `SoundVolume` and `SetSoundVolume` go through this pointer. Pointing it elsewhere makes the
    // host share that volume.
    std::int32_t* volume = &soundVolume; // the dialog fixture's sound state
    std::int32_t SoundVolume() const override { return *volume; }
    void SetSoundVolume(std::int32_t v) override { *volume = v; }
    // Counts the calls to `ApplyGameMusicVolume`, so tests can see when the game music followed a
    // volume change.
    int volumeApplies = 0;
    void ApplyGameMusicVolume() override { ++volumeApplies; }
    void SwitchGameTimers(bool on) override {
        calls.push_back(on ? "GameTimersOn" : "GameTimersOff");
    }

    // The picture number a picture was loaded as (its width), 0 for none.
    static int NumberOf(const UiPicture& p) { return p ? p->w : 0; }
};

// A dialog stand-in of the given pixel size.
class StubDialog final : public Form {
public:
    // `Build` sizes the form at 15 units per pixel, the factor under which 800 pixels are 12000.
    StubDialog(Ui& ui, std::string name, int w, int h) : Form(ui, std::move(name)), w_(w), h_(h) {}

protected:
    void Build() override { Move(0, 0, w_ * 15.0, h_ * 15.0); }

private:
    int w_, h_;
};

// Members are built in declaration order: clock, loop, ui, state, host and screen, then input and
// the stub dialogs. The constructor attaches the stubs to the screen before starting it.
struct ScreenFixture {
    explicit ScreenFixture(int screenWidth = 1024, int screenHeight = 768,
                           std::unique_ptr<RecordingHost> recordingHost = nullptr);

    VirtualClock clock{5000};
    EventLoop loop{clock};
    // The toolkit always starts at 1024x768. The constructor's screen size goes to
    // `StartPlayScreen` instead.
    Ui ui{loop, 1024, 768};
    EngineState engine;
    SceneState scene;
    // It must stay declared before `host`, which is bound to `*ownHost` in the initialiser list.
    std::unique_ptr<RecordingHost> ownHost; // a RecordingHost unless the test gives another
    RecordingHost& host;
    PlayScreen screen{ui, engine, scene, host};
    InputScript input{ui};
    StubDialog score{ui, "Score", 315, 350};
    StubDialog hero{ui, "Hero", 340, 350};
    StubDialog paiLie{ui, "frmPaiLie", 300, 200};
    StubDialog web{ui, "frmweb", 796, 476};

    // The centre of a control in window pixels.
    std::pair<int, int> Centre(const UiControl& c);
    void ClickOn(const UiControl& c);
    // Gives the first item of each ticker list, or an empty string for an empty list.
    std::vector<std::string> TickerLines() const;
};
