/*
 * Tests for the sound service drive channel play and stop, the music buffer, the game-music volume
 * and the ModSoundPort adapter against a RecordingAudioDevice. That device records its calls,
 * keeps its buffers by handle and can be told to fail. The fixture builds a temporary SoundTree,
 * points the program folder at its game directory and keeps a raw pointer to the device so it can
 * look at buffers after InitSound takes ownership. A failing stop, and a failing volume call from
 * ApplyGameMusicVolume, switch soundSystemOn to 0. A missing file, or a failing play or volume
 * call on a channel play, leaves it at -1. The start-up tests call StartSound directly, with a
 * device and without one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/host.h"
#include "platform/text.h"
#include "services/sound.h"
#include "services/sound_port.h"
#include "tests/support/wav_files.h"

namespace {

class SoundTest : public ::testing::Test {
protected:
    SoundTest() {
        // Music paths and the folder check are resolved against this game folder, so every path in
        // these tests has to stay inside the temporary tree.
        sound.programFolder.path = tree.game;
        auto owned = std::make_unique<RecordingAudioDevice>();
        // The pointer is taken before the unique_ptr is moved into the sound state, so buffers can
        // still be inspected after ownership passes.
        device = owned.get();
        InitSound(sound, [&] { return std::move(owned); });
        // -1 is the "on" value that StartSound also leaves behind, so each test starts with sound
        // enabled.
        sound.soundSystemOn = -1;
    }

    std::string Sound(const std::string& name) const { return tree.sound + "/" + name; }
    // Gives null when the channel handle is 0 or its buffer has been released.
    const RecordingAudioDevice::Buffer* Channel(int n) const {
        return device->Find(sound.effectChannels[static_cast<std::size_t>(n)]);
    }

    SoundTree tree;
    SoundState sound;
    RecordingAudioDevice* device = nullptr;
};

// A replay on channel 0 releases the old buffer and makes a new handle, while channel 1 keeps
// playing.
TEST_F(SoundTest, NewPlayOnAChannelCutsTheOldOneOtherChannelsPlayOn) {
    PlaySoundOnChannel(sound, Sound("move.wav"), 0);
    PlaySoundOnChannel(sound, Sound("turn.wav"), 1);
    int first = sound.effectChannels[0];
    PlaySoundOnChannel(sound, Sound("move.wav"), 0);

    EXPECT_EQ(device->Find(first), nullptr); // stopped and released
    ASSERT_NE(Channel(0), nullptr);
    EXPECT_NE(sound.effectChannels[0], first);
    EXPECT_TRUE(Channel(0)->playing);
    EXPECT_EQ(Channel(0)->plays, 1);
    EXPECT_TRUE(Channel(1)->playing);
    // Effect buffers are created with flags 0xE0, unlike the 0x90 of the music buffer.
    EXPECT_EQ(Channel(0)->flags, 0xE0u);
}

// Channels 0 to 3 play once, and channels 4 and 5 loop.
TEST_F(SoundTest, ChannelsZeroToThreePlayOnceFourAndFiveLoop) {
    for (int channel = 0; channel < 6; ++channel) {
        PlaySoundOnChannel(sound, Sound("x.wav"), channel);
        ASSERT_NE(Channel(channel), nullptr);
        EXPECT_EQ(Channel(channel)->looping, channel >= 4) << channel;
    }
}

TEST_F(SoundTest, ChannelsOutsideZeroToFiveDoNothing) {
    PlaySoundOnChannel(sound, Sound("x.wav"), -1);
    PlaySoundOnChannel(sound, Sound("x.wav"), 6);
    EXPECT_TRUE(device->log.empty());
}

// The volume is clamped to the range -10000 to 0, so 3000 gives 0 and -20000 gives -10000. The
// second-to-last log entry must be the play, which shows the volume call comes after it.
TEST_F(SoundTest, VolumeIsSetAfterThePlayAndClampedToTheDeviceRange) {
    struct Case {
        std::int32_t soundVolume;
        std::int32_t applied;
    } cases[] = {{3000, 0},      {0, 0},           {-750, -750},
                 {-3000, -3000}, {-10000, -10000}, {-20000, -10000}};
    for (const Case& c : cases) {
        sound.soundVolume = c.soundVolume;
        PlaySoundOnChannel(sound, Sound("x.wav"), 2);
        EXPECT_EQ(Channel(2)->volume, c.applied) << c.soundVolume;
        ASSERT_GE(device->log.size(), 2u);
        EXPECT_EQ(device->log[device->log.size() - 2].rfind("play ", 0), 0u);
    }
}

// A missing file releases the old buffer and leaves handle 0. The failing play and volume calls
// that follow still leave sound switched on.
TEST_F(SoundTest, MissingFileLeavesTheChannelEmptyAndSoundOn) {
    PlaySoundOnChannel(sound, Sound("a.wav"), 0);
    int old = sound.effectChannels[0];
    device->missing.push_back(Sound("gone.wav"));
    PlaySoundOnChannel(sound, Sound("gone.wav"), 0);
    EXPECT_EQ(sound.effectChannels[0], 0);
    EXPECT_EQ(device->Find(old), nullptr);
    device->failPlay = true;
    device->failVolume = true;
    PlaySoundOnChannel(sound, Sound("a.wav"), 1);
    EXPECT_EQ(sound.soundSystemOn, -1);
}

// A stop code is the channel number plus one, and only codes 1 and 5 do anything. Stopped buffers
// are rewound to position 0 and their handles are kept.
TEST_F(SoundTest, StopCodesAreTheChannelPlusOneForChannelsZeroAndFour) {
    for (int channel = 0; channel < 6; ++channel) {
        PlaySoundOnChannel(sound, Sound("x.wav"), channel);
    }
    for (int code : {0, 2, 3, 4, 6, -1}) {
        StopSoundChannel(sound, code);
    }
    for (int channel = 0; channel < 6; ++channel) {
        EXPECT_TRUE(Channel(channel)->playing) << channel;
    }
    StopSoundChannel(sound, 1);
    StopSoundChannel(sound, 5);
    for (int channel : {0, 4}) {
        EXPECT_FALSE(Channel(channel)->playing);
        EXPECT_EQ(Channel(channel)->position, 0);
        EXPECT_NE(sound.effectChannels[static_cast<std::size_t>(channel)], 0); // kept in place
    }
    EXPECT_EQ(sound.soundSystemOn, -1);
}

// Replaying game music creates a fresh buffer, even though the stop kept the old one, so the play
// count is back to 1.
TEST_F(SoundTest, StoppedGameMusicStartsFromTheBeginningNextTime) {
    PlaySoundOnChannel(sound, Sound("game.wav"), ChannelGameMusic);
    StopSoundChannel(sound, 5);
    PlaySoundOnChannel(sound, Sound("game.wav"), ChannelGameMusic);
    EXPECT_TRUE(Channel(4)->playing);
    EXPECT_EQ(Channel(4)->plays, 1); // a fresh buffer
}

// With failStop set, three calls switch sound off: stop code 1, StopMusicBuffer, and the stop that
// PlayOnMusicBuffer makes before it replaces the music buffer.
TEST_F(SoundTest, FailuresThatSwitchSoundOff) {
    PlaySoundOnChannel(sound, Sound("x.wav"), 0);
    PlayOnMusicBuffer(sound, Sound("m.wav"), 1);
    device->failStop = true;
    StopSoundChannel(sound, 1);
    EXPECT_EQ(sound.soundSystemOn, 0);

    sound.soundSystemOn = -1;
    StopMusicBuffer(sound);
    EXPECT_EQ(sound.soundSystemOn, 0);

    sound.soundSystemOn = -1;
    int music = sound.musicBuffer;
    PlayOnMusicBuffer(sound, Sound("n.wav"), 0);
    EXPECT_EQ(sound.soundSystemOn, 0);
    EXPECT_EQ(sound.musicBuffer, music); // the stop failed: nothing replaced
}

TEST_F(SoundTest, GameMusicVolumeTouchesChannelFourOnly) {
    // Only channel 4 is touched, with the same clamping as a play. An empty channel makes no
    // device call.
    ApplyGameMusicVolume(sound); // empty channel 4: no device failure
    EXPECT_TRUE(device->log.empty());
    EXPECT_EQ(sound.soundSystemOn, -1);

    PlaySoundOnChannel(sound, Sound("x.wav"), 0);
    PlaySoundOnChannel(sound, Sound("game.wav"), 4);
    PlayOnMusicBuffer(sound, Sound("m.wav"), 1);
    sound.soundVolume = -1500;
    ApplyGameMusicVolume(sound);
    EXPECT_EQ(Channel(4)->volume, -1500);
    EXPECT_EQ(Channel(0)->volume, 0);
    EXPECT_EQ(device->Find(sound.musicBuffer)->volume, 0);
    sound.soundVolume = 3000;
    ApplyGameMusicVolume(sound);
    EXPECT_EQ(Channel(4)->volume, 0);
    EXPECT_EQ(sound.soundSystemOn, -1);

    device->failVolume = true;
    ApplyGameMusicVolume(sound);
    EXPECT_EQ(sound.soundSystemOn, 0);
}

TEST_F(SoundTest, MusicBufferReplacesItsSoundAndIgnoresTheVolume) {
    // The music buffer ignores soundVolume: it is -3000 here, yet the buffer volume stays 0. A
    // loop argument of 1 makes the buffer loop, and 0 does not.
    sound.soundVolume = -3000;
    PlayOnMusicBuffer(sound, Sound("a.wav"), 1);
    int first = sound.musicBuffer;
    ASSERT_NE(device->Find(first), nullptr);
    EXPECT_TRUE(device->Find(first)->looping);
    EXPECT_EQ(device->Find(first)->flags, 0x90u);

    PlayOnMusicBuffer(sound, Sound("b.wav"), 0);
    EXPECT_EQ(device->Find(first), nullptr);
    const auto* second = device->Find(sound.musicBuffer);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->looping);
    EXPECT_EQ(second->volume, 0);

    PlayOnMusicBuffer(sound, "", 1); // element 1 of the music paths
    // Slot 1 of the music paths is empty, so the buffer ends as 0 and sound stays on.
    EXPECT_EQ(sound.musicBuffer, 0);
    EXPECT_EQ(sound.soundSystemOn, -1);
}

// Only files inside game/sound (subfolders included) or game/../common/music pass, judged after
// ".." is resolved. Paths that leave these folders, the folder itself, the lookalike "musicx",
// paths outside the tree and the empty string are refused.
TEST_F(SoundTest, OnlyFilesOfTheSoundFoldersArePlayed) {
    struct Case {
        std::string path;
        bool allowed;
    } cases[] = {
        {tree.game + "/sound/move.wav", true},
        {tree.game + "/../common/music/go.wav", true},
        {tree.game + "/sound/v1/a1.wav", true},
        {tree.game + "/sound/../set.ini", false},
        {tree.game + "/sound/../../common/music/../x.wav", false},
        {tree.game + "/../common/musicx/a.wav", false},
        {tree.game + "/sound", false},
        {tree.game + "/sound/", false},
        {"/etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSoundFilePath(sound, c.path), c.allowed) << c.path;
    }
    PlaySoundOnChannel(sound, tree.game + "/sound/../name.ini", 0);
    PlayOnMusicBuffer(sound, tree.game + "/sound/../../x.wav", 1);
    EXPECT_EQ(sound.effectChannels[0], 0);
    EXPECT_EQ(sound.musicBuffer, 0);
    // Refused paths never reach the device, so no log line may begin with "create".
    for (const std::string& line : device->log) {
        EXPECT_NE(line.rfind("create", 0), 0u) << line;
    }
}

TEST_F(SoundTest, AFileNameInAnotherLetterCaseIsFound) {
    // A real file is written with different letter case, and the play must resolve to the name as
    // it is on disk.
    WriteWav(tree.sound + "/PressBotton.WAV", SineTone(10));
    PlaySoundOnChannel(sound, Sound("pressbotton.wav"), 0);
    ASSERT_NE(Channel(0), nullptr);
    EXPECT_EQ(Channel(0)->path, tree.sound + "/PressBotton.WAV");
}

// StartSound builds the music paths from the program folder plus ../common/music, leaving slots 1
// and 12 empty. It then starts slot 8 playing on a loop.
TEST(SoundStartUp, StartUpMusicLoopsAndSoundStaysOn) {
    SoundState sound;
    sound.programFolder.path = "/p/game";
    RecordingAudioDevice* device = nullptr;
    StartSound(sound, [&] {
        auto d = std::make_unique<RecordingAudioDevice>();
        device = d.get();
        return d;
    });
    EXPECT_EQ(sound.musicOn, -1);
    EXPECT_EQ(sound.soundEffectsOn, -1);
    EXPECT_EQ(sound.gameMusicOn, -1);
    EXPECT_EQ(sound.soundSystemOn, -1); // the volume call on the empty channel 4 is no failure
    EXPECT_EQ(sound.musicPaths[1], "");
    EXPECT_EQ(sound.musicPaths[2], "/p/game/../common/music/select.wav");
    EXPECT_EQ(sound.musicPaths[8], "/p/game/../common/music/红楼箫曲.wav");
    EXPECT_EQ(sound.musicPaths[11], "/p/game/../common/music/沧海一声笑 .wav");
    EXPECT_EQ(sound.musicPaths[12], "");
    ASSERT_NE(device, nullptr);
    const auto* music = device->Find(sound.musicBuffer);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->path, sound.musicPaths[8]);
    EXPECT_TRUE(music->playing && music->looping);

    // Shutting down stops the music, but the buffer can still be found afterwards.
    ShutDownSound(sound);
    EXPECT_FALSE(device->Find(sound.musicBuffer)->playing);
}

// Without a device, sound is switched off and every call does nothing.
TEST(SoundStartUp, WithoutADeviceEverythingIsSilent) {
    SoundState sound;
    StartSound(sound, [] { return std::unique_ptr<AudioDevice>(); });
    EXPECT_EQ(sound.soundSystemOn, 0);
    EXPECT_EQ(sound.musicBuffer, 0);
    PlaySoundOnChannel(sound, "sound/x.wav", 0);
    PlayOnMusicBuffer(sound, "sound/x.wav", 0);
    StopSoundChannel(sound, 1);
    ApplyGameMusicVolume(sound);
    ShutDownSound(sound);
    EXPECT_EQ(sound.effectChannels[0], 0);
}

// Without StartSound, the port reports effects as on from the flag alone and game music as off.
// Nothing plays because there is no device.
TEST(SoundStartUp, StandAloneModeIsSilentWhenSwitchedOn) {
    SoundState sound; // no StartSound: switches 0, no device
    sound.soundEffectsOn = -1;
    ModSoundPort port(sound);
    EXPECT_TRUE(port.SoundEffectsOn());
    EXPECT_FALSE(port.GameMusicOn());
    port.PlayOnChannel("\\sound\\move.wav", 0);
    EXPECT_EQ(sound.effectChannels[0], 0);
}

// The port turns a Gbk-converted backslash path into a slash path under the program folder and
// stores it in soundFilePath. After each play it applies the volume to game-music channel 4. A
// path that climbs out through ".." is refused and leaves the music handle at 0.
TEST_F(SoundTest, PortPrefixesTheProgramFolderAndAppliesTheMusicVolume) {
    ModSoundPort port(sound);
    SoundPort& engineSide = port;
    PlaySoundOnChannel(sound, Sound("game.wav"), 4);
    sound.soundVolume = -2000;
    engineSide.PlayOnChannel(Gbk(u8"\\sound\\数字水晶落地后的声音.wav"), 2);
    EXPECT_EQ(sound.soundFilePath, tree.sound + "/数字水晶落地后的声音.wav");
    EXPECT_EQ(Channel(2)->path, sound.soundFilePath);
    EXPECT_EQ(Channel(4)->volume, -2000);

    engineSide.StopSoundChannel(5);
    EXPECT_FALSE(Channel(4)->playing);

    port.PlayOnMusicBuffer(Gbk(u8"\\sound\\时间.wav"), 0);
    EXPECT_EQ(device->Find(sound.musicBuffer)->path, tree.sound + "/时间.wav");
    port.PlayOnMusicBuffer("\\sound\\..\\..\\..\\etc\\passwd", 0);
    EXPECT_EQ(sound.musicBuffer, 0);
}

} // namespace
