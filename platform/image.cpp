/*
 * Decodes PNG, BMP and GIF bytes into Image after checking the size the file's own header
 * declares, and encodes Image back to PNG. DecodeImageChecked picks the format by signature,
 * refuses bad sizes through SizeRefusal, then hands GIF to giflib, fed from memory by
 * ReadGifBytes. PNG and BMP go to SDL_image, whose surface is converted to RGBA32 and copied row
 * by row. EncodePng writes through an SDL_RWops whose callbacks append to a vector.
 */
#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

enum class Format { Png, Gif, Bmp };

struct Header {
    Format format;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
};

// Little-endian read; span indexing is unchecked, so callers check the length before calling.
std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
    // PNG stores sizes big-endian; the first byte is widened to uint32 so the shift by 24 stays
    // unsigned.
    return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// The size of a GIF: its screen, and then that of its first picture, found
// by walking the blocks before its image descriptor.
std::optional<Header> GifHeader(std::span<const std::uint8_t> b, std::string& reason) {
    // 13 bytes: 6 of signature, then width, height, flags, background index and aspect.
    if (b.size() < 13) {
        reason = "the GIF header is cut off";
        return std::nullopt;
    }
    Header screen{Format::Gif, Le16(b, 6), Le16(b, 8)};
    // A screen size that would be refused is returned as it is, so SizeRefusal reports it without
    // a walk through the blocks.
    if (screen.w == 0 || screen.h == 0 || screen.w > kMaxImageSide || screen.h > kMaxImageSide) {
        return screen;
    }
    std::size_t pos = 13;
    if (b[10] & 0x80) {
        // Flag bits 0 to 2 give the table size, 3 bytes times 2^(n+1) colours: n = 7 gives 3 * 256
        // = 768 bytes.
        pos += 3u << ((b[10] & 7) + 1); // the global colour table
    }
    while (pos < b.size()) {
        // 0x2C starts an image descriptor: the separator byte, left and top, then width at +5 and
        // height at +7, 10 bytes in all.
        if (b[pos] == 0x2C) {
            if (pos + 10 > b.size()) {
                break;
            }
            return Header{Format::Gif, Le16(b, pos + 5), Le16(b, pos + 7)};
        }
        // Anything but an extension introducer (0x21), or one cut off, ends the walk, and the GIF
        // is refused as holding no picture.
        if (b[pos] != 0x21 || pos + 2 > b.size()) {
            break;
        }
        pos += 2; // introducer and label, then sub-blocks up to an empty one
        while (pos < b.size() && b[pos] != 0) {
            // Each sub-block is a length byte and that many bytes; the ++pos below steps over the
            // zero terminator. A walk that runs past the end is caught by the loop condition.
            pos += 1 + b[pos];
        }
        ++pos;
    }
    reason = "the GIF holds no picture";
    return std::nullopt;
}

std::optional<Header> ReadHeader(std::span<const std::uint8_t> b, std::string& reason) {
    // After the 8-byte signature and the 4-byte chunk length comes "IHDR" at 12, then width and
    // height at 16 and 20.
    if (StartsWith(b, "\x89PNG\r\n\x1A\n")) {
        if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) {
            reason = "the PNG header is cut off";
            return std::nullopt;
        }
        return Header{Format::Png, Be32(b, 16), Be32(b, 20)};
    }
    if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) {
        return GifHeader(b, reason);
    }
    if (StartsWith(b, "BM")) {
        if (b.size() < 26) {
            reason = "the BMP header is cut off";
            return std::nullopt;
        }
        if (Le32(b, 14) == 12) { // the old header with 16-bit sizes
            return Header{Format::Bmp, Le16(b, 18), Le16(b, 20)};
        }
        // Width and height follow the 14-byte file header and the 4-byte header size, at 18 and
        // 22.
        auto height = static_cast<std::int32_t>(Le32(b, 22)); // negative: rows top down
        // The magnitude is taken in unsigned arithmetic, so INT32_MIN gives 2147483648 without
        // overflow, and SizeRefusal then refuses it.
        std::uint32_t rows = height < 0 ? 0u - static_cast<std::uint32_t>(height)
                                        : static_cast<std::uint32_t>(height);
        return Header{Format::Bmp, Le32(b, 18), rows};
    }
    reason = "not a PNG, GIF or BMP picture";
    return std::nullopt;
}

// Why a picture of w x h is refused, or nothing when its size is allowed.
std::optional<std::string> SizeRefusal(std::uint64_t w, std::uint64_t h) {
    // Sides are checked before the product, and two sides of at most 4096 multiply well within 64
    // bits. The pixel limit is the tighter one: 2000 x 1500 = 3,000,000 passes both side checks
    // but exceeds 2,592,000.
    if (w == 0 || h == 0) {
        return "the picture has no pixels";
    }
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    if (w > kMaxImageSide || h > kMaxImageSide) {
        return "the picture is " + size + ", larger than " + std::to_string(kMaxImageSide) + " x " +
               std::to_string(kMaxImageSide);
    }
    if (w * h > kMaxImagePixels) {
        return "the picture is " + size + ", more than " + std::to_string(kMaxImagePixels) +
               " pixels";
    }
    return std::nullopt;
}

struct GifSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// The read callback giflib uses: it copies at most what remains and clamps a negative n to 0, so a
// truncated file gives a short read, not one past the span.
int ReadGifBytes(GifFileType* gif, GifByteType* out, int n) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t take =
        std::min(static_cast<std::size_t>(std::max(n, 0)), source->bytes.size() - source->at);
    std::memcpy(out, source->bytes.data() + source->at, take);
    source->at += take;
    return static_cast<int>(take);
}

std::string GifFailure(int error) {
    const char* text = GifErrorString(error);
    return std::string("the GIF is damaged: ") + (text != nullptr ? text : "unknown error");
}

// Reads up to the first image descriptor; a graphic control block before it
// gives the transparent colour.
bool ReadToFirstGifImage(GifFileType* gif, int& transparent, std::string& reason) {
    // Records are taken in file order, and a later control block before the image overwrites an
    // earlier transparent index. Sub-blocks are drained with DGifGetExtensionNext until it yields
    // null, so the next record type is read from the record boundary.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            reason = GifFailure(gif->Error);
            return false;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                reason = GifFailure(gif->Error);
                return false;
            }
            return true;
        }
        // A terminator or any other record before an image means there is no picture.
        if (type != EXTENSION_RECORD_TYPE) {
            reason = "the GIF holds no picture";
            return false;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            reason = GifFailure(gif->Error);
            return false;
        }
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparent = control.TransparentColor;
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                reason = GifFailure(gif->Error);
                return false;
            }
        }
    }
}

// The first picture of a GIF, its own size, with the transparent colour clear.
// Repaired: decoded by giflib; SDL_image's GIF loader crashed on crafted files.
ImageDecoding DecodeGif(std::span<const std::uint8_t> bytes) {
    // The descriptor giflib reads is checked again even after the header check, because its size
    // is what sizes the buffer.
    ImageDecoding result;
    GifSource source{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &error);
    if (gif == nullptr) {
        result.refusal = GifFailure(error);
        return result;
    }
    // Closer closes the GIF on every return after this point, including those inside the try block
    // and after bad_alloc.
    struct Closer {
        GifFileType* gif;
        ~Closer() {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    } closer{gif};
    int transparent = NO_TRANSPARENT_COLOR;
    if (!ReadToFirstGifImage(gif, transparent, result.refusal)) {
        return result;
    }
    const GifImageDesc& desc = gif->Image;
    // giflib keeps sizes as int, so negatives are refused before they reach the unsigned size
    // checks.
    if (desc.Width < 0 || desc.Height < 0) {
        result.refusal = "the GIF is damaged: a negative size";
        return result;
    }
    if (std::optional<std::string> refusal = SizeRefusal(desc.Width, desc.Height)) {
        result.refusal = *refusal;
        return result;
    }
    // A local colour table takes precedence over the global one.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) {
        result.refusal = "the GIF has no colour table";
        return result;
    }
    try {
        Image image{desc.Width, desc.Height, {}};
        image.rgba.resize(static_cast<std::size_t>(image.w) * image.h * 4);
        std::vector<GifPixelType> line(static_cast<std::size_t>(image.w));
        // An interlaced picture comes in four passes of rows.
        constexpr int starts[] = {0, 4, 2, 1};
        // Rows are read as 0, 8, 16, ...; 4, 12, ...; 2, 6, 10, ...; 1, 3, 5, ...: a 5-row picture
        // arrives as rows 0, 4, 2, 1, 3.
        constexpr int steps[] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int step = desc.Interlace ? steps[pass] : 1;
            for (int y = desc.Interlace ? starts[pass] : 0; y < image.h; y += step) {
                if (DGifGetLine(gif, line.data(), image.w) == GIF_ERROR) {
                    result.refusal = GifFailure(gif->Error);
                    return result;
                }
                std::uint8_t* out = image.rgba.data() + static_cast<std::size_t>(y) * image.w * 4;
                for (GifPixelType index : line) {
                    // An index past the table leaves the colour bytes at the zero resize filled
                    // in; alpha is still set.
                    if (index < map->ColorCount) {
                        const GifColorType& colour = map->Colors[index];
                        out[0] = colour.Red;
                        out[1] = colour.Green;
                        out[2] = colour.Blue;
                    }
                    out[3] = index == transparent ? 0 : 255;
                    out += 4;
                }
            }
        }
        result.image = std::move(image);
    } catch (const std::bad_alloc&) {
        result.refusal = "not enough memory for the picture";
    }
    return result;
}

} // namespace

ImageDecoding DecodeImageChecked(std::span<const std::uint8_t> bytes) {
    ImageDecoding result;
    // The INT32_MAX bound keeps the length valid for the int size SDL_RWFromConstMem takes.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        result.refusal = bytes.empty() ? "the picture is empty" : "the picture is too long";
        return result;
    }
    // Repaired: only the three formats the system uses, and their size is
    // checked before any decoder allocates for it.
    std::optional<Header> header = ReadHeader(bytes, result.refusal);
    if (!header) {
        return result;
    }
    if (std::optional<std::string> refusal = SizeRefusal(header->w, header->h)) {
        result.refusal = *refusal;
        return result;
    }
    // A GIF never reaches SDL_image; PNG and BMP reach it only after the header check.
    if (header->format == Format::Gif) {
        return DecodeGif(bytes);
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        result.refusal = SDL_GetError();
        return result;
    }
    // Only the loader for the format found by signature is called, never one that guesses the
    // format.
    SDL_Surface* loaded = header->format == Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadBMP_RW(rw);
    SDL_RWclose(rw);
    if (loaded == nullptr) {
        result.refusal = std::string("the picture cannot be decoded: ") + IMG_GetError();
        return result;
    }
    SDL_Surface* rgba = nullptr;
    // The decoded size comes from the decoder, not the header, so it is checked again before a
    // converted copy is allocated; a refused size leaves rgba null and is reported as
    // unconvertible.
    if (loaded->w > 0 && loaded->h > 0 && !SizeRefusal(loaded->w, loaded->h)) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    }
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        result.refusal = "the picture cannot be converted";
        return result;
    }
    try {
        Image image;
        image.w = rgba->w;
        image.h = rgba->h;
        // Rows are copied one at a time because the surface pitch may be wider than w * 4 bytes.
        image.rgba.resize(static_cast<std::size_t>(image.w) * image.h * 4);
        SDL_LockSurface(rgba);
        for (int y = 0; y < image.h; ++y) {
            std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * image.w * 4,
                        static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                        static_cast<std::size_t>(image.w) * 4);
        }
        SDL_UnlockSurface(rgba);
        result.image = std::move(image);
    } catch (const std::bad_alloc&) {
        result.refusal = "not enough memory for the picture";
    }
    SDL_FreeSurface(rgba);
    return result;
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes) {
    return DecodeImageChecked(bytes).image;
}

namespace {

// The RWops callbacks find the output vector in data1: size reports the bytes written so far, seek
// and read fail, and write appends.
Sint64 GrowSize(SDL_RWops* ctx) {
    return static_cast<Sint64>(
        static_cast<std::vector<std::uint8_t>*>(ctx->hidden.unknown.data1)->size());
}

Sint64 GrowSeek(SDL_RWops*, Sint64, int) {
    return -1;
}

size_t GrowRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

// Returns count for a full write and 0 when memory runs out; size * count bytes are inserted as
// one block.
size_t GrowWrite(SDL_RWops* ctx, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(ctx->hidden.unknown.data1);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        out->insert(out->end(), bytes, bytes + size * count);
    } catch (const std::bad_alloc&) {
        return 0; // the encoder sees a failed write; no exception crosses it
    }
    return count;
}

// Frees only the RWops, not the vector, which EncodePng owns; IMG_SavePNG_RW calls it because
// freedst is 1.
int GrowClose(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    std::vector<std::uint8_t> out;
    // An image whose buffer does not hold exactly w * h * 4 bytes is refused, since the surface
    // would read its pixels from that buffer.
    if (image.w <= 0 || image.h <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.w) * image.h * 4) {
        return out;
    }
    // The surface borrows the image's pixels without a copy, hence the const_cast; it is only read
    // while encoding and is freed before return.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.w,
                                           image.h, 32, image.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return out;
    }
    // If the RWops cannot be allocated, out stays empty.
    SDL_RWops* rw = SDL_AllocRW();
    if (rw != nullptr) {
        rw->size = GrowSize;
        rw->seek = GrowSeek;
        rw->read = GrowRead;
        rw->write = GrowWrite;
        rw->close = GrowClose;
        rw->hidden.unknown.data1 = &out;
        // A non-zero result is a failure; bytes already appended are cleared, so callers see only
        // the empty result.
        if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
            out.clear();
        }
    }
    SDL_FreeSurface(surface);
    return out;
}
