/*
 * Compares a rendered picture with a PNG kept under the source tree, or rewrites that PNG when
 * QVRN_UPDATE_GOLDENS is 1. MatchesGolden decodes the golden and counts differing pixels with
 * DifferingPixels. It accepts a match within tolerance, or a few stray pixels within a wider
 * bound. On a mismatch it writes the actual picture and a diff picture into
 * <build>/golden/<folder> and reports the first differing pixel. Pictures are handled as RGBA
 * bytes, four per pixel.
 */
#include "tests/support/golden.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Folder "ui" and name "menu" give <QVRN_SOURCE_DIR>/tests/ui/golden/menu.png.
fs::path GoldenPath(const std::string& folder, const std::string& name) {
    return fs::path(QVRN_SOURCE_DIR) / "tests" / folder / "golden" / (name + ".png");
}

fs::path OutputDir(const std::string& folder) {
    const char* build = std::getenv("QVRN_BUILD_DIR");
    return fs::path(build != nullptr ? build : ".") / "golden" / folder;
}

// Fails when encoding yields no bytes or the stream is in a failed state after the write.
bool Write(const fs::path& path, const Image& image) {
    std::vector<std::uint8_t> png = EncodePng(image);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return !png.empty() && static_cast<bool>(out);
}

// Each channel is promoted to int before subtracting, so 10 - 250 gives -240 and abs 240, not a
// wrapped unsigned value.
bool Differs(const std::uint8_t* a, const std::uint8_t* b, int tolerance) {
    for (int k = 0; k < 4; ++k)
        if (std::abs(a[k] - b[k]) > tolerance)
            return true;
    return false;
}

// Called only after DifferingPixels found equal sizes. Differing pixels become opaque red, and
// matching ones keep their hue at a quarter brightness, e.g. (200,100,40) becomes (50,25,10).
Image Diff(const Image& golden, const Image& actual, int tolerance) {
    Image out = golden;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        if (Differs(&golden.rgba[i], &actual.rgba[i], tolerance)) {
            out.rgba[i] = 255;
            out.rgba[i + 1] = out.rgba[i + 2] = 0;
        } else {
            for (int k = 0; k < 3; ++k)
                out.rgba[i + k] = static_cast<std::uint8_t>(out.rgba[i + k] / 4);
        }
        // Alpha is forced to 255 so the diff shows whatever the golden's transparency.
        out.rgba[i + 3] = 255;
    }
    return out;
}

} // namespace

// Taken by value, so the caller's picture is untouched; starting at index 3 and stepping by 4
// visits each alpha byte.
Image ScreenPixels(Image image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

// At most one pixel in GoldenStrayShare may differ by up to GoldenStrayTolerance.
constexpr std::size_t GoldenStrayShare = 5000;
constexpr int GoldenStrayTolerance = 16;

// Returns -1 before comparing anything when dimensions or buffer lengths disagree; MatchesGolden
// reports that as a size mismatch.
long DifferingPixels(const Image& a, const Image& b, int tolerance) {
    if (a.w != b.w || a.h != b.h || a.rgba.size() != b.rgba.size())
        return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        n += Differs(&a.rgba[i], &b.rgba[i], tolerance);
    return n;
}

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& folder,
                                         const std::string& name, int tolerance) {
    const fs::path golden = GoldenPath(folder, name);
    const char* update = std::getenv("QVRN_UPDATE_GOLDENS");
    // Only the exact value "1" updates; any other value falls through to comparing.
    if (update != nullptr && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        if (!Write(golden, actual))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "updated " << golden;
    }
    std::ifstream in(golden, std::ios::binary);
    // A golden that could not be opened yields an empty buffer here rather than an exception.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::optional<Image> expected = DecodeImage(bytes);
    const fs::path out = OutputDir(folder);
    fs::create_directories(out);
    const fs::path actualPath = out / (name + ".actual.png");
    if (!expected) {
        Write(actualPath, actual);
        return ::testing::AssertionFailure() << "no golden " << golden << " (actual in "
                                             << actualPath << "; QVRN_UPDATE_GOLDENS=1 makes it)";
    }
    const long differing = DifferingPixels(*expected, actual, tolerance);
    // Anti-aliased glyph edges may round apart by a few units on a few
    // pixels; a real change moves many more, or moves them far.
    const long strays = static_cast<long>(actual.rgba.size() / 4 / GoldenStrayShare);
    if (differing == 0 ||
        (differing > 0 && differing <= strays &&
         DifferingPixels(*expected, actual, GoldenStrayTolerance) == 0))
        return ::testing::AssertionSuccess();
    Write(actualPath, actual);
    if (differing < 0)
        return ::testing::AssertionFailure()
               << name << ": " << actual.w << "x" << actual.h << ", golden " << expected->w << "x"
               << expected->h << " (actual in " << actualPath << ")";
    // differing is positive here, so at least one pixel differs and this scan stops on it.
    std::size_t first = 0;
    while (!Differs(&expected->rgba[first], &actual.rgba[first], tolerance))
        first += 4;
    auto pixel = [first](const Image& im) {
        char text[32];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x", im.rgba[first], im.rgba[first + 1],
                      im.rgba[first + 2], im.rgba[first + 3]);
        return std::string(text);
    };
    const fs::path diffPath = out / (name + ".diff.png");
    Write(diffPath, Diff(*expected, actual, tolerance));
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ, first at (" << first / 4 % actual.w
           << ", " << first / 4 / actual.w << "): RGBA " << pixel(actual) << ", golden "
           << pixel(*expected) << " (see " << actualPath << " and " << diffPath << ")";
}
