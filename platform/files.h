// Files and the program folder. Paths handed to these functions are disk
// paths (UTF-8); DiskPath makes one from the system's "\x\y" form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The folder that holds the program (its disk path, without a trailing "/").
struct ProgramFolder {
    std::string path;
};

// The folder of the running executable (/proc/self/exe); nothing when the
// link cannot be read.
std::optional<ProgramFolder> ExecutableFolder();

// Maps the system's path "\x\y" (GBK) to "<program folder>/x/y" (UTF-8).
// Only single-byte "\" and "/" separate names (a GBK trail byte may be 0x5C);
// empty names are dropped, ".." is kept, a trailing separator stays.
std::string DiskPath(const ProgramFolder& folder, std::string_view systemPath);

bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);

// Looks for a regular file named like the last part of `path` in its folder,
// without regard to ASCII letter case, and returns the name as stored (UTF-8).
// An exact match wins; among other matches the first in byte order.
std::optional<std::string> FindStoredName(const std::string& path);

enum class ReadStatus { Ok, Missing, Failed };

struct FileContents {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
    std::string error; // for a message when not Ok (UTF-8)
};

FileContents ReadWholeFile(const std::string& path);

struct FileStatus {
    bool ok = false;
    std::string error; // for a message when not ok (UTF-8)
};

// Replaces the file's contents as one step: writes a temporary file in the
// same folder, syncs it, then renames it over the file. On any failure the
// old file is left as it was and the temporary is removed. A new file gets
// the usual mode (0666 less the umask), a replaced one keeps its mode. A
// symbolic link is followed and its target replaced, so the link stays.
// When the folder takes no temporary file but the file itself is writable,
// the file is rewritten in place and synced instead (not as one step).
FileStatus WriteFileAtomic(const std::string& path, std::string_view bytes);

// Removes the file; a file that is already missing counts as removed.
FileStatus DeleteFile(const std::string& path);
