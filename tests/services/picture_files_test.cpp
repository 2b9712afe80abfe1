// Numbered picture files: the stored form, both loaders, the name check and
// the download offer.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/image.h"
#include "platform/process.h"
#include "services/picture_files.h"
#include "services/qk_codec.h"

namespace fs = std::filesystem;

namespace {

// Each pixel differs, and alpha alternates between 128 and 255, so a loader that mixes channels up
// or drops alpha fails the pixel comparison.
Image Pattern() {
    Image image;
    image.w = 5;
    image.h = 3;
    for (int i = 0; i < image.w * image.h; ++i) {
        image.rgba.insert(image.rgba.end(),
                          {static_cast<std::uint8_t>(i * 17),
                           static_cast<std::uint8_t>(255 - i * 9), static_cast<std::uint8_t>(i * 3),
                           static_cast<std::uint8_t>(i % 2 ? 255 : 128)});
    }
    return image;
}

std::vector<std::uint8_t> PackedPattern() {
    // The pattern is encoded as PNG and packed with the value 0x5A.
    return *qvrn::PackQk(EncodePng(Pattern()), 0x5A);
}

class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name keep each test's folder apart, and removing it first
        // clears any left over from an earlier run.
        root =
            fs::temp_directory_path() /
            ("qvrn_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "image");
        files.programFolder.path = root.string();
        files.messages = &boxes;
        // This stub records each start and reports success with a made-up pid, so no process runs.
        files.startProcess = [this](const std::string& program,
                                    const std::vector<std::string>& args) {
            started.push_back({program, args});
            return ProcessStart{true, 4242, ""};
        };
        files.reportDamage = [this](const std::string& line) { damage.push_back(line); };
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(root / "image" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::string PathOf(const std::string& name) { return (root / "image" / name).string(); }

    struct Start {
        std::string program;
        std::vector<std::string> args;
    };
    fs::path root;
    RecordingMessageBoxes boxes;
    std::vector<Start> started;
    std::vector<std::string> damage;
    std::vector<int> pids;
    PictureFiles files;
};

TEST(QkCodec, RoundTripAndScramble) {
    // For each size, the packed file is 5 bytes longer. Its first 13 bytes are the same as the
    // picture's, and bytes 14 to 17 hold the length in big-endian order, equal to the file size
    // minus 6. For example a 14-byte picture gives a 19-byte file with the length 13.
    for (std::size_t size : {14u, 15u, 64u, 1000u, 4097u}) {
        std::vector<std::uint8_t> picture(size);
        for (std::size_t i = 0; i < size; ++i)
            picture[i] = static_cast<std::uint8_t>(i * 31 + 7);
        auto file = qvrn::PackQk(picture, static_cast<std::uint8_t>(size));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->size(), size + 5);
        EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 13, file->begin()));
        std::uint32_t length =
            (*file)[14] << 24 | (*file)[15] << 16 | (*file)[16] << 8 | (*file)[17];
        EXPECT_EQ(length, file->size() - 6);
        // Only from 64 bytes on is the stored tail expected to differ from the picture.
        if (size >= 64) {
            EXPECT_FALSE(std::equal(picture.begin() + 13, picture.end(), file->begin() + 18))
                << "the stored bytes are scrambled";
        }
        EXPECT_EQ(qvrn::UnpackQk(*file), picture);
    }
    // Packing refuses 13 bytes, and unpacking refuses an 18-byte file.
    EXPECT_FALSE(qvrn::PackQk(std::vector<std::uint8_t>(13), 1));
    EXPECT_FALSE(qvrn::UnpackQk(std::vector<std::uint8_t>(18)));
}

TEST_F(PictureFilesTest, RoundTripGivesTheSamePixels) {
    Write("5.qk", PackedPattern());
    std::optional<Image> picture = LoadImageFile(files, PathOf("5.qk"), "5.qk");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->w, 5);
    EXPECT_EQ(picture->h, 3);
    EXPECT_EQ(picture->rgba, Pattern().rgba);

    std::optional<Image> texture;
    LoadImageTexture(files, PathOf("5.qk"), texture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->rgba, Pattern().rgba);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PictureFilesTest, LengthFieldOffByOneIsReportedWithoutADialog) {
    for (int delta : {+1, -1}) {
        std::vector<std::uint8_t> file = PackedPattern();
        // Byte 17 is the low byte of the length field, so the length is off by one in either
        // direction.
        file[17] = static_cast<std::uint8_t>(file[17] + delta);
        Write("5.qk", file);
        EXPECT_FALSE(LoadImageFile(files, PathOf("5.qk"), "5.qk")) << delta;
        std::optional<Image> texture = Pattern();
        texture->w = 99;
        // The texture starts out full, with a width of 99 as a marker.
        LoadImageTexture(files, PathOf("5.qk"), texture);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->w, 99) << "the texture keeps what it held";
    }
    EXPECT_TRUE(boxes.shown.empty());
    // Each broken file is reported once by each loader, so two deltas give four lines.
    ASSERT_EQ(damage.size(), 4u);
    EXPECT_EQ(damage[0], "picture file " + PathOf("5.qk") +
                             " is damaged: its length field does not match its length");
}

TEST_F(PictureFilesTest, OtherFormatsAreDamagedPictures) {
    using Bytes = std::vector<std::uint8_t>;
    auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
    Bytes png = EncodePng(Pattern());
    Bytes ico = {0, 0, 1, 0, 1, 0, 5, 3, 0, 0, 1, 0, 32, 0};
    for (std::uint32_t v : {static_cast<std::uint32_t>(png.size()), 22u}) {
        for (int i = 0; i < 4; ++i) {
            ico.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    ico.insert(ico.end(), png.begin(), png.end());
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 10, 20, 30};
    Bytes pcx(128, 0);
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 3, pcx[66] = 2, pcx[68] = 1;
    pcx.insert(pcx.end(), {10, 0, 20, 0, 30, 0});
    Bytes qoi = {'q', 'o', 'i', 'f', 0, 0, 0, 1, 0, 0, 0, 1, 4, 0, 0xFF, 1, 2, 3, 4};
    qoi.insert(qoi.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    Bytes xcf = text(std::string_view("gimp xcf file\0\0\0\0\1\0\0\0\1\0\0\0\0", 26));
    xcf.resize(64);
    struct Case {
        const char* format;
        Bytes bytes;
    } cases[] = {
        {"XPM", text("/* XPM */\nstatic char* x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n")},
        {"XCF", xcf},
        {"SVG", text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">"
                     "<rect width=\"2\" height=\"2\"/></svg>")},
        {"QOI", qoi},
        {"TGA", tga},
        {"PCX", pcx},
        {"ICO", ico},
        {"junk", Bytes(200, 0x33)},
    };
    for (const Case& c : cases) {
        damage.clear();
        // Each case is packed and written as 5.qk, replacing the last one.
        Write("5.qk", *qvrn::PackQk(c.bytes, 9));
        EXPECT_FALSE(LoadImageFile(files, PathOf("5.qk"), "5.qk")) << c.format;
        std::optional<Image> texture = Pattern();
        LoadImageTexture(files, PathOf("5.qk"), texture);
        EXPECT_EQ(texture->rgba, Pattern().rgba) << c.format << ": the texture keeps what it held";
        // Each format is reported once by each loader and shows no dialog.
        ASSERT_EQ(damage.size(), 2u) << c.format;
        EXPECT_EQ(damage[0],
                  "picture file " + PathOf("5.qk") + " is damaged: not a PNG, GIF or BMP picture")
            << c.format;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PictureFilesTest, QkToolRefusesWithOneLineAndAnExitStatus) {
    const char* build = std::getenv("QVRN_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string tool = std::string(build) + "/tools/qk-tool";
    auto run = [&](const std::string& args, std::string& output) {
        // stderr is merged into the output, so the single refusal line is captured.
        std::FILE* pipe = popen((tool + " " + args + " 2>&1").c_str(), "r");
        char buffer[512];
        output.clear();
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        int status = pclose(pipe);
        // The exit status is returned, or -1 when the tool did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string xpm =
        "/* XPM */\nstatic char* x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";
    Write("pic.xpm", std::vector<std::uint8_t>(xpm.begin(), xpm.end()));
    Write("xpm.qk", *qvrn::PackQk(std::vector<std::uint8_t>(xpm.begin(), xpm.end()), 3));
    std::vector<std::uint8_t> wide = EncodePng(Pattern());
    wide[16] = 0x7F; // 2 billion pixels wide
    Write("wide.png", wide);
    Write("5.qk", PackedPattern());

    std::string output;
    // Each refusal exits with 1, prints one line and writes no output file.
    EXPECT_EQ(run("pack " + PathOf("pic.xpm") + " " + PathOf("out.qk"), output), 1);
    EXPECT_EQ(output,
              "qk-tool: " + PathOf("pic.xpm") + " is refused: not a PNG, GIF or BMP picture\n");
    EXPECT_EQ(run("unpack " + PathOf("xpm.qk") + " " + PathOf("out.png"), output), 1);
    EXPECT_EQ(output,
              "qk-tool: " + PathOf("xpm.qk") + " is damaged: not a PNG, GIF or BMP picture\n");
    EXPECT_EQ(run("pack " + PathOf("wide.png") + " " + PathOf("out.qk"), output), 1);
    EXPECT_NE(output.find("larger than 4096 x 4096"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(root / "image" / "out.qk"));
    EXPECT_FALSE(fs::exists(root / "image" / "out.png"));

    // A good file unpacks to PNG and packs again, and the result loads.
    EXPECT_EQ(run("unpack " + PathOf("5.qk") + " " + PathOf("out.png"), output), 0) << output;
    EXPECT_EQ(run("pack " + PathOf("out.png") + " " + PathOf("6.qk"), output), 0) << output;
    EXPECT_TRUE(LoadImageFile(files, PathOf("6.qk"), "6.qk"));
}

TEST_F(PictureFilesTest, MissingFileMessages) {
    EXPECT_FALSE(LoadImageFile(files, PathOf("5.qk"), "5.qk"));
    std::optional<Image> texture;
    LoadImageTexture(files, PathOf("5.qk"), texture);
    EXPECT_FALSE(texture);
    // Each loader shows one OK/Cancel box, and no update is started. The file loader names the
    // file, and the texture loader gives the whole path.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0],
              (RecordingMessageBoxes::Shown{"资源加密器", "5.qk不存在！请到网站下载",
                                            DialogButtons::OkCancel}));
    EXPECT_EQ(boxes.shown[1],
              (RecordingMessageBoxes::Shown{"资源加密器", PathOf("5.qk") + "不存在！请到网站下载",
                                            DialogButtons::OkCancel}));
    EXPECT_TRUE(started.empty());
}

TEST_F(PictureFilesTest, TheLoopReapsTheUpdaterOnceItEnds) {
    {
        // The updater is a shell script that exits at once with status 3.
        std::ofstream script(root / "update.exe");
        script << "#!/bin/sh\nexit 3\n";
    }
    fs::permissions(root / "update.exe", fs::perms::owner_all);
    // Here the process really starts, and its pid is recorded.
    files.startProcess = [this](const std::string& program, const std::vector<std::string>& args) {
        ProcessStart start = StartProcess(program, args);
        started.push_back({program, args});
        pids.push_back(start.pid);
        return start;
    };
    RealClock clock;
    EventLoop loop(clock);
    files.loop = &loop;
    // The file exists only under another letter case, so the check offers a download, and the
    // answer Ok starts the updater.
    Write("5.QK", PackedPattern());
    boxes.answers = {DialogAnswer::Ok};
    EXPECT_FALSE(CheckImageFile(files, PathOf("5.qk"), "5.qk"));
    ASSERT_EQ(pids.size(), 1u);
    ASSERT_GT(pids[0], 0);
    // a zombie keeps its entry in /proc until it is reaped
    fs::path entry = "/proc/" + std::to_string(pids[0]);
    // The loop runs in steps of 100 ms, up to 300 times (30 seconds), until the process entry is
    // gone.
    for (int turn = 0; turn < 300 && fs::exists(entry); ++turn) {
        loop.RunFor(100);
    }
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(loop.PumpEvents()) << "the loop holds nothing more for it";
}

TEST_F(PictureFilesTest, OtherLetterCaseOffersTheDownload) {
    Write("5.QK", PackedPattern());
    // The first answer goes to the file loader's offer and the second to the check below.
    boxes.answers = {DialogAnswer::Ok, DialogAnswer::Cancel};

    EXPECT_FALSE(LoadImageFile(files, PathOf("5.qk"), "5.qk"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              (RecordingMessageBoxes::Shown{"Morvessa提示", " 图片文件丢失，5.qk是否现在下载?",
                                            DialogButtons::OkCancel}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, (root / "update.exe").string());
    // The updater gets one argument: three source addresses, then the target folder and file name,
    // then further fields, all joined by "$".
    EXPECT_EQ(started[0].args,
              std::vector<std::string>{"http://download1.example.com/file/data/5.qk$"
                                       "http://download2.example.com/file/data/5.qk$"
                                       "http://download3.example.com/file/data/5.qk$" +
                                       root.string() + "/data/$5.qk$2$0$update.example.com$808$"});

    // Cancel starts nothing
    EXPECT_FALSE(CheckImageFile(files, PathOf("5.qk"), "5.qk"));
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(started.size(), 1u);

    // the texture loader has no name check
    std::optional<Image> texture;
    LoadImageTexture(files, PathOf("5.qk"), texture);
    EXPECT_TRUE(texture);
}

TEST_F(PictureFilesTest, ExemptAndUnsafeNamesGetNoOffer) {
    for (const char* name : {"qktemp.qk", "QKUser.qk", "user.ini", "5.QK", "5.Qk", "5.bmp", "k",
                             "5$evil$.qk", "../5.qk", "a b.qk"}) {
        // Each of these names returns false with no dialog and no process started.
        EXPECT_FALSE(CheckImageFile(files, PathOf(name), name)) << name;
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(started.empty());
}

TEST_F(PictureFilesTest, ExactNameIsAccepted) {
    Write("229.qk", PackedPattern());
    EXPECT_TRUE(CheckImageFile(files, PathOf("229.qk"), "229.qk"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PictureFilesTest, DownloadSettingsComeFromSetIni) {
    // The [download] section gives the updater, the second source and the host.
    std::ofstream(root / "set.ini")
        << "[download]\r\nupdater=\\tools\\fetch\r\nsource2=http://b/\r\n"
           "host=h.example\r\n";
    DownloadSettings settings = LoadDownloadSettings(files.programFolder);
    EXPECT_EQ(settings.updater, "\\tools\\fetch");
    // A source that is not set keeps its default value.
    EXPECT_EQ(settings.sources[0], DownloadSettings{}.sources[0]);
    EXPECT_EQ(settings.sources[1], "http://b/");
    EXPECT_EQ(settings.host, "h.example");
}

} // namespace
