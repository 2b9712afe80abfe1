// Decoding pictures: the three formats, the size check before decoding and
// refused input.
#include "platform/image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLe(Bytes& b, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

void PutBe(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    }
}

Image Pattern(int w, int h) {
    Image image{w, h, {}};
    for (int i = 0; i < w * h; ++i) {
        image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(i * 40), 0x80,
                                             static_cast<std::uint8_t>(255 - i), 255});
    }
    return image;
}

// A 3 x 2 bottom-up BMP of 24-bit pixels; width and height as given.
Bytes Bmp(std::int32_t w = 3, std::int32_t h = 2) {
    Bytes b(54 + 2 * 12, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe(b, 2, static_cast<std::uint32_t>(b.size()), 4);
    PutLe(b, 10, 54, 4);
    PutLe(b, 14, 40, 4);
    PutLe(b, 18, static_cast<std::uint32_t>(w), 4);
    PutLe(b, 22, static_cast<std::uint32_t>(h), 4);
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, 24, 2);
    for (std::size_t i = 54; i < b.size(); ++i) {
        b[i] = static_cast<std::uint8_t>(i * 7);
    }
    return b;
}

// A 4 x 3 GIF with four colours, the last one transparent; the screen size
// (bytes 6 to 9) and the picture's size (bytes 27 to 30) as given.
Bytes Gif(std::uint16_t w = 4, std::uint16_t h = 3, std::uint16_t screenW = 4,
          std::uint16_t screenH = 3) {
    Bytes b = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x03, 0x00, 0x81, 0x00, 0x00, 0x00,
               0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04,
               0x01, 0x00, 0x00, 0x03, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x03, 0x00,
               0x00, 0x02, 0x08, 0x44, 0xa8, 0x11, 0xa1, 0x46, 0x84, 0x5a, 0x01, 0x00, 0x3b};
    PutLe(b, 6, screenW, 2);
    PutLe(b, 8, screenH, 2);
    PutLe(b, 38, w, 2);
    PutLe(b, 40, h, 2);
    return b;
}

Bytes Prefix(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}

Bytes PngSized(std::uint32_t w, std::uint32_t h) {
    Bytes b = EncodePng(Pattern(2, 2));
    PutBe(b, 16, w); // the header's CRC no longer matches: never read that far
    PutBe(b, 20, h);
    return b;
}

TEST(DecodeImage, PngGifAndBmpDecode) {
    Image pattern = Pattern(5, 3);
    ImageDecoding png = DecodeImageChecked(EncodePng(pattern));
    ASSERT_TRUE(png.image) << png.refusal;
    EXPECT_EQ(png.image->rgba, pattern.rgba);

    ImageDecoding gif = DecodeImageChecked(Gif());
    ASSERT_TRUE(gif.image) << gif.refusal;
    EXPECT_EQ(gif.image->w, 4);
    EXPECT_EQ(gif.image->h, 3);
    // pixel 1 is red, pixel 3 the transparent colour
    EXPECT_EQ(gif.image->rgba[4], 255);
    EXPECT_EQ(gif.image->rgba[3 * 4 + 3], 0);

    ImageDecoding bmp = DecodeImageChecked(Bmp());
    ASSERT_TRUE(bmp.image) << bmp.refusal;
    EXPECT_EQ(bmp.image->w, 3);
    EXPECT_EQ(bmp.image->h, 2);
    EXPECT_EQ(bmp.image->rgba.size(), 3u * 2 * 4);

    ImageDecoding topDown = DecodeImageChecked(Bmp(3, -2));
    ASSERT_TRUE(topDown.image) << topDown.refusal;
    EXPECT_EQ(topDown.image->h, 2);
}

TEST(DecodeImage, SizeFromTheHeaderIsCheckedBeforeDecoding) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"GIF screen 60000 x 60000", Gif(4, 3, 60000, 60000), "60000 x 60000, larger"},
        {"GIF picture 60000 x 60000", Gif(60000, 60000), "60000 x 60000, larger"},
        {"GIF 0 x 100", Gif(0, 100, 0, 100), "no pixels"},
        {"GIF picture 0 x 3", Gif(0, 3), "no pixels"},
        {"PNG 60000 x 60000", PngSized(60000, 60000), "60000 x 60000, larger"},
        {"PNG 4097 x 1", PngSized(4097, 1), "4097 x 1, larger"},
        {"PNG 0 x 100", PngSized(0, 100), "no pixels"},
        {"BMP 60000 x 60000", Bmp(60000, 60000), "60000 x 60000, larger"},
        {"BMP 3 x -60000", Bmp(3, -60000), "3 x 60000, larger"},
        {"BMP width -3", Bmp(-3, 2), "larger"},
        {"BMP 0 x 100", Bmp(0, 100), "no pixels"},
    };
    for (const Case& c : cases) {
        ImageDecoding decoded = DecodeImageChecked(c.bytes);
        EXPECT_FALSE(decoded.image) << c.what;
        EXPECT_NE(decoded.refusal.find(c.reason), std::string::npos)
            << c.what << ": " << decoded.refusal;
    }
    // the largest side allowed still decodes
    Image wide = Pattern(4096, 1);
    EXPECT_TRUE(DecodeImage(EncodePng(wide)));
}

TEST(DecodeImage, OtherBytesAreRefusedWithAReason) {
    const std::string xpm =
        "/* XPM */\nstatic char* x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"XPM", Bytes(xpm.begin(), xpm.end())},
        {"PNG signature only", Prefix(EncodePng(Pattern(1, 1)), 8)},
        {"GIF without a picture", {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 4, 0, 3, 0, 0, 0, 0, 0x3b}},
        {"GIF cut in its header", {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 4, 0}},
        {"BMP cut in its header", {'B', 'M', 1, 2, 3}},
    };
    for (const Case& c : cases) {
        ImageDecoding decoded = DecodeImageChecked(c.bytes);
        EXPECT_FALSE(decoded.image) << c.what;
        EXPECT_FALSE(decoded.refusal.empty()) << c.what;
        EXPECT_EQ(decoded.refusal.find('\n'), std::string::npos) << c.what;
    }
}

} // namespace
