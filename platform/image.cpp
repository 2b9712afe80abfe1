#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        return std::nullopt;
    }
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (loaded == nullptr) {
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return std::nullopt;
    }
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
    SDL_FreeSurface(rgba);
    return image;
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
    out->insert(out->end(), bytes, bytes + size * count);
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
