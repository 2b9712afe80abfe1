// Storing a full result sheet: SaveResultSheet (one replacement of the file)
// against one WriteIniKey per line, each replacing and syncing the file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "link/result_sheet.h"
#include "tests/link/link_fixture.h"

namespace {

namespace fs = std::filesystem;

// The sheets of a win against a loss with a chain line of every length.
WireFrame FullResult() {
    WireFrame f;
    f[FrameAt::command] = CmdResult;
    f[ResultAt::stake + 3] = 100;
    f[ResultAt::currency] = 1;
    for (std::size_t block = 0; block < 2; ++block) {
        const std::size_t at = ResultAt::firstBlock + ResultAt::blockSize * block;
        f[at + ResultAt::seat] = static_cast<std::uint8_t>(1 + block);
        f[at + ResultAt::delta] = block == 0 ? 97 : 100;
        for (std::size_t i = 0; i < 8; ++i)
            f[at + ResultAt::chainCounts + i] = static_cast<std::uint8_t>(i + 1);
        f[at + ResultAt::outcome] = static_cast<std::uint8_t>(1 + block);
    }
    return f;
}

template <typename Fn> double MedianMs(int runs, Fn fn) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn(i);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("qvrn-sheet-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "info.qk").string();
    LinkFixture table;
    table.Seat(1, 2);
    table.c().programFolder = ProgramFolder{dir.string()};
    ShowGameResult(table.c(), FullResult());
    const std::vector<IniKey> keys = ResultSheetKeys(table.c().screen.score);
    constexpr int Runs = 21;

    // Each run adds the next game's section to a growing file, as a table does.
    const double batch = MedianMs(
        Runs, [&](int i) { SaveResultSheet(table.c(), static_cast<std::uint16_t>(i + 2)); });
    fs::remove(file);
    classIniFile perLine;
    perLine.INIFileName = file;
    const double lines = MedianMs(Runs, [&](int i) {
        for (const IniKey& k : keys)
            perLine.WriteIniKey(ResultSection(static_cast<std::uint16_t>(i + 2)), k.key, k.value);
    });
    fs::remove_all(dir);

    std::printf("full sheet: %zu keys, median of %d saves\n", keys.size(), Runs);
    std::printf("SaveResultSheet (one replacement): %8.3f ms\n", batch);
    std::printf("one WriteIniKey per line:          %8.3f ms\n", lines);
    std::printf("ratio:                             %8.1f x\n", lines / batch);
    return 0;
}
