// Golden screenshots: a picture compared with tests/<folder>/golden/<name>.png
// of the source tree, pixel for pixel.
//
// QVRN_UPDATE_GOLDENS=1 in the environment writes the picture as the new
// golden instead (then review and commit the PNG). A mismatch writes
// <build>/golden/<folder>/<name>.actual.png and <name>.diff.png (differing
// pixels red over a dimmed copy of the golden).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/image.h"

// Pixels may differ by up to `tolerance` in each channel: by default a unit
// or two, as the software scaler and blender round apart on other processors;
// besides, one pixel in 5000 by up to 16 (glyph edges).
::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& folder,
                                         const std::string& name, int tolerance = 2);

// How many pixels of two pictures of one size differ by more than
// `tolerance` in some channel; -1 when their sizes differ.
long DifferingPixels(const Image& a, const Image& b, int tolerance = 0);

// The picture as a screen shows it: every alpha 255. A window has no alpha,
// while the headless canvas keeps the rounding of blended alpha.
Image ScreenPixels(Image image);
