#include "storage/file_io.h"

#include "storage/file_error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace pagewren::fileio {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    close();
}

int UniqueFd::release()
{
    int fd = fd_;
    fd_ = -1;
    locked_ = false;
    return fd;
}

int UniqueFd::lock(bool exclusive)
{
    const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd_, operation) != 0) {
        if (errno != EINTR)
            return errno;
    }
    locked_ = true;
    return 0;
}

int UniqueFd::close()
{
    if (fd_ < 0)
        return 0;
    // The lock goes with the last reference to the open file, and a
    // reference can outlive close() for a moment (another process looking at
    // /proc/PID/fdinfo takes one). Unlocking first frees the file at once.
    if (locked_)
        ::flock(fd_, LOCK_UN);
    // Linux releases the descriptor even when close reports EINTR, so it is
    // never retried.
    int result = ::close(release());
    return result == 0 || errno == EINTR ? 0 : errno;
}

namespace {

// Writes every byte of the iovecs, continuing after partial writes. Returns 0
// or the errno that stopped it; a write that makes no progress counts as a
// full disk.
int writeAll(int fd, std::vector<iovec> chunks)
{
    std::size_t first = 0;
    while (first < chunks.size()) {
        if (chunks[first].iov_len == 0) {
            ++first;
            continue;
        }
        const int count = static_cast<int>(std::min<std::size_t>(chunks.size() - first, IOV_MAX));
        ssize_t written = ::writev(fd, &chunks[first], count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        auto left = static_cast<std::size_t>(written);
        while (left > 0) {
            iovec& chunk = chunks[first];
            const std::size_t used = std::min(left, chunk.iov_len);
            chunk.iov_base = static_cast<char*>(chunk.iov_base) + used;
            chunk.iov_len -= used;
            left -= used;
            if (chunk.iov_len == 0)
                ++first;
        }
    }
    return 0;
}

std::string temporaryNameFor(const std::string& target, unsigned attempt)
{
    static unsigned long counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%lx-%lx-%x.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long>(now.tv_nsec), ++counter, attempt);
    const std::string_view folder = folderOf(target);
    std::string name(folder);
    name += '.';
    name += std::string_view(target).substr(folder.size());
    name += suffix;
    return name;
}

// Follows a symbolic link so that the replace lands on the file the user
// keeps, not on the link. A dangling link is replaced like a missing file.
std::string resolveTarget(const std::string& path)
{
    struct stat linkInfo {};
    if (::lstat(path.c_str(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

void syncFolder(std::string_view folder)
{
    const std::string name = folder.empty() ? std::string(".") : std::string(folder);
    UniqueFd dir(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return; // a folder we may write but not list: the rename stands, unsynced
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS)
        throwFileError(errno, FileOperation::Write);
}

} // namespace

OpenResult openForReading(const std::string& path, Lock lock)
{
    OpenResult result;
    // O_NONBLOCK keeps a FIFO named like the file from hanging the program.
    result.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!result.fd) {
        result.error = errno;
        return result;
    }
    result.error = result.fd.lock(lock == Lock::Exclusive);
    if (result.error != 0)
        result.fd.close();
    return result;
}

int readAll(int fd, std::string& out)
{
    out.clear();
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        ssize_t got = 0;
        if (filled < out.size()) {
            got = ::read(fd, out.data() + filled, out.size() - filled);
        } else {
            // The size was only a hint: a file that grew (or a size the
            // system does not know) goes on through a small buffer.
            char more[4096];
            got = ::read(fd, more, sizeof more);
            if (got > 0) {
                out.append(more, static_cast<std::size_t>(got));
                filled = out.size();
                continue;
            }
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            out.clear();
            return error;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    out.resize(filled);
    return 0;
}

std::string_view folderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

void replaceFile(const std::string& path, std::initializer_list<std::string_view> pieces)
{
    const std::string target = resolveTarget(path);

    // Opening the existing file for writing, without truncating it, asks the
    // system whether this user may change it, and gives the descriptor that
    // carries the lock until the new file is in place.
    UniqueFd existing(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat existingInfo {};
    if (existing) {
        if (int error = existing.lock(true))
            throwFileError(error, FileOperation::Write);
        if (::fstat(existing.get(), &existingInfo) != 0)
            throwFileError(errno, FileOperation::Write);
    } else if (errno != ENOENT) {
        throwFileError(errno, FileOperation::Write);
    }

    std::string temporary;
    UniqueFd out;
    for (unsigned attempt = 0; !out; ++attempt) {
        temporary = temporaryNameFor(target, attempt);
        out = UniqueFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (!out && (errno != EEXIST || attempt >= 100))
            throwFileError(errno, FileOperation::Write);
    }

    auto fail = [&](int error) {
        out.close();
        ::unlink(temporary.c_str());
        throwFileError(error, FileOperation::Write);
    };

    if (existing) {
        if (existingInfo.st_uid != ::geteuid() || existingInfo.st_gid != ::getegid()) {
            // Only possible for root or a member of the group; otherwise the
            // new file simply belongs to the one who saved it.
            if (::fchown(out.get(), existingInfo.st_uid, existingInfo.st_gid) != 0) {
            }
        }
        if (::fchmod(out.get(), existingInfo.st_mode & 07777) != 0)
            fail(errno);
    }

    std::vector<iovec> chunks;
    chunks.reserve(pieces.size());
    for (std::string_view piece : pieces)
        chunks.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
    if (int error = writeAll(out.get(), std::move(chunks)))
        fail(error);
    if (::fsync(out.get()) != 0)
        fail(errno);
    if (int error = out.close())
        fail(error);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        fail(errno);

    syncFolder(folderOf(target));
}

} // namespace pagewren::fileio
