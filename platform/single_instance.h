// One running copy per program: a lock file held with flock.
#pragma once

#include <string>
#include <string_view>

// The per-user runtime directory ($XDG_RUNTIME_DIR, else a private folder
// under the system's temporary folder, created with mode 0700). Empty, with
// the reason in error, when there is none that only this user can write.
std::string UserRuntimeDir(std::string& error);

class InstanceLock {
public:
    enum class State { Acquired, HeldElsewhere, Failed };

    // Takes the lock named by key (any text, e.g. the program folder) in dir,
    // or in UserRuntimeDir when dir is empty. The lock lasts as long as the
    // object, and ends with the process.
    static InstanceLock Acquire(std::string_view key, const std::string& dir = {});

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

    State GetState() const { return state; }
    bool Held() const { return state == State::Acquired; }
    const std::string& Error() const { return error; }
    const std::string& Path() const { return path; }

private:
    InstanceLock() = default;
    int fd = -1;
    State state = State::Failed;
    std::string error;
    std::string path;
};
