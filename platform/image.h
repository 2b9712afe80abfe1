// Pictures decoded from memory (PNG, GIF, BMP) into straight RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> rgba; // w * h * 4 bytes, rows top to bottom
};

// Decodes the bytes of a picture file; nothing when they are not a picture
// that can be decoded.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes);

// The picture as a PNG file; an empty result when it cannot be encoded.
std::vector<std::uint8_t> EncodePng(const Image& image);
