// Replays a fuzz target without libFuzzer: every corpus file, then a fixed
// list of mutations of them drawn from a fixed seed.
//   fuzz_<name> [--name N] [--mutations M] [--seed S] <folder or file>...
// A crash under the sanitizers names the input and saves it as
// fuzz-<name>-crash in the working folder.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set when clang reports AddressSanitizer; the GCC check below sets the same macro. Either one
// switches main over to the sanitizer's death callback for crash reporting.
#define QVRN_REPLAY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QVRN_REPLAY_ASAN 1
#endif
#ifdef QVRN_REPLAY_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

// Provided by the fuzz target linked with this file. main calls it once for each corpus file and
// once for each mutation.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Declared weak, so its address is null when the target defines no initializer, and main checks
// for that before calling it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<std::uint8_t>;

// Upper bound on a mutated input, 65536 bytes. MutateOnce cuts anything longer after every edit,
// so repeated inserts and splices cannot grow an input without limit.
constexpr std::size_t kMaxLength = 1 << 16;

// The input being run, for the crash report.
std::string g_name = "target";
// Either a corpus file's name or "mutation N"; ReportCrash prints it.
std::string g_current;
// Read by ReportCrash to save the failing bytes. Once it is null, a report prints the name but
// writes no file.
const Bytes* g_input = nullptr;

// Reached from the signal handler or the sanitizer's death callback. The static flag makes only
// the first call print and write, so two routes into it during one crash give one report. fopen
// with "wb" replaces any crash file left by an earlier run.
void ReportCrash() {
    static bool reported = false;
    if (reported) {
        return;
    }
    reported = true;
    std::fprintf(stderr, "fuzz replay: crashed on %s\n", g_current.c_str());
    if (g_input == nullptr) {
        return;
    }
    std::string path = "fuzz-" + g_name + "-crash";
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(g_input->data(), 1, g_input->size(), out);
        std::fclose(out);
        std::fprintf(stderr, "fuzz replay: input saved as %s\n", path.c_str());
    }
}

// Traps and aborts of the target itself; the sanitizers report their own.
void OnSignal(int signal) {
    ReportCrash();
    // Restoring the default action before raising again ends the process with the signal's usual
    // status, instead of looping back into this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// splitmix64: the same sequence on every machine.
struct Random {
    std::uint64_t state;
    // Each call advances the state by a fixed step and mixes it, so a given seed always yields the
    // same sequence of values.
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns a value from 0 to n - 1; for n = 0 it returns 0 instead of taking a remainder by
    // zero.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
};

// Bytes that parsers treat specially: ends of lines and strings, the edges
// of signed and two-byte ranges, brackets and separators of text formats.
constexpr std::uint8_t kSpecialBytes[] = {0x00, 0x01, 0x0A, 0x0D, 0x20, 0x22, 0x24, 0x2C,
                                          0x3B, 0x3D, 0x40, 0x5B, 0x5D, 0x7E, 0x7F, 0x80,
                                          0x81, 0xA1, 0xEF, 0xBB, 0xBF, 0xFE, 0xFF};
// Written by the word edit in MutateOnce. At width 2 only the low two bytes land, so 0x10000 is
// written as two zero bytes.
constexpr std::uint32_t kSpecialWords[] = {
    0,     1,          0x7F,       0x80,       0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
    60000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 4096, 4097,  1080,   1200,   272,    65535};

// Applies one of nine edits drawn at random. Edits that change existing bytes do nothing on empty
// data, while insert and splice can still grow it. How many values an edit draws depends on the
// data, yet a fixed seed and corpus still reproduce the same mutations.
void MutateOnce(Bytes& data, const std::vector<Bytes>& corpus, Random& rng) {
    const std::size_t n = data.size();
    switch (rng.Below(9)) {
    case 0: // flip a bit
        if (n > 0) {
            data[rng.Below(n)] ^= static_cast<std::uint8_t>(1u << rng.Below(8));
        }
        break;
    case 1: // any byte
        if (n > 0) {
            data[rng.Below(n)] = static_cast<std::uint8_t>(rng.Next());
        }
        break;
    case 2: // a special byte
        if (n > 0) {
            data[rng.Below(n)] = kSpecialBytes[rng.Below(std::size(kSpecialBytes))];
        }
        break;
    case 3: { // a special 16- or 32-bit word, either byte order
        std::uint32_t word = kSpecialWords[rng.Below(std::size(kSpecialWords))];
        std::size_t width = rng.Below(2) == 0 ? 2 : 4;
        bool big = rng.Below(2) == 0;
        if (n >= width) {
            std::size_t at = rng.Below(n - width + 1);
            for (std::size_t i = 0; i < width; ++i) {
                // In big-endian order the first byte written is the highest one. For example,
                // 0x8000 at width 2 writes 80 00 big-endian and 00 80 little-endian.
                std::size_t shift = 8 * (big ? width - 1 - i : i);
                data[at + i] = static_cast<std::uint8_t>(word >> shift);
            }
        }
        break;
    }
    case 4: { // insert a few bytes
        std::size_t count = 1 + rng.Below(8);
        // Ranges over 0 to n, so the new bytes can also go after the last byte.
        std::size_t at = rng.Below(n + 1);
        Bytes fresh(count);
        for (auto& b : fresh) {
            b = rng.Below(2) == 0 ? kSpecialBytes[rng.Below(std::size(kSpecialBytes))]
                                  : static_cast<std::uint8_t>(rng.Next());
        }
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), fresh.begin(), fresh.end());
        break;
    }
    case 5: // erase a range
        if (n > 0) {
            std::size_t at = rng.Below(n);
            // count is between 1 and min(n - at, 64), so the erase never runs past the end. For
            // example, n = 10 and at = 7 allow 1 to 3 bytes.
            std::size_t count = 1 + rng.Below(std::min<std::size_t>(n - at, 64));
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + count));
        }
        break;
    case 6: // repeat a range
        if (n > 0) {
            std::size_t at = rng.Below(n);
            std::size_t count = 1 + rng.Below(std::min<std::size_t>(n - at, 64));
            // The piece is copied out first, because inserting into data can reallocate it and
            // invalidate iterators into it.
            Bytes piece(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + count));
            std::size_t to = rng.Below(n + 1);
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(to), piece.begin(), piece.end());
        }
        break;
    case 7: // cut the end
        if (n > 0) {
            // The new length is 0 to n - 1, so this edit always drops at least one byte.
            data.resize(rng.Below(n));
        }
        break;
    // Keeps the first keep bytes and appends the chosen entry from from onward. Both cuts stay in
    // range, and from equal to the entry's size appends nothing. data is a copy taken in main, so
    // splicing with its own source entry is fine.
    default: // splice with another corpus entry
        if (!corpus.empty()) {
            const Bytes& other = corpus[rng.Below(corpus.size())];
            std::size_t keep = rng.Below(n + 1);
            std::size_t from = rng.Below(other.size() + 1);
            data.resize(keep);
            data.insert(data.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        }
        break;
    }
    if (data.size() > kMaxLength) {
        data.resize(kMaxLength);
    }
}

// Returns false only when the file cannot be opened. Binary mode keeps every byte as stored, CR
// included.
bool ReadFile(const std::filesystem::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    long mutations = 0;
    std::uint64_t seed = 0x71F5C0DEull;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option takes the next argument as its value; anything else, including an option given
        // last with no value, is taken as an input path.
        if ((arg == "--mutations" || arg == "--name" || arg == "--seed") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--mutations") {
                // Parsed in base 10. The seed is parsed with base 0, so it also accepts hex with
                // 0x or octal with a leading 0.
                mutations = std::strtol(value.c_str(), nullptr, 10);
            } else if (arg == "--seed") {
                seed = std::strtoull(value.c_str(), nullptr, 0);
            } else {
                g_name = value;
            }
        } else {
            inputs.emplace_back(arg);
        }
    }
    std::vector<std::filesystem::path> files;
    for (const auto& input : inputs) {
        // Only regular files directly inside a folder are taken; subfolders are not walked.
        if (std::filesystem::is_directory(input)) {
            for (const auto& entry : std::filesystem::directory_iterator(input)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else if (std::filesystem::exists(input)) {
            files.push_back(input);
        } else {
            std::fprintf(stderr, "fuzz replay: no such file or folder: %s\n",
                         input.string().c_str());
            // A missing path stops the run with status 2 before any input is run.
            return 2;
        }
    }
    std::sort(files.begin(), files.end()); // the same order on every machine

#ifdef QVRN_REPLAY_ASAN
    // Under ASan the sanitizer handles segmentation and bus faults itself and calls ReportCrash
    // before dying; otherwise those signals also go to OnSignal.
    __sanitizer_set_death_callback(ReportCrash);
#else
    std::signal(SIGSEGV, OnSignal);
    std::signal(SIGBUS, OnSignal);
#endif
    // These go to OnSignal in both builds, which covers the std::abort calls the targets make when
    // a check fails.
    std::signal(SIGILL, OnSignal);
    std::signal(SIGABRT, OnSignal);
    std::signal(SIGFPE, OnSignal);
    std::vector<Bytes> corpus;
    for (const auto& file : files) {
        Bytes bytes;
        if (!ReadFile(file, bytes)) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", file.string().c_str());
            return 2;
        }
        g_current = file.filename().string();
        g_input = &bytes;
        // Each file runs once as it is, in sorted order, before joining the corpus used as
        // mutation starts and splice sources.
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        corpus.push_back(std::move(bytes));
    }

    Random rng{seed};
    double slowest = 0;
    long slowestIndex = -1;
    for (long m = 0; m < mutations; ++m) {
        // Mutation m starts from entry m mod the corpus size; with 3 files, mutation 4 starts from
        // entry 1. An empty corpus starts from empty bytes.
        Bytes data = corpus.empty() ? Bytes{} : corpus[static_cast<std::size_t>(m) % corpus.size()];
        // One to four edits are stacked on each start.
        std::size_t rounds = 1 + rng.Below(4);
        for (std::size_t r = 0; r < rounds; ++r) {
            MutateOnce(data, corpus, rng);
        }
        g_current = "mutation " + std::to_string(m);
        g_input = &data;
        // Only the target call is timed. The index stays -1 when no mutation runs.
        auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(data.data(), data.size());
        double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took > slowest) {
            slowest = took;
            slowestIndex = m;
        }
    }
    g_input = nullptr;
    std::printf("fuzz replay %s: %zu corpus files, %ld mutations, slowest mutation %ld (%.3f s)\n",
                g_name.c_str(), corpus.size(), mutations, slowestIndex, slowest);
    return 0;
}
