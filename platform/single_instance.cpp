/*
 * Keeps one running copy per user and key. Acquire picks a directory (the one given, or
 * UserRuntimeDir), opens a lock file named by a 64-bit FNV-1a hash of the key, and tries a
 * non-blocking exclusive flock on it. The open descriptor is the lock: InstanceLock owns it, a
 * move hands it over and leaves the source Failed with fd -1, and the destructor's close releases
 * it. Directories must be real directories owned by this user with no group or other write bit.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// A directory of ours that no one else can write into.
bool PrivateDir(const std::string& dir, std::string& error) {
    struct stat st;
    // lstat rather than stat, so a symlink standing in for the directory fails the S_ISDIR test
    // instead of being followed.
    if (lstat(dir.c_str(), &st) != 0) {
        error = dir + ": " + std::strerror(errno);
        return false;
    }
    // 022 are the group and other write bits: mode 0700 or 0755 passes, 0775 or 01777 fails.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022) != 0) {
        error = dir + ": not a private directory of this user";
        return false;
    }
    return true;
}

std::string KeyHash(std::string_view key) {
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : key) {
        h = (h ^ c) * 1099511628211ull;
    }
    char buf[17];
    // Sixteen hex digits plus the terminator fill buf exactly.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

} // namespace

std::string UserRuntimeDir(std::string& error) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty XDG_RUNTIME_DIR is ignored. So is one that fails the check; the message
    // that check left in error is overwritten or cleared below.
    if (xdg != nullptr && xdg[0] == '/') {
        if (PrivateDir(xdg, error)) {
            return xdg;
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    std::string dir = base + "/qvrn-" + std::to_string(getuid());
    // EEXIST is accepted because the folder may already be there; PrivateDir then decides whether
    // it can be used.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = dir + ": " + std::strerror(errno);
        return {};
    }
    if (!PrivateDir(dir, error)) {
        return {};
    }
    // Clears any message left by a rejected XDG_RUNTIME_DIR, so success always returns with an
    // empty error.
    error.clear();
    return dir;
}

InstanceLock InstanceLock::Acquire(std::string_view key, const std::string& dir) {
    InstanceLock lock;
    std::string folder = dir;
    if (folder.empty()) {
        folder = UserRuntimeDir(lock.error);
        if (folder.empty()) {
            return lock;
        }
    }
    // The key is hashed, so any text makes a safe file name.
    lock.path = folder + "/qvrn-" + KeyHash(key) + ".lock";
    // O_NOFOLLOW refuses a symlink planted at the lock path. O_CREAT with 0600 lets the first
    // caller create the file. Release never deletes it; only the flock marks ownership.
    lock.fd = open(lock.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.fd < 0) {
        lock.error = lock.path + ": " + std::strerror(errno);
        return lock;
    }
    int rc;
    do {
        rc = flock(lock.fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        lock.state = State::Acquired;
        return lock;
    }
    // EWOULDBLOCK means another open file holds the lock, giving HeldElsewhere with an empty
    // error; any other failure stays Failed and carries a message.
    if (errno == EWOULDBLOCK) {
        lock.state = State::HeldElsewhere;
    } else {
        lock.error = lock.path + ": " + std::strerror(errno);
    }
    close(lock.fd);
    lock.fd = -1;
    return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd(std::exchange(other.fd, -1)), state(other.state), error(std::move(other.error)),
      path(std::move(other.path)) {
    // A moved-from lock reports Failed and has fd -1, so its destructor closes nothing.
    other.state = State::Failed;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        // Whatever lock this object held is released before it takes over the other's descriptor.
        if (fd >= 0) {
            close(fd);
        }
        fd = std::exchange(other.fd, -1);
        state = std::exchange(other.state, State::Failed);
        error = std::move(other.error);
        path = std::move(other.path);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd >= 0) {
        close(fd); // closing releases the flock
    }
}
