// What the link calls in the scene, the play screen, the hall and the
// process, with recording forms for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The battle scene's share: the rendered-frame timer and textures.
class ScenePort {
public:
    virtual ~ScenePort() = default;
    virtual void SwitchFrameTimer(bool on) = 0; // Huatu_Self
    // Loads picture file n ("\image\<n>.qk") as the pattern texture of a side
    // (0 own, 1 opponent); a failure keeps the texture it had.
    virtual void LoadPatternTexture(int side, int pictureFile) = 0;
};

// The play screen's share of the idle-screen reset and its timers.
class ScreenPort {
public:
    virtual ~ScreenPort() = default;
    // The screen's part of ResetForNewGame (clock labels, Talk, images, List1).
    virtual void ResetScreenForNewGame() = 0;
    virtual void SwitchFasongTimer(bool on) = 0;
};

// The hall's window, looked up afresh by caption for every use.
class HallBus {
public:
    virtual ~HallBus() = default;
    virtual bool FindWindow(const std::string& caption) = 0;
    // Synchronous; false when the window is not there.
    virtual bool Restore(const std::string& caption) = 0;
    virtual bool Minimize(const std::string& caption) = 0;
    // Posted; false when the window is not there.
    virtual bool Post(const std::string& caption, std::uint32_t message) = 0;
};

// Ends the program; the caller returns at once after asking.
class ProgramPort {
public:
    virtual ~ProgramPort() = default;
    virtual void EndProgram() = 0;
};

class RecordingScene final : public ScenePort {
public:
    bool frameTimerOn = false;
    int frameTimerSwitches = 0;
    struct Load {
        int side;
        int pictureFile;
        bool operator==(const Load&) const = default;
    };
    std::vector<Load> loads;
    void SwitchFrameTimer(bool on) override {
        frameTimerOn = on;
        ++frameTimerSwitches;
    }
    void LoadPatternTexture(int side, int pictureFile) override {
        loads.push_back({side, pictureFile});
    }
};

class RecordingScreen final : public ScreenPort {
public:
    int resets = 0;
    bool fasongOn = false;
    void ResetScreenForNewGame() override { ++resets; }
    void SwitchFasongTimer(bool on) override { fasongOn = on; }
};

// A hall that is there unless `present` is false; records every call.
class RecordingHall final : public HallBus {
public:
    bool present = true;
    bool minimised = false;
    std::vector<std::string> calls; // "restore", "minimize", "post 22", ...
    std::vector<std::uint32_t> posts;
    bool FindWindow(const std::string&) override { return present; }
    bool Restore(const std::string&) override {
        calls.push_back("restore");
        minimised = present ? false : minimised;
        return present;
    }
    bool Minimize(const std::string&) override {
        calls.push_back("minimize");
        minimised = present ? true : minimised;
        return present;
    }
    bool Post(const std::string&, std::uint32_t message) override {
        calls.push_back("post " + std::to_string(message));
        if (present)
            posts.push_back(message);
        return present;
    }
};

class RecordingProgram final : public ProgramPort {
public:
    int ended = 0;
    void EndProgram() override { ++ended; }
};
