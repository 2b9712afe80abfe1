/*
 * Wraps POSIX file calls for the program. Paths given in the system's backslash form become disk
 * paths under the program folder, files are found by name without regard to ASCII case, read
 * whole, replaced and deleted. Failures come back as values: an optional, a ReadStatus, or a
 * FileStatus whose message ErrorText builds. WriteFileAtomic first resolves links with
 * FollowLinks. It then writes a temporary beside the target and renames it over, and falls back to
 * WriteInPlace when the folder refuses the temporary but the file itself is writable.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text.h"

namespace {

// Builds one message line, e.g. ("cannot open", "/a/b", ENOENT) gives "cannot open /a/b: "
// followed by the C library's text for that error number.
std::string ErrorText(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// The folder part and the name part of a disk path.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    // Splits at the last slash: "a/b/c" gives {"a/b", "c"}, "name" gives {".", "name"}, "/x" gives
    // {"/", "x"} and "a/" gives {"a", ""}.
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Only A to Z are folded, so the bytes of UTF-8 or GBK characters must match exactly; strings of
// different lengths never match.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Loops because write may take only part of the bytes. An interrupted call is retried; any other
// error returns false and leaves errno for the caller's message.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Syncs the folder entry so a rename inside it reaches the disk; a folder that cannot be opened,
// or a failed fsync, is ignored and not reported.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

std::optional<ProgramFolder> ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero and truncates without saying so, so a result that fills
    // the whole buffer may be cut and is refused.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
        return std::nullopt;
    }
    return ProgramFolder{SplitPath(std::string(buffer, static_cast<std::size_t>(n))).first};
}

// Walks systemPath one GBK character at a time, by the size GbkCharSize gives. A name is collected
// whole and converted to UTF-8 when a separator or the end flushes it. For example, folder
// "/opt/p" and "\data\\a.txt" give "/opt/p/data/a.txt".
std::string DiskPath(const ProgramFolder& folder, std::string_view systemPath) {
    std::string result = folder.path;
    std::string name;
    // Adds one slash before the name unless result already ends in one (an empty result gets one
    // too), so repeated separators produce no doubled slashes.
    auto flush = [&] {
        if (!name.empty()) {
            if (result.empty() || result.back() != '/') {
                result += '/';
            }
            result += GbkToUtf8(name);
            name.clear();
        }
    };
    bool endsInSeparator = false;
    for (std::size_t pos = 0; pos < systemPath.size();) {
        std::size_t size = GbkCharSize(systemPath, pos);
        char c = systemPath[pos];
        // Set anew for every character, so after the loop it tells whether the last character was
        // a separator.
        endsInSeparator = size == 1 && (c == '\\' || c == '/');
        if (endsInSeparator) {
            flush();
        } else {
            name.append(systemPath.substr(pos, size));
        }
        pos += size;
    }
    flush();
    // Keeps a trailing separator: "\data\" gives "/opt/p/data/" for folder "/opt/p".
    if (endsInSeparator && (result.empty() || result.back() != '/')) {
        result += '/';
    }
    return result;
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A direct stat hit returns at once without listing the folder. Otherwise every entry is compared
// and the byte-wise smallest case-insensitive match that is a regular file is kept: "README" and
// "ReadMe" both match "readme", and "README" wins because 'E' sorts before 'e'.
std::optional<std::string> FindStoredName(const std::string& path) {
    if (IsRegularFile(path)) {
        return SplitPath(path).second;
    }
    auto [folder, wanted] = SplitPath(path);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    // readdir gives entries in no set order; the name < *best test makes the result independent of
    // it and skips the stat for names that cannot win.
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (EqualsIgnoringAsciiCase(name, wanted) && (!best || name < *best) &&
            IsRegularFile(folder + "/" + std::string(name))) {
            best = std::string(name);
        }
    }
    closedir(dir);
    return best;
}

// Status stays at the Failed default for every error except a missing file at open. On a read
// error the bytes taken so far are dropped, so a caller never gets partial contents.
FileContents ReadWholeFile(const std::string& path) {
    FileContents contents;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT counts as Missing; EACCES, for example, gives Failed.
        contents.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        contents.error = ErrorText("cannot open", path, errno);
        return contents;
    }
    struct stat info;
    // The type is checked on the open descriptor, so the check and the reads concern the same
    // file.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        contents.error = path + ": not a regular file";
        close(fd);
        return contents;
    }
    // Reads in 64 KiB chunks, appended until read returns 0 at end of file.
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            contents.error = ErrorText("cannot read", path, errno);
            contents.bytes.clear();
            close(fd);
            return contents;
        }
        if (n == 0) {
            break;
        }
        contents.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    contents.status = ReadStatus::Ok;
    return contents;
}

namespace {

// The file a path names after following its symbolic links, so that a write
// replaces the target and the link stays. A dangling link names the file it
// would point to.
std::optional<std::string> FollowLinks(std::string path) {
    // Each hop replaces path with the link's target. A relative target is taken from the link's
    // folder: "/d/l" pointing to "x/f" becomes "/d/x/f". Running out of hops gives nothing, which
    // WriteFileAtomic reports as too many links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        // A target that fills the buffer may be cut, so it is refused.
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : SplitPath(path).first + "/" + target;
    }
    return std::nullopt;
}

// Rewrites the file itself: for a folder that takes no new file (no write
// access, a name too long for a temporary beside it). Not atomic, so only
// the fallback.
FileStatus WriteInPlace(const std::string& path, std::string_view bytes) {
    // Opened without O_CREAT, so this only ever rewrites a file that already exists.
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return {false, ErrorText("cannot open", path, errno)};
    }
    // write first and cut after, so a failed write loses no more than it replaced
    if (!WriteAll(fd, bytes) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
        fsync(fd) != 0) {
        FileStatus status{false, ErrorText("cannot write", path, errno)};
        close(fd);
        return status;
    }
    if (close(fd) != 0) {
        return {false, ErrorText("cannot close", path, errno)};
    }
    return {true, {}};
}

} // namespace

FileStatus WriteFileAtomic(const std::string& linkPath, std::string_view bytes) {
    // Repaired: a link is followed, so the rename keeps it.
    std::optional<std::string> target = FollowLinks(linkPath);
    if (!target) {
        return {false, linkPath + ": too many symbolic links"};
    }
    const std::string& path = *target;
    auto [folder, name] = SplitPath(path);
    struct stat old;
    // A missing file is not an error: replacing is false and the file is created with the
    // temporary's mode.
    bool replacing = stat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        return {false, path + ": not a regular file"};
    }
    std::string temp;
    int fd = -1;
    // O_EXCL makes creation fail on an existing name, so a stale or concurrent temporary is passed
    // over by the next attempt number, e.g. "/d/.f.tmp-123-0", then "-1", up to 100 tries. Any
    // other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + name + ".tmp-" + std::to_string(getpid()) + "-" +
               std::to_string(attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            // errno is saved before access can overwrite it.
            int error = errno;
            // Repaired: a folder without room for the temporary no longer
            // stops a write the file itself allows.
            if (replacing && access(path.c_str(), W_OK) == 0) {
                return WriteInPlace(path, bytes);
            }
            return {false, ErrorText("cannot create", temp, error)};
        }
    }
    if (fd < 0) {
        return {false, "cannot create a temporary file for " + path};
    }
    // Closes and removes the temporary, so any failure after creation leaves no stray file and the
    // original untouched. errno is read into the message before close runs.
    auto fail = [&](const char* what) {
        FileStatus status{false, ErrorText(what, temp, errno)};
        close(fd);
        unlink(temp.c_str());
        return status;
    };
    // Masks to permission and special bits, so the renamed file carries the old mode.
    if (replacing && fchmod(fd, old.st_mode & 07777) != 0) {
        return fail("cannot set the mode of");
    }
    if (!WriteAll(fd, bytes)) {
        return fail("cannot write");
    }
    if (fsync(fd) != 0) {
        return fail("cannot sync");
    }
    // close can report a delayed write error, so it is checked. The descriptor is gone by then, so
    // fail, which closes again, is not used.
    if (close(fd) != 0) {
        FileStatus status{false, ErrorText("cannot close", temp, errno)};
        unlink(temp.c_str());
        return status;
    }
    // Both names are in the same folder, so rename replaces path in one step; on failure the
    // temporary is removed and the old file remains.
    if (rename(temp.c_str(), path.c_str()) != 0) {
        FileStatus status{false, ErrorText("cannot rename to", path, errno)};
        unlink(temp.c_str());
        return status;
    }
    SyncFolder(folder);
    return {true, {}};
}

FileStatus DeleteFile(const std::string& path) {
    // Any error other than ENOENT, e.g. EACCES, is reported with its text.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return {false, ErrorText("cannot delete", path, errno)};
    }
    return {true, {}};
}
