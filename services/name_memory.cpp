/*
 * Remembers up to NameSlots own ids in the "name:100" section of name.ini, keyed "count( n )" like
 * the key bindings. LookUpAccountName scans the slots in order and hands an unknown id to
 * AddAccountName. AddAccountName fills the first empty slot or overwrites a random one.
 */
#include "services/name_memory.h"

#include <filesystem>
#include <random>
#include <string>

#include "services/ini_file.h"
#include "services/key_bindings.h"

namespace {

std::string NameSection() {
    return "name:" + std::to_string(NameSlots);
}

// The disk path of name.ini, as stored when it differs in letter case.
std::string NameFile(const ProgramFolder& folder) {
    std::string path = DiskPath(folder, "\\name.ini");
    if (auto stored = FindStoredName(path)) {
        return std::filesystem::path(path).replace_filename(*stored).string();
    }
    return path;
}

} // namespace

int LookUpAccountName(const ProgramFolder& folder, std::string_view ownId) {
    std::string path = NameFile(folder);
    if (!IsRegularFile(path)) {
        WriteFileAtomic(path, "");
    }
    // The result of the write above is not used; this second check alone decides whether the file
    // can be used.
    if (!IsRegularFile(path)) {
        return 0;
    }
    classIniFile ini;
    ini.INIFileName = path;
    for (int n = 1; n <= NameSlots; ++n) {
        // Kept: an empty id matches the first free slot; only a reset table has one.
        if (ini.GetIniKey(NameSection(), CountKey(n)) == ownId) {
            return 1;
        }
    }
    AddAccountName(folder, ownId);
    return 2;
}

void AddAccountName(const ProgramFolder& folder, std::string_view ownId) {
    classIniFile ini;
    ini.INIFileName = NameFile(folder);
    for (int n = 1; n <= NameSlots; ++n) {
        if (ini.GetIniKey(NameSection(), CountKey(n)).empty()) {
            ini.WriteIniKey(NameSection(), CountKey(n), ownId);
            return;
        }
    }
    std::minstd_rand random(std::random_device{}());
    // With every slot taken, one from 1 to NameSlots inclusive is picked uniformly, and the id
    // stored there is lost.
    int slot = std::uniform_int_distribution<int>(1, NameSlots)(random);
    ini.WriteIniKey(NameSection(), CountKey(slot), ownId);
}
