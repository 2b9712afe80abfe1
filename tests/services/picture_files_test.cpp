// Numbered picture files: the stored form, both loaders, the name check and
// the download offer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/image.h"
#include "services/picture_files.h"
#include "services/qk_codec.h"

namespace fs = std::filesystem;

namespace {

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
    return *qvrn::PackQk(EncodePng(Pattern()), 0x5A);
}

class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root =
            fs::temp_directory_path() /
            ("qvrn_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "image");
        files.programFolder.path = root.string();
        files.messages = &boxes;
        files.startProcess = [this](const std::string& program,
                                    const std::vector<std::string>& args) {
            started.push_back({program, args});
            return ProcessStart{true, 4242, ""};
        };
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
    PictureFiles files;
};

TEST(QkCodec, RoundTripAndScramble) {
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
        if (size >= 64) {
            EXPECT_FALSE(std::equal(picture.begin() + 13, picture.end(), file->begin() + 18))
                << "the stored bytes are scrambled";
        }
        EXPECT_EQ(qvrn::UnpackQk(*file), picture);
    }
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

TEST_F(PictureFilesTest, LengthFieldOffByOneGivesNothingAndNoMessage) {
    for (int delta : {+1, -1}) {
        std::vector<std::uint8_t> file = PackedPattern();
        file[17] = static_cast<std::uint8_t>(file[17] + delta);
        Write("5.qk", file);
        EXPECT_FALSE(LoadImageFile(files, PathOf("5.qk"), "5.qk")) << delta;
        std::optional<Image> texture = Pattern();
        texture->w = 99;
        LoadImageTexture(files, PathOf("5.qk"), texture);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->w, 99) << "the texture keeps what it held";
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PictureFilesTest, UndecodablePictureGivesNothingAndNoMessage) {
    std::vector<std::uint8_t> junk(200, 0x33);
    Write("5.qk", *qvrn::PackQk(junk, 9));
    EXPECT_FALSE(LoadImageFile(files, PathOf("5.qk"), "5.qk"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PictureFilesTest, MissingFileMessages) {
    EXPECT_FALSE(LoadImageFile(files, PathOf("5.qk"), "5.qk"));
    std::optional<Image> texture;
    LoadImageTexture(files, PathOf("5.qk"), texture);
    EXPECT_FALSE(texture);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0],
              (RecordingMessageBoxes::Shown{"资源加密器", "5.qk不存在！请到网站下载",
                                            DialogButtons::OkCancel}));
    EXPECT_EQ(boxes.shown[1],
              (RecordingMessageBoxes::Shown{"资源加密器", PathOf("5.qk") + "不存在！请到网站下载",
                                            DialogButtons::OkCancel}));
    EXPECT_TRUE(started.empty());
}

TEST_F(PictureFilesTest, OtherLetterCaseOffersTheDownload) {
    Write("5.QK", PackedPattern());
    boxes.answers = {DialogAnswer::Ok, DialogAnswer::Cancel};

    EXPECT_FALSE(LoadImageFile(files, PathOf("5.qk"), "5.qk"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              (RecordingMessageBoxes::Shown{"Morvessa提示", " 图片文件丢失，5.qk是否现在下载?",
                                            DialogButtons::OkCancel}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, (root / "update.exe").string());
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
    std::ofstream(root / "set.ini")
        << "[download]\r\nupdater=\\tools\\fetch\r\nsource2=http://b/\r\n"
           "host=h.example\r\n";
    DownloadSettings settings = LoadDownloadSettings(files.programFolder);
    EXPECT_EQ(settings.updater, "\\tools\\fetch");
    EXPECT_EQ(settings.sources[0], DownloadSettings{}.sources[0]);
    EXPECT_EQ(settings.sources[1], "http://b/");
    EXPECT_EQ(settings.host, "h.example");
}

} // namespace
