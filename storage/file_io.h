#pragma once

// POSIX file handling shared by the settings file and the entry files. Not
// part of the storage interface the windows use.

#include <initializer_list>
#include <string>
#include <string_view>

namespace pagewren::fileio {

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    // Takes the flock() lock without waiting; returns 0 or the errno
    // (EWOULDBLOCK when another process holds a conflicting lock).
    int lock(bool exclusive);
    // Unlocks, then closes now; returns 0, or the errno of a failed close.
    int close();

private:
    int fd_ = -1;
    bool locked_ = false;
};

// flock() locks: they belong to the open file description, so nothing else
// in this process can drop them by closing another descriptor of the same
// file, and scripts can cooperate with `flock -s`/`flock -x`.
enum class Lock { Shared, Exclusive };

struct OpenResult {
    UniqueFd fd;
    int error = 0; // errno of the failed open or lock; 0 on success
};

// Opens `path` for reading and takes `lock` without waiting; a lock held by
// another process fails with EWOULDBLOCK.
OpenResult openForReading(const std::string& path, Lock lock);

// Reads everything from the current position to the end into `out`
// (replacing its contents). Returns 0 or the errno of the failed read.
int readAll(int fd, std::string& out);

// Replaces the file at `path` with the concatenation of `pieces`, so that
// afterwards it holds either its old bytes or all of the new ones:
// a temporary file beside it is written, fsynced and renamed over it, then the
// folder is fsynced. An existing target is opened for writing first (so a
// read-only file refuses the save) and locked exclusively for the whole
// replace; its permission bits (and, where allowed, its owner) carry over.
// A symbolic link is followed and its destination replaced.
// On failure the temporary file is removed and FileError is thrown with the
// message for the failing call.
void replaceFile(const std::string& path, std::initializer_list<std::string_view> pieces);

// The folder part of `path` up to and including its last "/", or "" when
// there is none.
std::string_view folderOf(std::string_view path);

} // namespace pagewren::fileio
