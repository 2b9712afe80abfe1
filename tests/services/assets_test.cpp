// The default asset set in the built program tree: every picture file, GIF
// picture and WAV file the client loads, at the sizes the drawing relies on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/picture_table.h"
#include "platform/image.h"
#include "services/gif_pictures.h"
#include "services/qk_codec.h"

namespace fs = std::filesystem;
using qvrn::assets::PictureEntry;

namespace {

fs::path BuildDir() {
    const char* dir = std::getenv("QVRN_BUILD_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path(".");
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(AssetSet, EveryPictureFileDecodesAtItsSize) {
    for (const PictureEntry& entry : qvrn::assets::kPictureFiles) {
        fs::path path = BuildDir() / "game" / "image" / (std::to_string(entry.number) + ".qk");
        std::vector<std::uint8_t> file = ReadAll(path);
        ASSERT_FALSE(file.empty()) << path << " (" << entry.use << ")";
        auto picture = qvrn::UnpackQk(file);
        ASSERT_TRUE(picture) << path;
        std::optional<Image> image = DecodeImage(*picture);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->w, entry.width) << entry.number << " " << entry.use;
        EXPECT_EQ(image->h, entry.height) << entry.number << " " << entry.use;
    }
}

TEST(AssetSet, EveryLoadedGifIdDecodesAtItsSize) {
    GifIdTables tables;
    FillGifIdTables(tables, 1.0f);
    std::vector<int> loaded = {170, 172, 174, 175, 176, 177, 263, 516, 517, 518, 519};
    for (const std::string& id : tables.faceGifIds)
        loaded.push_back(std::stoi(id));
    for (const std::string& id : tables.wealthGifIds)
        loaded.push_back(std::stoi(id));
    for (int id : loaded) {
        bool listed = false;
        for (const PictureEntry& entry : qvrn::assets::kGifPictures)
            listed |= entry.number == id;
        EXPECT_TRUE(listed) << "GIF " << id << " is loaded but not in the asset table";
    }
    for (const PictureEntry& entry : qvrn::assets::kGifPictures) {
        std::optional<Image> image = LoadGifPicture(static_cast<std::int16_t>(entry.number));
        ASSERT_TRUE(image) << "GIF " << entry.number;
        EXPECT_EQ(image->w, entry.width) << "GIF " << entry.number;
        EXPECT_EQ(image->h, entry.height) << "GIF " << entry.number;
    }
}

void ExpectPcmWav(const fs::path& path) {
    std::vector<std::uint8_t> b = ReadAll(path);
    ASSERT_GE(b.size(), 44u) << path;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << path;
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE") << path;
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "fmt ") << path;
    EXPECT_EQ(b[20] | b[21] << 8, 1) << path << " is not PCM";
    EXPECT_EQ(b[22] | b[23] << 8, 1) << path << " is not mono"; // the music buffer refuses stereo
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data") << path;
    EXPECT_EQ(U32(b, 40) + 44, b.size()) << path;
}

TEST(AssetSet, EveryWavFileIsPcm) {
    for (const char* name : qvrn::assets::kSoundFiles)
        ExpectPcmWav(BuildDir() / "game" / "sound" / name);
    for (const std::string& name : qvrn::assets::VoicePhraseFiles())
        ExpectPcmWav(BuildDir() / "game" / "sound" / name);
    for (const char* name : qvrn::assets::kMusicFiles)
        ExpectPcmWav(BuildDir() / "common" / "music" / name);
}

TEST(AssetSet, ContactSheetIsWrittenOutsideTheProgramFolder) {
    std::vector<std::uint8_t> png = ReadAll(BuildDir() / "assets" / "contact_sheet.png");
    // more pixels than the client decodes: only the PNG header is checked
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_FALSE(fs::exists(BuildDir() / "game" / "contact_sheet.png"));
}

} // namespace
