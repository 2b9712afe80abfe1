/*
 * Tests InstanceLock, which holds a per-key lock file inside a folder, and UserRuntimeDir, which
 * picks a private folder for such files. A lock reports Held, HeldElsewhere when another holder
 * already has the key, or Failed with an Error message. The lock is released when the object
 * holding it is destroyed, and moving the object keeps the lock held.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct LockFixture : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The folder name joins the run's random seed and the test name, so separate runs and
        // tests never share a folder; leftovers are removed before it is made, and owner-only
        // permissions make it private.
        dir =
            fs::temp_directory_path() /
            ("qvrn-lock-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directory(dir);
        fs::permissions(dir, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(LockFixture, SecondHolderIsToldAndTheLockEndsWithTheFirst) {
    {
        InstanceLock first = InstanceLock::Acquire("/game", dir);
        ASSERT_TRUE(first.Held()) << first.Error();
        InstanceLock second = InstanceLock::Acquire("/game", dir);
        EXPECT_EQ(second.GetState(), InstanceLock::State::HeldElsewhere);
        EXPECT_TRUE(second.Error().empty());
        // A different key is a separate lock, so it can be taken while "/game" is held.
        EXPECT_TRUE(InstanceLock::Acquire("/other game", dir).Held());

        // The moved-to object now holds the lock, so a new attempt still finds it held.
        InstanceLock moved = std::move(first);
        EXPECT_EQ(InstanceLock::Acquire("/game", dir).GetState(),
                  InstanceLock::State::HeldElsewhere);
    }
    // Both holders were destroyed at the end of the block, so the key can be taken again.
    EXPECT_TRUE(InstanceLock::Acquire("/game", dir).Held());
}

TEST_F(LockFixture, AnyKeyMakesAFileInsideTheFolder) {
    // Parent-folder steps, a newline and a star in the key still yield a file placed directly in
    // the folder.
    InstanceLock lock = InstanceLock::Acquire("../../etc/x\n*", dir);
    ASSERT_TRUE(lock.Held()) << lock.Error();
    EXPECT_EQ(fs::path(lock.Path()).parent_path(), dir);
}

TEST_F(LockFixture, MissingFolderFailsWithAReason) {
    InstanceLock lock = InstanceLock::Acquire("/game", (dir / "absent").string());
    EXPECT_EQ(lock.GetState(), InstanceLock::State::Failed);
    EXPECT_NE(lock.Error().find("absent"), std::string::npos) << lock.Error();
}

TEST_F(LockFixture, RuntimeDirIsPrivate) {
    std::string error;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    EXPECT_EQ(UserRuntimeDir(error), dir.string()) << error;

    // A folder others may write into is not used; a private one is made.
    fs::path shared = dir / "shared";
    fs::create_directory(shared);
    // Opening the folder to everyone makes UserRuntimeDir reject it and create an owner-only
    // folder under TMPDIR instead.
    fs::permissions(shared, fs::perms::all);
    setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    std::string made = UserRuntimeDir(error);
    EXPECT_EQ(fs::path(made).parent_path(), dir) << error;
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);

    // The variables are cleared so that later tests see the environment without them.
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
}

} // namespace
