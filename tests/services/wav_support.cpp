/*
 * Helpers write WAV files for the sound tests. SineTone builds 16-bit samples of a 440 Hz tone,
 * mono or interleaved stereo. WriteWav writes them as PCM behind a 44-byte RIFF header in
 * little-endian order. SoundTree creates a uniquely named temporary tree with game/sound and
 * common/music folders and removes it again when destroyed.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "tests/support/wav_files.h"

namespace {

// Writes the lowest bytes of the value, least significant first, so 0x1234 with 2 bytes gives 0x34
// and then 0x12.
void Put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

WavSound SineTone(int ms, int channels, double rightScale, int rate) {
    WavSound sound{channels, rate, {}};
    // At 44100 Hz, 10 ms gives 44100 * 10 / 1000 = 441 frames. Stereo frames add a right sample
    // equal to the left one times rightScale.
    int frames = rate * ms / 1000;
    for (int i = 0; i < frames; ++i) {
        double v = 12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate);
        sound.samples.push_back(static_cast<std::int16_t>(v));
        if (channels == 2) {
            sound.samples.push_back(static_cast<std::int16_t>(v * rightScale));
        }
    }
    return sound;
}

void WriteWav(const std::string& path, const WavSound& sound) {
    std::ofstream out(path, std::ios::binary);
    auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the data bytes.
    Put(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, static_cast<std::uint32_t>(sound.channels), 2);
    Put(out, static_cast<std::uint32_t>(sound.rate), 4);
    Put(out, static_cast<std::uint32_t>(sound.rate * sound.channels * 2), 4);
    Put(out, static_cast<std::uint32_t>(sound.channels * 2), 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, dataBytes, 4);
    for (std::int16_t s : sound.samples) {
        Put(out, static_cast<std::uint16_t>(s), 2);
    }
}

SoundTree::SoundTree() {
    std::random_device random;
    namespace fs = std::filesystem;
    // The random suffix gives each tree its own folder under the temp directory.
    fs::path base = fs::temp_directory_path() / ("qvrn-sound-" + std::to_string(random()));
    root = base.string();
    game = (base / "game").string();
    sound = (base / "game" / "sound").string();
    music = (base / "common" / "music").string();
    fs::create_directories(sound);
    fs::create_directories(music);
}

SoundTree::~SoundTree() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
