// An INI file from outside (hand-edited, or holding ids from the server): the
// file is read, written and read back. The section, key and value written are
// taken from the start of the input, as outside text would be.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/ini_file.h"
#include "tests/support/scratch_folder.h"

namespace {

const std::filesystem::path& Folder() {
    static const ScratchFolder folder("ini");
    return folder.path;
}

void Put(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Get(const std::string& path) {
    return ReadWholeFile(path).bytes;
}

std::size_t Lines(const std::string& bytes) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "ini_text: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto part = [&](std::size_t from, std::size_t length) {
        return from < input.size() ? input.substr(from, length) : std::string_view();
    };
    std::string_view section = part(0, 8), key = part(8, 8), value = part(16, 24);

    classIniFile ini;
    ini.INIFileName = (Folder() / "file.ini").string();
    Put(ini.INIFileName, input);
    ini.GetIniKey(section, key);
    ini.GetIniKey("sezhi:6", "count( 1 )");

    std::string before = Get(ini.INIFileName);
    if (!ini.WriteIniKey(section, key, value).ok) {
        return 0;
    }
    std::string after = Get(ini.INIFileName);
    // one write adds at most a line end, a section line and a key line
    Check(Lines(after) <= Lines(before) + 3, "a write added lines");
    // writing the same again changes nothing
    Check(ini.WriteIniKey(section, key, value).ok, "the second write failed");
    Check(Get(ini.INIFileName) == after, "the same write changed the file again");

    // what the rest of the file holds does not change what is read back
    classIniFile fresh;
    fresh.INIFileName = (Folder() / "fresh.ini").string();
    std::filesystem::remove(fresh.INIFileName);
    Check(fresh.WriteIniKey(section, key, value).ok, "a write to a new file failed");
    Check(ini.GetIniKey(section, key) == fresh.GetIniKey(section, key),
          "the value read back depends on the rest of the file");

    Check(ini.DelIniKey(section, key).ok, "the delete failed");
    Check(ini.GetIniKey(section, key).empty(), "a deleted key is still read");
    ini.DelIniSec(section);
    return 0;
}
