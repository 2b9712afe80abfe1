// Built-in GIF pictures: the id tables and the resources in memory.
#include <gtest/gtest.h>

#include <filesystem>

#include "services/gif_pictures.h"

namespace {

// Scale 1.0 gives the large layout, ids 150 to 169 in slots 0 to 19 and then 178 from slot 20 on.
// Scale 0.78125 gives the small layout, which keeps 150 and 151 and then counts from 283 at slot
// 2, so slot 23 is 283 + 21 = 304.
TEST(GifIdTables, LargeAndSmallLayouts) {
    GifIdTables large, small;
    FillGifIdTables(large, 1.0f);
    FillGifIdTables(small, 0.78125f);
    EXPECT_EQ(large.layoutGifIds[0], "150");
    EXPECT_EQ(large.layoutGifIds[19], "169");
    EXPECT_EQ(large.layoutGifIds[20], "178");
    EXPECT_EQ(large.layoutGifIds[23], "181");
    EXPECT_EQ(small.layoutGifIds[0], "150");
    EXPECT_EQ(small.layoutGifIds[1], "151");
    EXPECT_EQ(small.layoutGifIds[2], "283");
    EXPECT_EQ(small.layoutGifIds[23], "304");

    // Each table must hold consecutive ids from its first value, so slot 2 of the face table must
    // read "242".
    const std::pair<std::span<const std::string>, int> runs[] = {
        {large.dialogButtonGifIds, 170}, {large.barButtonGifIds, 178},
        {large.pictureGifIds, 430},      {large.smallButtonGifIds, 470},
        {large.faceGifIds, 240},         {large.spareButtonGifIds, 360},
    };
    for (const auto& [table, first] : runs) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i], std::to_string(first + static_cast<int>(i)));
        }
    }
    EXPECT_EQ(large.smallButtonGifIds.size(), 39u);
    // The wealth table repeats "280" in its last slot rather than going on to "283".
    EXPECT_EQ(large.wealthGifIds, (std::array<std::string, 4>{"280", "281", "282", "280"}));
}

TEST(GifResources, BytesAreGif89aAndDecodeFromMemory) {
    // The type name matches in either letter case. Another type, or an id with no resource such as
    // 520, gives an empty span.
    std::span<const std::uint8_t> ok = ExtractGifResource(170, "GIF");
    ASSERT_GE(ok.size(), 6u);
    EXPECT_EQ(std::string(ok.begin(), ok.begin() + 6), "GIF89a");
    EXPECT_EQ(ExtractGifResource(170, "gif").size(), ok.size());
    EXPECT_TRUE(ExtractGifResource(170, "BMP").empty());
    EXPECT_TRUE(ExtractGifResource(520, "GIF").empty());

    // Decoding works from a decimal id string. An unknown id or text that is not a number gives no
    // image.
    std::optional<Image> face = LoadGifPicture(std::string("240"));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->w, 85);
    EXPECT_EQ(face->h, 90);
    // the corners are the pure red the avatar texture keys out
    EXPECT_EQ(std::vector<std::uint8_t>(face->rgba.begin(), face->rgba.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_FALSE(LoadGifPicture(std::string("521")));
    EXPECT_FALSE(LoadGifPicture(std::string("24x")));
}

TEST(GifResources, NoScratchFileIsWritten) {
    auto before = std::filesystem::current_path();
    // Loading by a numeric id must decode from memory, so neither spelling of a temporary file may
    // appear in the working directory.
    ASSERT_TRUE(LoadGifPicture(static_cast<std::int16_t>(263)));
    EXPECT_FALSE(std::filesystem::exists(before / "tmp.GIF"));
    EXPECT_FALSE(std::filesystem::exists(before / "tmp.gif"));
}

} // namespace
