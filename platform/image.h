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

// The widest and tallest picture decoded; the system's largest is 1200 x 1080.
inline constexpr std::uint32_t kMaxImageSide = 4096;

// A decoded picture, or the reason it was refused (one line, UTF-8).
struct ImageDecoding {
    std::optional<Image> image;
    std::string refusal;
};

// Decodes the bytes of a PNG, GIF or BMP file, told apart by their
// signature; any other format is refused. The size in the header is checked
// before decoding: a picture without pixels or wider or taller than
// kMaxImageSide is refused, as is one that memory cannot hold.
ImageDecoding DecodeImageChecked(std::span<const std::uint8_t> bytes);

// The same, without the reason.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes);

// The picture as a PNG file; an empty result when it cannot be encoded.
std::vector<std::uint8_t> EncodePng(const Image& image);
