/*
 * Tests the audio layer in three layers. The volume scale is checked alone. Sound buffers are
 * driven on SDL's dummy driver. Real output is checked by recording SDL's disk driver to a file
 * and measuring peaks in the written samples. MixerTest opens one device per test and writes two
 * tone files before each test. The disk tests switch the driver through environment variables and
 * set it back to dummy afterwards, so the tests after them find the dummy driver again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/audio.h"
#include "services/sound.h"
#include "tests/support/wav_files.h"

namespace {

// Levels run from -10000 to 0 and anything outside gives -1. The expected volumes match 128 ×
// 10^(level/2000) rounded to the nearest whole number, for example -750 gives 128 × 0.4217 ≈
// 53.98, so 54, and -3000 gives about 4.05, so 4.
TEST(MixerVolume, HundredthsOfADecibelToTheMixerScale) {
    struct Case {
        std::int32_t level;
        int volume;
    } cases[] = {{0, 128},   {-750, 54},  {-1500, 23}, {-2000, 13}, {-3000, 4},
                 {-6000, 0}, {-10000, 0}, {1, -1},     {3000, -1},  {-10001, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(MixerVolume(c.level), c.volume) << c.level;
    }
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment and only sets dummy
        // when none is set.
        setenv("SDL_AUDIODRIVER", "dummy", 0); // as the test environment sets it
        device = OpenAudioDevice();
        ASSERT_NE(device, nullptr) << "no audio device with the dummy driver";
        // long.wav is the tone the play, stop and channel tests use; stereo.wav has two channels,
        // for the mix-down test.
        WriteWav(tree.sound + "/long.wav", SineTone(3000));
        WriteWav(tree.sound + "/stereo.wav", SineTone(200, 2));
    }
    SoundTree tree;
    std::unique_ptr<AudioDevice> device;
};

TEST_F(MixerTest, BuffersPlayStopAndRefuseBadInput) {
    // Both a missing file and a file that is not a wave are refused with the id 0.
    EXPECT_EQ(device->CreateSoundBufferFromFile(tree.sound + "/none.wav", BufferCtrlVolume), 0);
    std::ofstream(tree.sound + "/junk.wav") << "not a wave file";
    EXPECT_EQ(device->CreateSoundBufferFromFile(tree.sound + "/junk.wav", BufferCtrlVolume), 0);

    int b = device->CreateSoundBufferFromFile(tree.sound + "/long.wav", BufferCtrlVolume);
    ASSERT_NE(b, 0);
    EXPECT_FALSE(device->IsPlaying(b));
    EXPECT_TRUE(device->Play(b, false));
    EXPECT_TRUE(device->IsPlaying(b));
    // Volumes outside -10000..0 are refused, matching the range MixerVolume accepts.
    EXPECT_FALSE(device->SetVolume(b, 3000));
    EXPECT_FALSE(device->SetVolume(b, -10001));
    EXPECT_TRUE(device->SetVolume(b, -3000));
    EXPECT_TRUE(device->Stop(b));
    EXPECT_FALSE(device->IsPlaying(b));
    // After Stop the position is rewound before the buffer plays again, this time looping.
    EXPECT_TRUE(device->SetCurrentPosition(b, 0));
    EXPECT_TRUE(device->Play(b, true));
    EXPECT_TRUE(device->IsPlaying(b));
    // After Release the id no longer plays and cannot be started.
    device->Release(b);
    EXPECT_FALSE(device->IsPlaying(b));
    EXPECT_FALSE(device->Play(b, false));
}

TEST_F(MixerTest, StereoIsMixedDownForTheMusicBuffer) {
    int b = device->CreateSoundBufferFromFile(tree.sound + "/stereo.wav",
                                              BufferCtrlVolume | BufferCtrl3d);
    ASSERT_NE(b, 0);
    EXPECT_TRUE(device->Play(b, false));
}

TEST_F(MixerTest, SecondPlayCutsTheFirstWhileTwoChannelsSoundTogether) {
    SoundState sound;
    sound.programFolder.path = tree.game;
    // The factory moves the fixture's device into the sound state, so from here on only
    // sound.directSound reaches it.
    InitSound(sound, [&] { return std::move(device); });
    std::string path = tree.sound + "/long.wav";
    PlaySoundOnChannel(sound, path, 0);
    PlaySoundOnChannel(sound, path, 1);
    // The buffer id on channel 0 is kept before channel 0 plays again, so the test can check that
    // the old buffer was stopped.
    int first = sound.effectChannels[0];
    PlaySoundOnChannel(sound, path, 0);
    EXPECT_FALSE(sound.directSound->IsPlaying(first));
    EXPECT_TRUE(sound.directSound->IsPlaying(sound.effectChannels[0]));
    EXPECT_TRUE(sound.directSound->IsPlaying(sound.effectChannels[1]));
}

// Plays one sound through SDL's disk driver until `ms` of output are written
// (the driver keeps real time, so a loaded machine takes longer) and returns
// the written 16-bit stereo samples at 44100 Hz.
std::vector<std::int16_t> RecordToDisk(const SoundTree& tree, const WavSound& wav, bool loop,
                                       unsigned flags, int ms) {
    // Each call writes the tone to beep.wav and records into out.raw, so a second call in the same
    // test overwrites both.
    std::string out = tree.root + "/out.raw";
    std::string file = tree.sound + "/beep.wav";
    WriteWav(file, wav);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        // The device lives only inside this block and is destroyed before the file is read.
        auto device = OpenAudioDevice();
        if (device == nullptr) {
            ADD_FAILURE() << "no disk audio driver";
        } else {
            int b = device->CreateSoundBufferFromFile(file, flags);
            EXPECT_NE(b, 0);
            EXPECT_TRUE(device->Play(b, loop));
            // At 44100 frames a second, each ms holds 44.1 frames of 4 bytes (two 16-bit samples),
            // so 700 ms wants 700 × 441 / 10 × 4 = 123480 bytes.
            const std::uintmax_t wanted = static_cast<std::uintmax_t>(ms) * 441 / 10 * 4;
            // The wait ends after 20 seconds even if the file never reaches its size, and the
            // check on the size follows.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            std::error_code ec;
            while (std::chrono::steady_clock::now() < end &&
                   (!std::filesystem::exists(out, ec) ||
                    std::filesystem::file_size(out, ec) < wanted)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    // Overwriting the variable puts back the dummy driver for the tests that follow.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes are read as little-endian 16-bit samples; an odd last byte is dropped.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

// Peak of the left or right channel between two times in ms.
int Peak(const std::vector<std::int16_t>& samples, int fromMs, int toMs, int side) {
    int peak = 0;
    // Samples interleave left and right, so a time in ms maps to index ms × 44.1 × 2; for example
    // 300 ms gives 13230 frames, which is index 26460.
    std::size_t from = static_cast<std::size_t>(fromMs) * 441 / 10 * 2;
    // The end is clamped to the recording, so a large toMs such as 100000 means up to the end.
    std::size_t to = std::min(samples.size(), static_cast<std::size_t>(toMs) * 441 / 10 * 2);
    // Starting at from + side and stepping by 2 visits one channel only: 0 for left, 1 for right.
    for (std::size_t i = from + static_cast<std::size_t>(side); i < to; i += 2) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak;
}

TEST(DiskAudio, OnceSoundsThenFallsSilentLoopKeepsSounding) {
    SoundTree tree;
    auto once = RecordToDisk(tree, SineTone(150), false, BufferCtrlVolume, 700);
    ASSERT_GT(once.size(), 44100u); // at least half a second written
    EXPECT_GT(Peak(once, 0, 300, 0), 5000);
    // A one-shot sound must leave only zero samples from 500 ms to the end of the recording.
    EXPECT_EQ(Peak(once, 500, 100000, 0), 0);

    auto looping = RecordToDisk(tree, SineTone(150), true, BufferCtrlVolume, 700);
    ASSERT_GT(looping.size(), 44100u);
    // This is the recording's length in milliseconds, for example 61740 samples / 2 × 1000 / 44100
    // = 700.
    int seconds = static_cast<int>(looping.size() / 2 * 1000 / 44100);
    // The looping case must still be loud between 500 ms and the end, where the one-shot case was
    // already silent.
    EXPECT_GT(Peak(looping, 500, seconds, 0), 5000) << "looping channel silent after its length";
}

TEST(DiskAudio, StereoOnTheMusicBufferReachesBothSides) {
    SoundTree tree;
    // Tone on the left only: mixed down, both output sides carry half of it.
    auto out =
        RecordToDisk(tree, SineTone(300, 2, 0.0), false, BufferCtrlVolume | BufferCtrl3d, 400);
    int left = Peak(out, 0, 400, 0);
    int right = Peak(out, 0, 400, 1);
    // Right is checked on its own, so two silent sides cannot pass as equal.
    EXPECT_GT(right, 3000);
    EXPECT_NEAR(left, right, 200);
}

} // namespace
