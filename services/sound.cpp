#include "services/sound.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/text.h"

namespace {

constexpr unsigned kMusicFlags = BufferCtrlVolume | BufferCtrl3d;
constexpr unsigned kEffectFlags = BufferCtrlVolume | BufferCtrlPan | BufferCtrlFrequency;

std::int32_t ClampedVolume(std::int32_t volume) {
    // Repaired: levels outside the device's range are clamped, not refused.
    return std::clamp(volume, VolumeMin, VolumeMax);
}

bool Inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return f == folder.end() && p != file.end() && file.has_filename();
}

// A new buffer from the file, or 0; a name that differs from the stored one
// in letter case is found.
int CreateBuffer(SoundState& sound, const std::string& path, unsigned flags) {
    // Repaired: names built from a peer's fields may not leave the sound folders.
    if (!sound.directSound || !IsSoundFilePath(sound, path)) {
        return 0;
    }
    std::string file = path;
    if (!IsRegularFile(file)) {
        if (auto stored = FindStoredName(file)) {
            file = std::filesystem::path(file).replace_filename(*stored).string();
        }
    }
    return sound.directSound->CreateSoundBufferFromFile(file, flags);
}

void ReleaseBuffer(SoundState& sound, int& buffer) {
    if (buffer != 0 && sound.directSound) {
        sound.directSound->Release(buffer);
    }
    buffer = 0;
}

} // namespace

bool IsSoundFilePath(const SoundState& sound, const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    std::filesystem::path root(sound.programFolder.path.empty() ? "." : sound.programFolder.path);
    std::filesystem::path soundFolder = (root / "sound").lexically_normal();
    std::filesystem::path musicFolder = (root / ".." / "common" / "music").lexically_normal();
    return Inside(file, soundFolder) || Inside(file, musicFolder);
}

void InitSound(SoundState& sound, const AudioDeviceFactory& open) {
    sound.directSound = open ? open() : nullptr;
    if (!sound.directSound) {
        sound.soundSystemOn = 0;
    }
}

void FillMusicPaths(SoundState& sound) {
    static constexpr std::u8string_view kFiles[] = {
        u8"select.wav",         u8"go.wav",          u8"eat.wav",      u8"dead.wav",
        u8"gameover.wav",       u8"gamewin.wav",     u8"红楼箫曲.wav", u8"梅花三弄.wav",
        u8"爱江山更爱美人.wav", u8"沧海一声笑 .wav",
    };
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
        sound.musicPaths[i + 2] =
            DiskPath(sound.programFolder, "\\..\\common\\music\\" + Gbk(kFiles[i]));
    }
}

void PlayOnMusicBuffer(SoundState& sound, const std::string& path, int loop) {
    if (sound.musicBuffer != 0) {
        if (!sound.directSound->Stop(sound.musicBuffer)) {
            sound.soundSystemOn = 0;
            return;
        }
        ReleaseBuffer(sound, sound.musicBuffer);
    }
    // The original created the buffer twice (the second time with another 3-D
    // algorithm); the mixer has none, so one load does.
    sound.musicBuffer = CreateBuffer(sound, path, kMusicFlags);
    if (sound.musicBuffer == 0) {
        return;
    }
    sound.directSound->Play(sound.musicBuffer, loop != 0);
}

void StopMusicBuffer(SoundState& sound) {
    if (sound.musicBuffer == 0) {
        return;
    }
    if (!sound.directSound->Stop(sound.musicBuffer) ||
        !sound.directSound->SetCurrentPosition(sound.musicBuffer, 0)) {
        sound.soundSystemOn = 0;
    }
}

void PlaySoundOnChannel(SoundState& sound, const std::string& path, int channel) {
    if (channel < 0 || channel >= SoundChannelCount) {
        return;
    }
    // Kept: a fresh load per play, and no failure here is reported or switches
    // sound off; a lost sound never interrupts the game.
    int& buffer = sound.effectChannels[static_cast<std::size_t>(channel)];
    if (buffer != 0) {
        sound.directSound->Stop(buffer);
        ReleaseBuffer(sound, buffer);
    }
    buffer = CreateBuffer(sound, path, kEffectFlags);
    if (buffer == 0) {
        return;
    }
    sound.directSound->Play(buffer, channel >= 4);
    sound.directSound->SetVolume(buffer, ClampedVolume(sound.soundVolume));
}

void StopSoundChannel(SoundState& sound, int code) {
    // Kept: only codes 1 and 5 stop a channel; the callers pass 5 for the game music.
    if (code != 1 && code != 5) {
        return;
    }
    int buffer = sound.effectChannels[static_cast<std::size_t>(code - 1)];
    if (buffer == 0) {
        return;
    }
    if (!sound.directSound->Stop(buffer) || !sound.directSound->SetCurrentPosition(buffer, 0)) {
        sound.soundSystemOn = 0;
    }
}

void ApplyGameMusicVolume(SoundState& sound) {
    int buffer = sound.effectChannels[ChannelGameMusic];
    // Repaired: a channel without a buffer has no volume to set; this is not a
    // device failure and leaves soundSystemOn alone.
    if (buffer == 0) {
        return;
    }
    if (!sound.directSound->SetVolume(buffer, ClampedVolume(sound.soundVolume))) {
        sound.soundSystemOn = 0;
    }
}

void StopMusicPerformance(SoundState&) {}

void StartSound(SoundState& sound, const AudioDeviceFactory& open) {
    sound.musicOn = -1;
    sound.soundEffectsOn = -1;
    sound.gameMusicOn = -1;
    sound.soundSystemOn = -1;
    if (sound.musicOn == -1) {
        FillMusicPaths(sound);
    }
    if (sound.soundSystemOn == -1) {
        InitSound(sound, open);
        StopMusicBuffer(sound);
        PlayOnMusicBuffer(sound, sound.musicPaths[8], 1);
        ApplyGameMusicVolume(sound);
    }
}

void ShutDownSound(SoundState& sound) {
    if (sound.musicOn == -1) {
        StopMusicPerformance(sound);
    }
    if (sound.soundSystemOn == -1) {
        StopMusicBuffer(sound);
    }
}
