// The sound device over SDL2_mixer: one mixer channel per live buffer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cstring>
#include <map>

#include "platform/audio.h"

namespace {

// OpenAudioDevice allocates this many mixer channels, and each live buffer holds one, so at most
// 32 buffers live at once across all devices.
constexpr int kMixerChannels = 32;

// The mixer is one per process; two devices (two clients in one test) share
// its channels.
std::array<bool, kMixerChannels>& ChannelsTaken() {
    // A function-local static shared by every MixerDevice; an entry is true while a live buffer
    // owns that channel.
    static std::array<bool, kMixerChannels> taken{};
    return taken;
}

struct WavData {
    Uint8* bytes = nullptr;
    Uint32 length = 0;
    SDL_AudioSpec spec{};
    // Frees the samples unless ownership has moved to a chunk, which is marked by setting bytes to
    // null.
    ~WavData() { SDL_free(bytes); }
};

// Converts the samples in place; false when SDL cannot convert them.
bool Convert(WavData& wav, SDL_AudioFormat format, Uint8 channels, int freq) {
    SDL_AudioCVT cvt;
    // Returns 0 when the formats already match, so no copy is made, and a negative value when SDL
    // cannot convert between them.
    int need = SDL_BuildAudioCVT(&cvt, wav.spec.format, wav.spec.channels, wav.spec.freq, format,
                                 channels, freq);
    if (need < 0) {
        return false;
    }
    if (need > 0) {
        cvt.len = static_cast<int>(wav.length);
        // Conversion runs in place and may grow the data, so the buffer needs len * len_mult
        // bytes, not just the input length.
        cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(cvt.len) * cvt.len_mult));
        if (cvt.buf == nullptr) {
            return false;
        }
        std::memcpy(cvt.buf, wav.bytes, wav.length);
        if (SDL_ConvertAudio(&cvt) < 0) {
            SDL_free(cvt.buf);
            return false;
        }
        SDL_free(wav.bytes);
        wav.bytes = cvt.buf;
        // len_cvt is the size after conversion; the old samples were freed just above.
        wav.length = static_cast<Uint32>(cvt.len_cvt);
    }
    // The spec is updated even when no conversion was needed, so a second Convert starts from the
    // format the first one produced.
    wav.spec.format = format;
    wav.spec.channels = channels;
    wav.spec.freq = freq;
    return true;
}

class MixerDevice : public AudioDevice {
public:
    ~MixerDevice() override {
        // Release erases each slot, so the loop ends; every chunk is freed and its channel marked
        // free before the mixer closes.
        while (!slots_.empty()) {
            Release(slots_.begin()->first);
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int CreateSoundBufferFromFile(const std::string& path, unsigned flags) override {
        // The channel is chosen first but marked taken only after the chunk loads, so every early
        // return leaves it free.
        int channel = FreeChannel();
        if (path.empty() || channel < 0) {
            return 0;
        }
        WavData wav;
        if (SDL_LoadWAV(path.c_str(), &wav.spec, &wav.bytes, &wav.length) == nullptr) {
            return 0;
        }
        int freq = 0;
        Uint16 format = 0;
        int channels = 0;
        // Samples are converted to the spec the mixer was opened with, because Mix_QuickLoad_RAW
        // takes raw samples as they are.
        Mix_QuerySpec(&freq, &format, &channels);
        // A 3-D buffer takes mono only: a stereo file is mixed down, not refused.
        if ((flags & BufferCtrl3d) != 0 && wav.spec.channels != 1 &&
            !Convert(wav, wav.spec.format, 1, wav.spec.freq)) {
            return 0;
        }
        if (!Convert(wav, format, static_cast<Uint8>(channels), freq)) {
            return 0;
        }
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(wav.bytes, wav.length);
        if (chunk == nullptr) {
            return 0;
        }
        // Clearing wav.bytes afterwards keeps ~WavData from freeing samples that the chunk now
        // owns.
        chunk->allocated = 1; // Mix_FreeChunk frees the samples with SDL_free
        wav.bytes = nullptr;
        ChannelsTaken()[channel] = true;
        // Halting the channel and resetting its volume makes the new buffer start stopped and at
        // full volume.
        Mix_HaltChannel(channel);
        Mix_Volume(channel, MIX_MAX_VOLUME);
        // Ids only grow, so a released handle is never reused within one device.
        int id = nextId_++;
        slots_[id] = Slot{chunk, channel, false, false};
        return id;
    }

    bool Play(int buffer, bool looping) override {
        Slot* s = Find(buffer);
        if (s == nullptr) {
            return false;
        }
        // Stop pauses rather than halts, so Play resumes from the kept position; the looping
        // argument is ignored when resuming.
        if (s->paused) {
            s->paused = false;
            Mix_Resume(s->channel);
            return true;
        }
        // Already playing: nothing restarts and the looping mode stays as it was.
        if (Mix_Playing(s->channel) != 0) {
            return true;
        }
        s->looping = looping;
        // A loop count of -1 repeats forever and 0 plays once; success means the chunk started on
        // this buffer's own channel.
        return Mix_PlayChannel(s->channel, s->chunk, looping ? -1 : 0) == s->channel;
    }

    bool Stop(int buffer) override {
        Slot* s = Find(buffer);
        if (s == nullptr) {
            return false;
        }
        // A buffer that has finished or never started needs no pause, and an already paused one
        // stays paused.
        if (Mix_Playing(s->channel) != 0 && !s->paused) {
            Mix_Pause(s->channel);
            s->paused = true;
        }
        return true;
    }

    bool SetCurrentPosition(int buffer, int position) override {
        Slot* s = Find(buffer);
        if (s == nullptr || position != 0) {
            return false;
        }
        // A paused buffer counts as stopped, so it is not restarted below.
        bool wasPlaying = Mix_Playing(s->channel) != 0 && !s->paused;
        // Halting drops the position; clearing paused makes the next Play start from the beginning
        // instead of resuming.
        Mix_HaltChannel(s->channel);
        s->paused = false;
        // A playing buffer goes on from the start; a stopped one starts there.
        if (wasPlaying) {
            // The buffer restarts with the looping mode of its last Play.
            return Mix_PlayChannel(s->channel, s->chunk, s->looping ? -1 : 0) == s->channel;
        }
        return true;
    }

    bool SetVolume(int buffer, std::int32_t hundredthsDb) override {
        Slot* s = Find(buffer);
        // The level is converted even for an unknown handle; either failure returns false and
        // leaves the channel's volume unchanged.
        int volume = MixerVolume(hundredthsDb);
        if (s == nullptr || volume < 0) {
            return false;
        }
        Mix_Volume(s->channel, volume);
        return true;
    }

    void Release(int buffer) override {
        Slot* s = Find(buffer);
        if (s == nullptr) {
            return;
        }
        Mix_HaltChannel(s->channel);
        Mix_FreeChunk(s->chunk);
        // The channel becomes free for the next buffer of any device.
        ChannelsTaken()[s->channel] = false;
        slots_.erase(buffer);
    }

    bool IsPlaying(int buffer) const override {
        auto it = slots_.find(buffer);
        // The paused check makes a stopped (paused) buffer report not playing.
        return it != slots_.end() && !it->second.paused && Mix_Playing(it->second.channel) != 0;
    }

private:
    struct Slot {
        Mix_Chunk* chunk;
        int channel;
        bool paused;
        bool looping;
    };

    Slot* Find(int buffer) {
        auto it = slots_.find(buffer);
        return it == slots_.end() ? nullptr : &it->second;
    }

    // Returns the lowest free channel in the shared table, or -1 when all 32 are taken.
    static int FreeChannel() {
        for (int c = 0; c < kMixerChannels; ++c) {
            if (!ChannelsTaken()[c]) {
                return c;
            }
        }
        return -1;
    }

    std::map<int, Slot> slots_;
    // Starts at 1 because 0 means no buffer.
    int nextId_ = 1;
};

} // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    // Opens at 44100 Hz, native-endian 16-bit, stereo, with 1024-sample chunks; on failure, the
    // audio subsystem started above is shut down again.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Allocates the same number of channels that ChannelsTaken tracks.
    Mix_AllocateChannels(kMixerChannels);
    return std::make_unique<MixerDevice>();
}
