/*
 * Turns a Canvas into PNG or GIF bytes, turns float samples into WAV bytes, and writes byte
 * vectors to disk. The PNG and GIF encoders both read 8-bit RGBA from ToRgba8 and give their
 * library a callback that appends each output chunk to a local vector. The GIF path first reduces
 * the colours to at most 256 by median cut, then maps every pixel to its nearest palette entry,
 * and can reserve entry 0 for pure red as a colour key.
 */
#include "assets/encode.h"

#include <gif_lib.h>
#include <png.h>

#include <array>
#include <fstream>
#include <stdexcept>

namespace qvrn::assets {

namespace {

// libpng output callback: the io pointer is the vector handed to png_set_write_fn in EncodePng, so
// every chunk is appended in order.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

using Rgb = std::array<std::uint8_t, 3>;

// Median cut: splits the box with the widest channel range at its median
// until there are `count` boxes; each box gives its mean colour.
std::vector<Rgb> MedianCut(std::vector<Rgb> colours, std::size_t count) {
    struct Span {
        std::size_t begin, end;
    };
    // Boxes are index ranges into colours, which nth_element reorders in place; both halves of a
    // split stay contiguous, so a range names a box.
    std::vector<Span> boxes{{0, colours.size()}};
    // Returns max minus min of the box's widest channel and stores that channel; the strict
    // comparison keeps the earlier channel on a tie, so red wins over green and green over blue.
    auto widest = [&](const Span& s, int& channel) {
        int best = -1;
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 255, hi = 0;
            for (std::size_t i = s.begin; i < s.end; ++i) {
                lo = std::min<int>(lo, colours[i][ch]);
                hi = std::max<int>(hi, colours[i][ch]);
            }
            if (hi - lo > best)
                best = hi - lo, channel = ch;
        }
        return best;
    };
    while (boxes.size() < count) {
        std::size_t pick = boxes.size();
        int pickRange = 0, pickChannel = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            int ch = 0;
            int range = boxes[b].end - boxes[b].begin > 1 ? widest(boxes[b], ch) : 0;
            if (range > pickRange)
                pickRange = range, pick = b, pickChannel = ch;
        }
        // No box has any spread left, so the palette stops short of count; an empty colour list
        // ends here at once and yields an empty palette.
        if (pick == boxes.size())
            break;
        Span s = boxes[pick];
        auto first = colours.begin() + static_cast<std::ptrdiff_t>(s.begin);
        auto last = colours.begin() + static_cast<std::ptrdiff_t>(s.end);
        auto mid = first + (last - first) / 2;
        std::nth_element(first, mid, last, [&](const Rgb& a, const Rgb& b) {
            return a[pickChannel] < b[pickChannel];
        });
        // Splits at the position midpoint, the same mid nth_element used: [0, 5) becomes [0, 2)
        // and [2, 5). A picked box has range above 0, so it holds at least two colours and neither
        // half is empty.
        std::size_t m = s.begin + (s.end - s.begin) / 2;
        boxes[pick] = {s.begin, m};
        boxes.push_back({m, s.end});
    }
    std::vector<Rgb> palette;
    for (const Span& s : boxes) {
        if (s.begin == s.end)
            continue;
        std::array<long, 3> sum{};
        for (std::size_t i = s.begin; i < s.end; ++i)
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += colours[i][ch];
        long n = static_cast<long>(s.end - s.begin);
        // Integer division truncates the mean: red values 255 and 254 give 254.
        palette.push_back({static_cast<std::uint8_t>(sum[0] / n),
                           static_cast<std::uint8_t>(sum[1] / n),
                           static_cast<std::uint8_t>(sum[2] / n)});
    }
    return palette;
}

// giflib output callback; UserData is the vector given to EGifOpen, and returning length reports
// every byte as taken.
int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const Canvas& c) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here with a non-zero setjmp result if a later call fails; the
    // short-circuit arms it only once both structs exist.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, c.w, c.h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are taken w * 4 bytes apart, so this relies on ToRgba8 giving four bytes per pixel in
    // row order, matching the RGBA colour type.
    std::vector<std::uint8_t> rgba = c.ToRgba8();
    for (int y = 0; y < c.h; ++y)
        png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * c.w * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> EncodeGif(const Canvas& c, bool keyRed) {
    std::vector<std::uint8_t> rgba = c.ToRgba8();
    const std::size_t n = static_cast<std::size_t>(c.w) * c.h;
    // Compares the 8-bit values, so only pixels that quantise to exactly 255, 0, 0 are keyed;
    // alpha is never read, which is why the GIF is opaque.
    auto isRed = [&](std::size_t i) {
        return keyRed && rgba[i * 4] == 255 && rgba[i * 4 + 1] == 0 && rgba[i * 4 + 2] == 0;
    };
    std::vector<Rgb> colours;
    colours.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!isRed(i))
            colours.push_back({rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]});
    std::vector<Rgb> palette;
    if (keyRed)
        palette.push_back({255, 0, 0});
    for (const Rgb& p : MedianCut(colours, keyRed ? 255 : 256)) {
        // a box mean of exactly pure red would be keyed out: nudge it
        Rgb q = p;
        if (keyRed && q == Rgb{255, 0, 0})
            q[0] = 254;
        palette.push_back(q);
    }
    // Pads with black so the map always has the 256 entries given to GifMakeMapObject.
    while (palette.size() < 256)
        palette.push_back({0, 0, 0});
    std::vector<GifPixelType> indices(n);
    // With the key, the search starts at index 1, so no other pixel ever lands on the red entry.
    const std::size_t first = keyRed ? 1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (isRed(i)) {
            indices[i] = 0;
            continue;
        }
        int best = 1 << 30;
        std::size_t pick = first;
        for (std::size_t k = first; k < palette.size(); ++k) {
            int dr = rgba[i * 4] - palette[k][0], dg = rgba[i * 4 + 1] - palette[k][1],
                db = rgba[i * 4 + 2] - palette[k][2];
            // Weights 2, 4, 3 for red, green, blue: pixel (10, 20, 30) against black gives 200 +
            // 1600 + 2700 = 4500. The largest value, 585225, stays below the starting best; strict
            // < keeps the lowest index on a tie.
            int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (d < best)
                best = d, pick = k;
        }
        indices[i] = static_cast<GifPixelType>(pick);
    }
    std::vector<GifColorType> map(256);
    for (std::size_t k = 0; k < 256; ++k)
        map[k] = {palette[k][0], palette[k][1], palette[k][2]};
    ColorMapObject* cmap = GifMakeMapObject(256, map.data());
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (gif == nullptr || cmap == nullptr)
        throw std::runtime_error("GIF encoding failed");
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, c.w, c.h, 8, 0, cmap) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, c.w, c.h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < c.h; ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * c.w, c.w) == GIF_OK;
    // The file is closed even after a failed write, and that result is folded into ok.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(cmap);
    if (!ok)
        throw std::runtime_error("GIF encoding failed");
    return out;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples) {
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // RIFF size counts everything after this field: 36 more header bytes plus the data.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kSampleRate);
    // Byte rate, then block align: one channel of two bytes gives 44100 bytes a second and 2 bytes
    // a frame.
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (float s : samples) {
        // Clamped and scaled by 32767, so -1 becomes -32767 and 0.5 rounds to 16384; the int16 to
        // uint16 cast keeps the two's-complement bits that u16 writes little-endian.
        long v = std::lround(std::clamp(s, -1.f, 1.f) * 32767);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so the write does nothing and this check reports it.
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

} // namespace qvrn::assets
