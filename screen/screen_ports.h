// What the play screen needs of the link, the scene and the services; the
// program wires them, tests record them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/wire_frame.h"
#include "platform/ui/canvas.h"

class ScreenHost {
public:
    virtual ~ScreenHost() = default;

    // Link state.
    virtual bool Standalone() const = 0;
    virtual bool Spectator() const = 0;
    virtual bool InGame() const = 0; // inGame = -1
    virtual bool TablePrepared() const = 0;
    virtual void SetTablePrepared() = 0; // tablePrepared := -1
    virtual std::uint8_t OwnSeat() const = 0;
    virtual std::string OwnNickname() const = 0; // GBK
    virtual int GameNumber() const = 0;

    // Link procedures.
    virtual void QueueFrame(const WireFrame& frame, std::string& chatOutText) = 0;
    virtual void ResetPlayerSlots() = 0;
    virtual void ResetLinkForNewGame() = 0; // the central tick's counters and clock
    virtual void StopPatternCountdown() = 0;
    virtual void LoadResultSheet(int gameNumber) = 0;
    // Ends the program when no hall window is found; nothing stand-alone.
    virtual void MinimizeHallWindow() = 0;
    virtual void LeaveTable() = 0; // the exit box's confirm (pbCloseMe_Click)
    virtual void EndProgram() = 0;

    // Scene and services.
    virtual UiPicture LoadImageFile(int number) = 0;
    virtual UiPicture DesignPicture(const std::string& name) = 0;
    virtual UiPicture GifPicture(int id) = 0; // a built-in GIF picture
    virtual void LoadOwnPatternTexture(int pattern) = 0;
    virtual void PlaySound(const std::string& relativePath, int channel) = 0;
    virtual bool SoundEffectsOn() const = 0;
    // The sound service's soundVolume (hundredths of a decibel, 0 loudest).
    virtual std::int32_t SoundVolume() const = 0;
    virtual void SetSoundVolume(std::int32_t volume) = 0;
    virtual void ApplyGameMusicVolume() = 0;
    virtual void SwitchGameTimers(bool on) = 0;
};
