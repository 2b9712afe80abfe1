// Decoding pictures: the three formats, the size check before decoding and
// refused input.
#include "platform/image.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low width bytes of v at offset at, least significant first; the bytes must already
// exist in b.
void PutLe(Bytes& b, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Writes v as four bytes, most significant first, as PNG header fields are stored.
void PutBe(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    }
}

// Pixel i gets red i * 40 in its low 8 bits (pixel 7: 280 becomes 24), green 0x80, blue 255 - i
// and full alpha.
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
    // 54 header bytes (14 file, 40 info) plus two 12-byte rows, since 3 pixels of 3 bytes is 9,
    // padded to a multiple of 4. The pixel area keeps this size whatever w and h say, so large
    // sizes exist only in the header.
    Bytes b(54 + 2 * 12, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe(b, 2, static_cast<std::uint32_t>(b.size()), 4);
    PutLe(b, 10, 54, 4);
    PutLe(b, 14, 40, 4);
    // BMP width and height are signed; a negative height marks rows stored top-down.
    PutLe(b, 18, static_cast<std::uint32_t>(w), 4);
    PutLe(b, 22, static_cast<std::uint32_t>(h), 4);
    // One plane and 24 bits per pixel.
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, 24, 2);
    // Fills the pixel bytes with i * 7 so they are not all zero.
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
    // Only the size fields change; the encoded pixel data stays that of the 4 x 3 picture.
    PutLe(b, 6, screenW, 2);
    PutLe(b, 8, screenH, 2);
    PutLe(b, 38, w, 2);
    PutLe(b, 40, h, 2);
    return b;
}

// giflib's output callback appends each chunk to the vector in UserData and returns n to report
// the whole chunk written.
int AppendGifBytes(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// The colour index of pixel (x, y) in EncodedGif: black, red, green, blue.
int GifIndex(int x, int y) {
    // For example, (3, 1) gives 5 % 4 = 1, red; the colour changes along both axes, so a wrong row
    // order shows.
    return (x + 2 * y) % 4;
}

enum class Colours { Global, Local };

// A w x h GIF written by giflib, its four colours in the global table or in
// the picture's own, its rows in order or interlaced.
Bytes EncodedGif(int w, int h, bool interlace, Colours table = Colours::Global) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // The colour table goes either to the screen or to the picture, never both, so the decoder
    // must handle each place.
    EGifPutScreenDesc(gif, w, h, 2, 0, table == Colours::Global ? map : nullptr);
    EGifPutImageDesc(gif, 0, 0, w, h, interlace, table == Colours::Local ? map : nullptr);
    std::vector<int> rows;
    // Interlaced rows are stored in four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2 and every 2nd from 1. For h = 11 that gives 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9, and
    // EGifPutLine receives rows in that stored order.
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlace ? 4 : 1); ++pass) {
        for (int y = interlace ? starts[pass] : 0; y < h; y += interlace ? steps[pass] : 1) {
            rows.push_back(y);
        }
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (int y : rows) {
        for (int x = 0; x < w; ++x) {
            line[x] = static_cast<GifPixelType>(GifIndex(x, y));
        }
        EGifPutLine(gif, line.data(), w);
    }
    EGifCloseFile(gif, &error);
    // The colour map is freed only after the file is closed.
    GifFreeMapObject(map);
    return out;
}

Bytes Prefix(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}

// Bytes 16 to 23 are the IHDR width and height, after the 8-byte signature and the chunk's length
// and type.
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
    // PNG keeps every RGBA byte of the pattern unchanged.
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

    // A negative BMP height still gives a positive h.
    ImageDecoding topDown = DecodeImageChecked(Bmp(3, -2));
    ASSERT_TRUE(topDown.image) << topDown.refusal;
    EXPECT_EQ(topDown.image->h, 2);
}

TEST(DecodeImage, GifRowsAndColoursComeFromEitherTable) {
    constexpr std::uint8_t colours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // All four mixes of interlace and table place must give the same opaque colours at every
    // pixel.
    for (bool interlace : {false, true}) {
        for (Colours table : {Colours::Global, Colours::Local}) {
            ImageDecoding gif = DecodeImageChecked(EncodedGif(7, 11, interlace, table));
            ASSERT_TRUE(gif.image) << gif.refusal;
            ASSERT_EQ(gif.image->w, 7);
            ASSERT_EQ(gif.image->h, 11);
            for (int y = 0; y < 11; ++y) {
                for (int x = 0; x < 7; ++x) {
                    const std::uint8_t* p = &gif.image->rgba[(y * 7 + x) * 4];
                    const std::uint8_t* want = colours[GifIndex(x, y)];
                    ASSERT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2] &&
                                p[3] == 255)
                        << "interlace " << interlace << " table " << static_cast<int>(table)
                        << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(DecodeImage, DamagedGifDataIsRefused) {
    const Bytes whole = EncodedGif(40, 30, false);
    // Half of a 40 x 30 GIF is refused, with a reason naming the data as damaged.
    ImageDecoding cut = DecodeImageChecked(Prefix(whole, whole.size() / 2));
    EXPECT_FALSE(cut.image);
    EXPECT_NE(cut.refusal.find("damaged"), std::string::npos) << cut.refusal;

    Bytes bare = Gif();
    // Clearing byte 10 and removing the twelve bytes of the four three-byte colour entries leaves
    // a picture with no colours at all.
    bare[10] = 0; // no global colour table, and the picture has none
    bare.erase(bare.begin() + 13, bare.begin() + 25);
    ImageDecoding noColours = DecodeImageChecked(bare);
    EXPECT_FALSE(noColours.image);
    EXPECT_NE(noColours.refusal.find("no colour table"), std::string::npos) << noColours.refusal;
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
        {"PNG 2000 x 1500", PngSized(2000, 1500), "2000 x 1500, more than 2592000 pixels"},
        {"GIF 4096 x 1000", Gif(4096, 1000, 4096, 1000), "more than 2592000 pixels"},
        {"BMP 1700 x -1700", Bmp(1700, -1700), "more than 2592000 pixels"},
    };
    // The limits: a side may be at most 4096 (4097 x 1 is refused), and at most 2592000 pixels
    // (2000 x 1500 = 3000000 is refused). The GIF screen size is checked as well as the picture's,
    // a negative BMP height is reported as its magnitude, and a zero side means no pixels.
    for (const Case& c : cases) {
        ImageDecoding decoded = DecodeImageChecked(c.bytes);
        EXPECT_FALSE(decoded.image) << c.what;
        EXPECT_NE(decoded.refusal.find(c.reason), std::string::npos)
            << c.what << ": " << decoded.refusal;
    }
    // the largest side and the most pixels allowed still decode
    EXPECT_TRUE(DecodeImage(EncodePng(Pattern(4096, 1))));
    // 2400 x 1080 is exactly 2592000 pixels, the most allowed.
    EXPECT_TRUE(DecodeImage(EncodedGif(2400, 1080, true)));
}

TEST(DecodeImage, OtherBytesAreRefusedWithAReason) {
    // XPM text is a picture format the decoder does not take, so it must be refused.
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
    // Each refusal must give a reason on a single line, with no newline.
    for (const Case& c : cases) {
        ImageDecoding decoded = DecodeImageChecked(c.bytes);
        EXPECT_FALSE(decoded.image) << c.what;
        EXPECT_FALSE(decoded.refusal.empty()) << c.what;
        EXPECT_EQ(decoded.refusal.find('\n'), std::string::npos) << c.what;
    }
}

} // namespace
