#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <new>

namespace {

enum class Format { Png, Gif, Bmp };

struct Header {
    Format format;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
};

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// The size of a GIF: its screen, and then that of its first picture, found
// by walking the blocks before its image descriptor.
std::optional<Header> GifHeader(std::span<const std::uint8_t> b, std::string& reason) {
    if (b.size() < 13) {
        reason = "the GIF header is cut off";
        return std::nullopt;
    }
    Header screen{Format::Gif, Le16(b, 6), Le16(b, 8)};
    if (screen.w == 0 || screen.h == 0 || screen.w > kMaxImageSide || screen.h > kMaxImageSide) {
        return screen;
    }
    std::size_t pos = 13;
    if (b[10] & 0x80) {
        pos += 3u << ((b[10] & 7) + 1); // the global colour table
    }
    while (pos < b.size()) {
        if (b[pos] == 0x2C) {
            if (pos + 10 > b.size()) {
                break;
            }
            return Header{Format::Gif, Le16(b, pos + 5), Le16(b, pos + 7)};
        }
        if (b[pos] != 0x21 || pos + 2 > b.size()) {
            break;
        }
        pos += 2; // introducer and label, then sub-blocks up to an empty one
        while (pos < b.size() && b[pos] != 0) {
            pos += 1 + b[pos];
        }
        ++pos;
    }
    reason = "the GIF holds no picture";
    return std::nullopt;
}

std::optional<Header> ReadHeader(std::span<const std::uint8_t> b, std::string& reason) {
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
        auto height = static_cast<std::int32_t>(Le32(b, 22)); // negative: rows top down
        std::uint32_t rows = height < 0 ? 0u - static_cast<std::uint32_t>(height)
                                        : static_cast<std::uint32_t>(height);
        return Header{Format::Bmp, Le32(b, 18), rows};
    }
    reason = "not a PNG, GIF or BMP picture";
    return std::nullopt;
}

SDL_Surface* Load(Format format, SDL_RWops* rw) {
    switch (format) {
    case Format::Png:
        return IMG_LoadPNG_RW(rw);
    case Format::Gif:
        return IMG_LoadGIF_RW(rw);
    case Format::Bmp:
        return IMG_LoadBMP_RW(rw);
    }
    return nullptr;
}

} // namespace

ImageDecoding DecodeImageChecked(std::span<const std::uint8_t> bytes) {
    ImageDecoding result;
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
    if (header->w == 0 || header->h == 0) {
        result.refusal = "the picture has no pixels";
        return result;
    }
    if (header->w > kMaxImageSide || header->h > kMaxImageSide) {
        result.refusal = "the picture is " + std::to_string(header->w) + " x " +
                         std::to_string(header->h) + ", larger than " +
                         std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide);
        return result;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        result.refusal = SDL_GetError();
        return result;
    }
    SDL_Surface* loaded = Load(header->format, rw);
    SDL_RWclose(rw);
    if (loaded == nullptr) {
        result.refusal = std::string("the picture cannot be decoded: ") + IMG_GetError();
        return result;
    }
    SDL_Surface* rgba = nullptr;
    if (loaded->w > 0 && loaded->h > 0 && static_cast<std::uint32_t>(loaded->w) <= kMaxImageSide &&
        static_cast<std::uint32_t>(loaded->h) <= kMaxImageSide) {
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

int GrowClose(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    std::vector<std::uint8_t> out;
    if (image.w <= 0 || image.h <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.w) * image.h * 4) {
        return out;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.w,
                                           image.h, 32, image.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return out;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (rw != nullptr) {
        rw->size = GrowSize;
        rw->seek = GrowSeek;
        rw->read = GrowRead;
        rw->write = GrowWrite;
        rw->close = GrowClose;
        rw->hidden.unknown.data1 = &out;
        if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
            out.clear();
        }
    }
    SDL_FreeSurface(surface);
    return out;
}
