// Encoders of the asset generator: PNG (libpng), GIF89a (giflib, with its own
// palette reduction) and 16-bit mono PCM WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/canvas.h"

namespace qvrn::assets {

std::vector<std::uint8_t> EncodePng(const Canvas& c);

// Opaque GIF. With keyRed, pixels of exactly (255, 0, 0) keep their own
// palette entry and no other pixel is mapped onto it.
std::vector<std::uint8_t> EncodeGif(const Canvas& c, bool keyRed);

constexpr int kSampleRate = 22050;
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace qvrn::assets
