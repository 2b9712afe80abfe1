// A numbered picture file from outside: the stored form is read back and
// decoded; bytes that are not in the stored form are decoded as a plain
// picture, as qk-tool does with the picture it packs.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "services/picture_files.h"
#include "services/qk_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    std::optional<std::vector<std::uint8_t>> picture = qvrn::UnpackQk(bytes);
    std::optional<Image> image = picture ? PictureFromBytes(*picture) : PictureFromBytes(bytes);
    if (image && (image->w <= 0 || image->h <= 0 ||
                  image->rgba.size() != static_cast<std::size_t>(image->w) * image->h * 4)) {
        std::abort(); // a picture handed on is never empty or short
    }
    return 0;
}
