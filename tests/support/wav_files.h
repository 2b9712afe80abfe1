// Synthesised WAV files and a throw-away program tree for sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 16-bit PCM samples, interleaved when there are two channels.
struct WavSound {
    int channels = 1;
    int rate = 22050;
    std::vector<std::int16_t> samples;
};

// A sine tone of `ms` milliseconds; with two channels the left one carries
// the tone and the right one `rightScale` times it.
WavSound SineTone(int ms, int channels = 1, double rightScale = 1.0, int rate = 22050);

void WriteWav(const std::string& path, const WavSound& sound);

// <temp>/qvrn-sound-N/{game/sound, common/music}, removed at destruction.
class SoundTree {
public:
    SoundTree();
    ~SoundTree();
    SoundTree(const SoundTree&) = delete;
    SoundTree& operator=(const SoundTree&) = delete;

    std::string root;
    std::string game;  // the program folder
    std::string sound; // game/sound
    std::string music; // common/music
};
