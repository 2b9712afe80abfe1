/*
 * Exercises the file helpers in a fresh temporary folder per test. Backslash system paths map into
 * the program folder, names are found without regard to case, and whole-file reads tell missing
 * from failed. Atomic writes keep the old file on failure, follow symbolic links and fall back to
 * writing in place. Put writes raw bytes with the standard library, Get reads back through
 * ReadWholeFile, and Names lists the folder sorted so a test can prove no temporary was left.
 */
#include "platform/files.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name plus a random number gives each test its own folder.
        dir = fs::temp_directory_path() /
              ("qvrn-files-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        // The code under test treats this temporary folder as the program folder.
        folder.path = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps bytes such as \r\n as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const { return ReadWholeFile(Path(name)).bytes; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        // Sorting makes comparisons independent of directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    ProgramFolder folder;
};

TEST_F(Files, ExecutableFolderHoldsTheRunningProgram) {
    auto found = ExecutableFolder();
    ASSERT_TRUE(found);
    EXPECT_TRUE(IsFolder(found->path));
    // Relies on the test binary being named platform_files_test.
    EXPECT_TRUE(IsRegularFile(found->path + "/platform_files_test"));
}

TEST_F(Files, SystemPathsMapIntoTheProgramFolder) {
    const std::string f = folder.path;
    struct Case {
        std::string system;
        std::string disk;
    } cases[] = {
        {"\\sound\\move.wav", f + "/sound/move.wav"},
        {"\\image\\", f + "/image/"},
        {"\\..\\common\\music\\game.wav", f + "/../common/music/game.wav"},
        {"\\\\image\\\\5.qk", f + "/image/5.qk"},
        {"set.ini", f + "/set.ini"},
        {"/image/5.qk", f + "/image/5.qk"},
        {"", f},
        // 0x955C: a two-byte character whose trail byte is a backslash.
        {"\\\x95\x5C\\a.ini", f + "/" + GbkToUtf8("\x95\x5C") + "/a.ini"},
        {"\\" + Gbk(u8"警告.ini"), f + "/警告.ini"},
    };
    // Backslashes become slashes and doubled separators collapse. A leading separator is optional,
    // while .. and a trailing separator are kept, and an empty path maps to the folder itself.
    // Names convert from GBK to UTF-8, and a trail byte equal to a backslash stays inside its
    // character.
    for (const auto& c : cases) {
        EXPECT_EQ(DiskPath(folder, c.system), c.disk) << c.system;
    }
    // A root folder of / gives /x, not //x.
    EXPECT_EQ(DiskPath(ProgramFolder{"/"}, "\\x"), "/x");
}

TEST_F(Files, StoredNameIsFoundWithoutRegardToCase) {
    // 6.qk is a folder, so it never counts as a stored file name.
    fs::create_directories(dir / "image" / "6.qk");
    Put("image/5.QK", "x");
    EXPECT_EQ(FindStoredName(Path("image/5.qk")), "5.QK");
    EXPECT_EQ(FindStoredName(Path("image/5.QK")), "5.QK");
    // With 5.QK and 5.qk both present, 5.Qk matches neither exactly, and 5.QK wins because 'Q'
    // (0x51) sorts before 'q' (0x71).
    Put("image/5.qk", "y");
    EXPECT_EQ(FindStoredName(Path("image/5.QK")), "5.QK");       // exact match wins
    EXPECT_EQ(FindStoredName(Path("image/5.Qk")), "5.QK");       // then byte order
    EXPECT_EQ(FindStoredName(Path("image/6.qk")), std::nullopt); // a folder
    EXPECT_EQ(FindStoredName(Path("image/7.qk")), std::nullopt);
    EXPECT_EQ(FindStoredName(Path("none/5.qk")), std::nullopt);
    EXPECT_TRUE(IsRegularFile(Path("image/5.qk")));
    EXPECT_FALSE(IsRegularFile(Path("image/6.qk")));
    EXPECT_TRUE(IsFolder(Path("image/6.qk")));
    EXPECT_FALSE(IsFolder(Path("image/5.qk")));
}

TEST_F(Files, ReadTellsMissingFromFailed) {
    // A NUL, a 0xFF byte and \r\n show the read keeps every byte untranslated.
    Put("a.bin", std::string("a\0\xFF\r\nb", 6));
    FileContents read = ReadWholeFile(Path("a.bin"));
    EXPECT_EQ(read.status, ReadStatus::Ok);
    EXPECT_EQ(read.bytes, std::string("a\0\xFF\r\nb", 6));
    EXPECT_EQ(ReadWholeFile(Path("none")).status, ReadStatus::Missing);
    // Reading a folder is Failed, not Missing, and the error names the path.
    FileContents folderRead = ReadWholeFile(dir.string());
    EXPECT_EQ(folderRead.status, ReadStatus::Failed);
    EXPECT_NE(folderRead.error.find(dir.string()), std::string::npos);
}

TEST_F(Files, AtomicWriteCreatesAndReplacesLeavingNoTemporary) {
    ASSERT_TRUE(WriteFileAtomic(Path("set.ini"), "one").ok);
    EXPECT_EQ(Get("set.ini"), "one");
    // These 0640 permissions must survive the replacement.
    fs::permissions(Path("set.ini"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomic(Path("set.ini"), "two").ok);
    EXPECT_EQ(Get("set.ini"), "two");
    EXPECT_EQ(fs::status(Path("set.ini")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomic(Path("set.ini"), "").ok);
    EXPECT_EQ(Get("set.ini"), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"set.ini"});
}

TEST_F(Files, AtomicWriteThatCannotStartReportsIt) {
    // A missing parent folder fails at once, and the error names it.
    FileStatus missingFolder = WriteFileAtomic(Path("none/set.ini"), "x");
    EXPECT_FALSE(missingFolder.ok);
    EXPECT_NE(missingFolder.error.find("none"), std::string::npos);
    fs::create_directories(dir / "sub");
    Put("sub/keep", "k");
    EXPECT_FALSE(WriteFileAtomic(Path("sub"), "x").ok); // a folder is never replaced
    EXPECT_EQ(Get("sub/keep"), "k");
}

TEST_F(Files, InterruptedAtomicWriteLeavesTheOldFile) {
    Put("name.ini", "old contents");
    // A write that fails half-way: the file size limit stops it after 4 KiB.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would kill the process at the limit; ignored, it makes the write call fail with an
    // error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    FileStatus status = WriteFileAtomic(Path("name.ini"), std::string(100000, 'n'));
    // Both are restored right after the write, so nothing else runs under the 4 KiB limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.error.empty());
    EXPECT_EQ(Get("name.ini"), "old contents");
    EXPECT_EQ(Names(), std::vector<std::string>{"name.ini"});

    // A temporary left by a write that died before its rename changes nothing.
    Put(".name.ini.tmp-1-0", "half");
    EXPECT_EQ(Get("name.ini"), "old contents");
    ASSERT_TRUE(WriteFileAtomic(Path("name.ini"), "new").ok);
    EXPECT_EQ(Get("name.ini"), "new");
}

TEST_F(Files, AtomicWriteReplacesTheTargetOfASymbolicLink) {
    fs::create_directories(dir / "real");
    Put("real/set.ini", "old");
    fs::permissions(Path("real/set.ini"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // set.ini links relatively into real/, chain.ini links to that link, new.ini points at a file
    // not there yet, and loop-a and loop-b point at each other.
    fs::create_symlink("real/set.ini", dir / "set.ini");
    fs::create_symlink(dir / "set.ini", dir / "chain.ini"); // a link to the link
    fs::create_symlink("real/new.ini", dir / "new.ini");    // to a file not there yet
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");

    ASSERT_TRUE(WriteFileAtomic(Path("set.ini"), "one").ok);
    // Writing through chain.ini follows two links, so real/set.ini ends with two; each link stays
    // a link.
    ASSERT_TRUE(WriteFileAtomic(Path("chain.ini"), "two").ok);
    ASSERT_TRUE(WriteFileAtomic(Path("new.ini"), "three").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "set.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "chain.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "new.ini"));
    EXPECT_EQ(Get("real/set.ini"), "two");
    EXPECT_EQ(Get("real/new.ini"), "three");
    EXPECT_EQ(fs::status(Path("real/set.ini")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A link cycle cannot be resolved, so the write fails with an error naming symbolic links.
    FileStatus loop = WriteFileAtomic(Path("loop-a"), "x");
    EXPECT_FALSE(loop.ok);
    EXPECT_NE(loop.error.find("symbolic links"), std::string::npos) << loop.error;
}

TEST_F(Files, FolderWithoutRoomForATemporaryIsWrittenInPlace) {
    // a name so long that no temporary name fits beside it
    const std::string longName(250, 'n');
    Put(longName, "old contents");
    // The write still succeeds, and no second name appears beside the file.
    ASSERT_TRUE(WriteFileAtomic(Path(longName), "new").ok);
    EXPECT_EQ(Get(longName), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{longName});

    // a read-only folder; the owner of every file (root) needs it immutable too
    fs::create_directories(dir / "ro");
    Put("ro/set.ini", "old contents");
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    int folder = open((dir / "ro").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    int flags = 0;
    // Root ignores permission bits, so for root the folder is also made immutable. The comma
    // expression sets the bit, then applies it, and immutable records success so it can be undone.
    bool immutable = geteuid() == 0 && ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0);
    // Creating a new file must fail for the folder to count as read-only.
    bool readOnly = !WriteFileAtomic(Path("ro/probe"), "x").ok;
    FileStatus inPlace = WriteFileAtomic(Path("ro/set.ini"), "new");
    std::string after = Get("ro/set.ini");
    // Flags and permissions are restored before any check or skip so TearDown can remove the
    // folder.
    if (immutable) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(folder, FS_IOC_SETFLAGS, &flags);
    }
    close(folder);
    fs::permissions(dir / "ro", fs::perms::owner_all);
    if (!readOnly) {
        GTEST_SKIP() << "this file system lets the test write into a read-only folder";
    }
    EXPECT_TRUE(inPlace.ok) << inPlace.error;
    EXPECT_EQ(after, "new");
}

TEST_F(Files, DeleteRemovesFilesOnly) {
    Put("info.qk", "x");
    EXPECT_TRUE(DeleteFile(Path("info.qk")).ok);
    EXPECT_FALSE(IsRegularFile(Path("info.qk")));
    // Deleting a file that is already gone counts as success.
    EXPECT_TRUE(DeleteFile(Path("info.qk")).ok); // already gone
    fs::create_directories(dir / "image");
    // A folder is refused with an error and left in place.
    FileStatus folderDelete = DeleteFile(Path("image"));
    EXPECT_FALSE(folderDelete.ok);
    EXPECT_FALSE(folderDelete.error.empty());
    EXPECT_TRUE(IsFolder(Path("image")));
}

} // namespace
