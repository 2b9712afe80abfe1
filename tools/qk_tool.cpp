// qk-tool pack in.png out.qk | unpack in.qk out.png
// Turns a picture into a numbered picture file and back, so that a picture
// of the default set can be replaced.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "platform/image.h"
#include "services/qk_codec.h"

namespace {

bool ReadAll(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // Reads the whole file as bytes; an empty file gives an empty vector and still succeeds.
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write decides the result, so a path that cannot be opened or a
    // failed write returns false.
    return static_cast<bool>(out);
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "qk-tool: %s\n", text.c_str());
    return 1;
}

int Run(int argc, char** argv) {
    // argv[1] is read only after argc is confirmed to be 4.
    if (argc != 4 || (std::string(argv[1]) != "pack" && std::string(argv[1]) != "unpack")) {
        std::fprintf(stderr, "usage: qk-tool pack in.png out.qk\n"
                             "       qk-tool unpack in.qk out.png\n");
        return 2;
    }
    const std::string mode = argv[1], from = argv[2], to = argv[3];
    std::vector<std::uint8_t> input;
    if (!ReadAll(from, input)) {
        return Fail("cannot read " + from);
    }
    if (mode == "pack") {
        ImageDecoding decoded = DecodeImageChecked(input);
        if (!decoded.image) {
            return Fail(from + " is refused: " + decoded.refusal);
        }
        const Image& image = *decoded.image;
        // stored as PNG whatever the input was, so both loaders decode it
        std::vector<std::uint8_t> png = EncodePng(image);
        // A one-byte key derived from the PNG length and truncated; for example, 100 bytes gives
        // 13117, which modulo 256 is 61.
        auto key = static_cast<std::uint8_t>(png.size() * 131 + 17);
        auto file = qvrn::PackQk(png, key);
        // PackQk runs before the empty check, and either an empty encoding or a refused pack ends
        // in failure.
        if (png.empty() || !file) {
            return Fail("cannot encode " + from);
        }
        if (!WriteAll(to, *file)) {
            return Fail("cannot write " + to);
        }
        return 0;
    }
    auto picture = qvrn::UnpackQk(input);
    if (!picture) {
        return Fail(from + " is not a picture file (its length field does not match)");
    }
    // The unpacked payload is decoded and encoded again, so the output is always PNG whatever
    // format was stored inside.
    ImageDecoding decoded = DecodeImageChecked(*picture);
    if (!decoded.image) {
        return Fail(from + " is damaged: " + decoded.refusal);
    }
    std::vector<std::uint8_t> png = EncodePng(*decoded.image);
    if (png.empty() || !WriteAll(to, png)) {
        return Fail("cannot write " + to);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Running out of memory on a large picture is reported with exit code 1 instead of ending the
    // program with an uncaught exception.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory");
    }
}
