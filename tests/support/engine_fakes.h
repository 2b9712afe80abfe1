// Recording fakes of the engine's host interfaces.
#pragma once

#include <string>
#include <vector>

#include "engine/host.h"

// Keeps every frame the engine queues, in call order, so a test can read what would have gone out
// on the link.
class RecordingFrameSink : public FrameSink {
public:
    std::vector<WireFrame> frames;
    void QueueFrame(const WireFrame& frame) override { frames.push_back(frame); }
};

class RecordingSound : public SoundPort {
public:
    struct Play {
        std::string path;
        int channel;
        bool operator==(const Play&) const = default;
    };
    // The values SoundEffectsOn and GameMusicOn report; both start on, and a test sets them before
    // the engine asks.
    bool effectsOn = true;
    bool musicOn = true;
    std::vector<Play> plays;
    std::vector<int> stops;
    // Music plays reuse Play so they compare with the same equality as effect plays.
    std::vector<Play> musicPlays; // channel holds the loop flag
    bool SoundEffectsOn() const override { return effectsOn; }
    bool GameMusicOn() const override { return musicOn; }
    void PlayOnChannel(std::string_view path, int channel) override {
        plays.push_back({std::string(path), channel});
    }
    void PlayOnMusicBuffer(std::string_view path, int loop) override {
        musicPlays.push_back({std::string(path), loop});
    }
    // Records each stopped channel code in call order.
    void StopSoundChannel(int code) override { stops.push_back(code); }
};
