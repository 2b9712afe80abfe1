// The window-design pictures (PNG), compiled into the client from the source
// the asset generator writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qvrn {

struct DesignResource {
    const char* name;
    const std::uint8_t* bytes;
    std::size_t size;
};

// In the order of the asset table.
std::span<const DesignResource> DesignResources();

} // namespace qvrn
