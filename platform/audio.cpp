/*
 * Computes the mixer's 0 to 128 volume from a level in hundredths of a decibel, and implements the
 * recording device that tests use. Every recording call first appends a line to log. It then
 * resolves the handle through Live, which accepts only 1..buffers.size() and only unreleased
 * buffers. After logging, a set fail flag makes the operation return false. Handles are 1-based
 * indexes into buffers, and released entries stay in place, so a handle is never reused.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

int MixerVolume(std::int32_t hundredthsDb) {
    if (hundredthsDb < VolumeMin || hundredthsDb > VolumeMax) {
        return -1;
    }
    // Example: -2000 gives 128 * 10^-1 = 12.8, rounded to 13; 0 gives 128; -10000 gives 128 *
    // 10^-5, which rounds to 0.
    return static_cast<int>(std::lround(128.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

int RecordingAudioDevice::CreateSoundBufferFromFile(const std::string& path, unsigned flags) {
    log.push_back("create " + path);
    // A failed load is still logged, returns 0 and takes no handle.
    if (path.empty() || std::find(missing.begin(), missing.end(), path) != missing.end()) {
        return 0;
    }
    Buffer b;
    b.path = path;
    b.flags = flags;
    buffers.push_back(b);
    // The handle is the new size, so the first buffer is 1 and handles follow creation order.
    return static_cast<int>(buffers.size());
}

RecordingAudioDevice::Buffer* RecordingAudioDevice::Live(int buffer) {
    if (buffer < 1 || buffer > static_cast<int>(buffers.size()) || buffers[buffer - 1].released) {
        return nullptr;
    }
    return &buffers[buffer - 1];
}

const RecordingAudioDevice::Buffer* RecordingAudioDevice::Find(int buffer) const {
    // The const_cast lets Find share Live's range and released checks; the result is handed back
    // as const.
    return const_cast<RecordingAudioDevice*>(this)->Live(buffer);
}

bool RecordingAudioDevice::Play(int buffer, bool looping) {
    log.push_back("play " + std::to_string(buffer) + (looping ? " loop" : " once"));
    Buffer* b = Live(buffer);
    if (b == nullptr || failPlay) {
        return false;
    }
    b->playing = true;
    b->looping = looping;
    // Position 1 marks "after a play"; only SetCurrentPosition sets it back to 0.
    b->position = 1;
    ++b->plays;
    return true;
}

bool RecordingAudioDevice::Stop(int buffer) {
    log.push_back("stop " + std::to_string(buffer));
    Buffer* b = Live(buffer);
    if (b == nullptr || failStop) {
        return false;
    }
    b->playing = false;
    return true;
}

bool RecordingAudioDevice::SetCurrentPosition(int buffer, int position) {
    log.push_back("rewind " + std::to_string(buffer));
    Buffer* b = Live(buffer);
    // Any position other than 0 is refused, and nothing changes.
    if (b == nullptr || failSetPosition || position != 0) {
        return false;
    }
    b->position = 0;
    return true;
}

bool RecordingAudioDevice::SetVolume(int buffer, std::int32_t hundredthsDb) {
    log.push_back("volume " + std::to_string(buffer) + " " + std::to_string(hundredthsDb));
    Buffer* b = Live(buffer);
    // The range is checked through MixerVolume, which gives -1 outside VolumeMin..VolumeMax; a
    // refused level leaves the stored volume as it was.
    if (b == nullptr || failVolume || MixerVolume(hundredthsDb) < 0) {
        return false;
    }
    b->volume = hundredthsDb;
    return true;
}

void RecordingAudioDevice::Release(int buffer) {
    log.push_back("release " + std::to_string(buffer));
    // An unknown or already released handle is only logged.
    if (Buffer* b = Live(buffer)) {
        b->playing = false;
        b->released = true;
    }
}

bool RecordingAudioDevice::IsPlaying(int buffer) const {
    const Buffer* b = Find(buffer);
    return b != nullptr && b->playing;
}
