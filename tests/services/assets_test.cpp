// The default asset set in the built program tree: every picture file, GIF
// picture and WAV file the client loads, at the sizes the drawing relies on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/picture_table.h"
#include "platform/image.h"
#include "services/design_pictures.h"
#include "services/gif_pictures.h"
#include "services/qk_codec.h"

namespace fs = std::filesystem;
using qvrn::assets::PictureEntry;

namespace {

fs::path BuildDir() {
    // Takes the tree root from QVRN_BUILD_DIR, or the current directory when the variable is
    // unset.
    const char* dir = std::getenv("QVRN_BUILD_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path(".");
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened gives an empty vector, which the
    // callers check for.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Reads a little-endian 32-bit value at the given offset and needs four bytes there. The top
    // byte is widened to uint32 before its 24-bit shift so the shift stays unsigned. For example,
    // bytes 1, 2, 0, 0 give 0x0201 = 513.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(AssetSet, EveryPictureFileDecodesAtItsSize) {
    for (const PictureEntry& entry : qvrn::assets::kPictureFiles) {
        // Each listed picture file must unpack from .qk, decode, and match the table's width and
        // height. The entry's use is printed when it fails.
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
    // Builds the GIF numbers the client loads: this fixed list plus the face and wealth ids from
    // the tables, parsed with stoi. Every one of them must appear in kGifPictures.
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
    // Then every table entry must load and match its listed size.
    for (const PictureEntry& entry : qvrn::assets::kGifPictures) {
        std::optional<Image> image = LoadGifPicture(static_cast<std::int16_t>(entry.number));
        ASSERT_TRUE(image) << "GIF " << entry.number;
        EXPECT_EQ(image->w, entry.width) << "GIF " << entry.number;
        EXPECT_EQ(image->h, entry.height) << "GIF " << entry.number;
    }
}

TEST(AssetSet, EveryDesignPictureDecodesAtItsSize) {
    for (const qvrn::assets::DesignEntry& entry : qvrn::assets::kDesignPictures) {
        std::optional<Image> image = LoadDesignPicture(entry.name);
        ASSERT_TRUE(image) << entry.name;
        EXPECT_EQ(image->w, entry.width) << entry.name;
        EXPECT_EQ(image->h, entry.height) << entry.name;
    }
    EXPECT_FALSE(LoadDesignPicture("Information")); // never shown, not built
}

// Form backgrounds and the notice buttons cover their forms: no pixel lets
// what lies below show through.
TEST(AssetSet, DesignBackgroundsAreOpaque) {
    for (const char* name : {"Skin", "frmSet", "frmExit", "frmOtherExit", "Score", "Hero", "Talk",
                             "frmweb", "imgOK", "imgCancel"}) {
        std::optional<Image> image = LoadDesignPicture(name);
        ASSERT_TRUE(image) << name;
        // Steps through the alpha byte of each RGBA pixel, starting at index 3, and requires 255.
        for (std::size_t i = 3; i < image->rgba.size(); i += 4)
            ASSERT_EQ(image->rgba[i], 255) << name << " pixel " << i / 4;
    }
}

Image PictureFile(int number) {
    auto picture =
        qvrn::UnpackQk(ReadAll(BuildDir() / "game" / "image" / (std::to_string(number) + ".qk")));
    std::optional<Image> image = picture ? DecodeImage(*picture) : std::nullopt;
    // Any failure to read, unpack or decode gives a default Image, which callers detect by a width
    // of 0.
    return image ? *image : Image{};
}

std::uint8_t Alpha(const Image& image, int x, int y) {
    // RGBA bytes are row-major with four per pixel, so the alpha of (x, y) is at (y * w + x) * 4 +
    // 3. Nothing checks the bounds.
    return image.rgba[(static_cast<std::size_t>(y) * image.w + x) * 4 + 3];
}

// Pixels the scene draws every frame with nothing restored under them must be
// fully opaque or fully clear, or a second drawing would change them.
TEST(AssetSet, PixelsDrawnOverThemselvesAreOpaqueOrClear) {
    struct Region {
        int picture, x, y, w, h;
        const char* what;
    };
    const Region regions[] = {
        {4, 0, 106, 440, 54, "countdown digits"},
        {4, 0, 160, 143, 20, "clock digits and colon"},
        {5, 0, 0, 288, 16, "top rows of the warning frames"},
        {272, 0, 168, 344, 28, "attack-pattern help below row 168"},
    };
    for (const Region& r : regions) {
        Image image = PictureFile(r.picture);
        ASSERT_GT(image.w, 0) << r.picture;
        int opaque = 0, bad = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                std::uint8_t a = Alpha(image, x, y);
                // Counts the opaque pixels and the partly transparent ones. Any partly transparent
                // pixel fails the region, and so does a region with no opaque pixel.
                opaque += a == 255;
                bad += a != 0 && a != 255;
            }
        EXPECT_EQ(bad, 0) << r.what;
        EXPECT_GT(opaque, 0) << r.what << " are empty";
    }
}

TEST(AssetSet, WarningFramesShareTheirTopRows) {
    Image warn = PictureFile(5);
    ASSERT_EQ(warn.w, 288);
    // Picture 5 holds eight frames, each 36 pixels wide (8 x 36 = 288). The top 16 rows of frames
    // 1 to 7 must match frame 0 byte for byte.
    for (int f = 1; f < 8; ++f)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 36; ++x)
                for (int k = 0; k < 4; ++k) {
                    auto at = [&](int frame) {
                        return warn
                            .rgba[(static_cast<std::size_t>(y) * warn.w + 36 * frame + x) * 4 + k];
                    };
                    ASSERT_EQ(at(f), at(0)) << "frame " << f << " at " << x << "," << y;
                }
}

void ExpectPcmWav(const fs::path& path) {
    std::vector<std::uint8_t> b = ReadAll(path);
    // Expects the plain 44-byte header: RIFF and WAVE tags, a fmt chunk with format 1 (PCM), a
    // data chunk at byte 36, and a data size at byte 40 that plus 44 equals the file length. So no
    // other chunk may come between fmt and data or after data.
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
    // Covers the sound effects and voice phrases under game/sound, and the music under
    // common/music.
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
    // The first eight bytes must be the PNG signature, and bytes 12 to 15 must name the first
    // chunk IHDR.
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_FALSE(fs::exists(BuildDir() / "game" / "contact_sheet.png"));
}

} // namespace
