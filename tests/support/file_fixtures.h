#pragma once

// Small real-file fixtures shared by the tests: temporary folders, byte
// access, a second process holding a lock, and running code as an
// unprivileged user. Plain C++: the storage tests link no Qt.

#include "storage/file_io.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pagewren::testing {

// A fresh folder under the system's temporary folder, removed with all its
// contents afterwards. Searchable by everyone, so a child that dropped its
// privileges can reach what the test puts inside.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(const std::string& name) const;

private:
    std::string path_;
};

// The whole file; throws when it cannot be read.
std::string readBytes(const std::string& path);
// The whole file, or nothing while it cannot be read (not written yet, say).
std::optional<std::string> readBytesIfPresent(const std::string& path);
// Creates or replaces the file, creating missing parent folders first.
void writeBytes(const std::string& path, const std::string& bytes);
bool isDirectory(const std::string& path);
bool exists(const std::string& path);
// The message of the `Error` that `action` throws, or "no error".
template <typename Error>
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

// Names in a folder, sorted, without "." and "..".
std::vector<std::string> folderEntries(const std::string& path);

// Another process that holds a flock() lock (LOCK_SH or LOCK_EX) on `path`
// until this object is destroyed.
class LockHolder {
public:
    LockHolder(const std::string& path, int lockOperation);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool holding() const { return holding_; }

private:
    int pid_ = -1;
    int releaseFd_ = -1;
    bool holding_ = false;
};

// While it lives, a save gives up on a lock held elsewhere after `wait`
// instead of the seconds a user's save waits: for cases that expect the
// refusal.
class ShortLockWait {
public:
    explicit ShortLockWait(std::chrono::milliseconds wait = std::chrono::milliseconds(100))
        : before_(fileio::longestLockWait())
    {
        fileio::setLongestLockWait(wait);
    }
    ~ShortLockWait() { fileio::setLongestLockWait(before_); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

private:
    std::chrono::milliseconds before_;
};

inline constexpr unsigned kNobody = 65534;

struct ChildResult {
    bool ran = false; // false: privileges could not be dropped (see skipReason)
    std::string skipReason;
    std::string output; // what the child's function returned
};

// Runs `body` in a forked child that, when started as root, first drops to
// user and group nobody (65534) so that permission bits apply. The child's
// returned text comes back in `output`.
ChildResult runUnprivileged(const std::function<std::string()>& body);

// Makes `path` belong to the user runUnprivileged runs as: given to nobody
// when this process is root, and already this user's own otherwise. Returns
// whether it does.
bool giveToUnprivilegedUser(const std::string& path);

// Runs `body` in a forked child (for setrlimit and other process-wide
// changes) and returns its text.
std::string runInChild(const std::function<std::string()>& body);

// A full disk for as long as this object lives: no file of this process may
// grow past `bytes`. A write beyond that fails with EFBIG, or, with
// KillsTheProcess, the kernel's SIGXFSZ ends the process there (a crash
// part-way through a write). Restores the previous limit and signal action
// when destroyed; throws when the limit cannot be set.
class FileSizeLimit {
public:
    enum class Overstep { Fails, KillsTheProcess };
    explicit FileSizeLimit(std::uint64_t bytes, Overstep overstep = Overstep::Fails);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t previousLimit_ = 0;
    void (*previousAction_)(int) = nullptr;
};

// From now on every `systemCall` (a SYS_ number) of this process fails with
// `error` without reaching the kernel, as on a file system that lacks the
// call. Meant for a forked child: it cannot be undone. Throws when the
// system refuses the filter.
void failSystemCallFromNowOn(long systemCall, int error);

} // namespace pagewren::testing
