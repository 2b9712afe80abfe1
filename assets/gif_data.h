// The built-in GIF pictures, compiled into the client from the source the
// asset generator writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qvrn {

struct GifResource {
    int id;
    const std::uint8_t* bytes;
    std::size_t size;
};

// Sorted by id.
std::span<const GifResource> GifResources();

} // namespace qvrn
