// Sound device: secondary buffers loaded from WAV files, played once or
// looping, with a volume in hundredths of a decibel (0 loudest, -10000 the
// quietest). A buffer is a handle; 0 is no buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Buffer capability flags, with the values the sound code passes.
constexpr unsigned BufferCtrl3d = 0x10;
constexpr unsigned BufferCtrlFrequency = 0x20;
constexpr unsigned BufferCtrlPan = 0x40;
constexpr unsigned BufferCtrlVolume = 0x80;

constexpr std::int32_t VolumeMin = -10000;
constexpr std::int32_t VolumeMax = 0;

// The mixer's volume (0 to 128) for a level in hundredths of a decibel:
// round(128 * 10^(level / 2000)), so -3000 gives 4 (30 dB down) and -10000
// gives 0. Levels outside -10000..0 give -1.
int MixerVolume(std::int32_t hundredthsDb);

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // A new stopped buffer at full volume holding the whole file (a native
    // path); 0 when the file is missing or unreadable. A buffer with
    // BufferCtrl3d is mono: a stereo file is mixed down.
    virtual int CreateSoundBufferFromFile(const std::string& path, unsigned flags) = 0;
    // Starts from the current position; true on success.
    virtual bool Play(int buffer, bool looping) = 0;
    // Stops and keeps the position.
    virtual bool Stop(int buffer) = 0;
    // Only position 0 (the start) is supported.
    virtual bool SetCurrentPosition(int buffer, int position) = 0;
    // Refuses levels outside VolumeMin..VolumeMax.
    virtual bool SetVolume(int buffer, std::int32_t hundredthsDb) = 0;
    virtual void Release(int buffer) = 0;
    virtual bool IsPlaying(int buffer) const = 0;
};

// The default sound device through SDL2_mixer; empty when it cannot be opened.
std::unique_ptr<AudioDevice> OpenAudioDevice();

// Headless device for tests: keeps every buffer and a log of the calls, and
// fails the operations it is told to fail.
class RecordingAudioDevice : public AudioDevice {
public:
    struct Buffer {
        std::string path;
        unsigned flags = 0;
        bool playing = false;
        bool looping = false;
        bool released = false;
        int position = 0; // 0 at the start, 1 after a play
        std::int32_t volume = 0;
        int plays = 0;
    };
    std::vector<Buffer> buffers; // handle n is buffers[n - 1], kept after release
    std::vector<std::string> log;
    std::vector<std::string> missing; // paths that fail to load ("" always fails)
    bool failPlay = false;
    bool failStop = false;
    bool failSetPosition = false;
    bool failVolume = false;

    int CreateSoundBufferFromFile(const std::string& path, unsigned flags) override;
    bool Play(int buffer, bool looping) override;
    bool Stop(int buffer) override;
    bool SetCurrentPosition(int buffer, int position) override;
    bool SetVolume(int buffer, std::int32_t hundredthsDb) override;
    void Release(int buffer) override;
    bool IsPlaying(int buffer) const override;

    // The live buffer with that handle, or null.
    const Buffer* Find(int buffer) const;

private:
    Buffer* Live(int buffer);
};
