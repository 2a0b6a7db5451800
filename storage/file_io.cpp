#include "storage/file_io.h"

#include "storage/file_error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include <dirent.h>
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

// Writes every byte of the iovecs, continuing after partial writes: at the
// file's position, or from `offset` on when one is given. Returns 0 or the
// errno that stopped it; a write that makes no progress counts as a full disk.
int writeAll(int fd, std::vector<iovec> chunks, std::optional<off_t> offset = std::nullopt)
{
    std::size_t first = 0;
    while (first < chunks.size()) {
        if (chunks[first].iov_len == 0) {
            ++first;
            continue;
        }
        const int count = static_cast<int>(std::min<std::size_t>(chunks.size() - first, IOV_MAX));
        const ssize_t written = offset ? ::pwritev(fd, &chunks[first], count, *offset)
                                       : ::writev(fd, &chunks[first], count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        if (offset)
            *offset += static_cast<off_t>(written);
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

// The folder of `target` as a name open() accepts.
std::string folderToOpen(const std::string& target)
{
    const std::string_view folder = folderOf(target);
    return folder.empty() ? std::string(".") : std::string(folder);
}

// Named temporary files are "." + the target's name + "." + a suffix of hex
// digits and dashes + ".tmp". The suffix never holds a dot, so the name of
// another target can never produce a match.
std::string temporaryNameFor(const std::string& target, unsigned attempt)
{
    static std::atomic<unsigned long> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%lx-%lx-%lx-%x.tmp",
                  static_cast<unsigned long>(::getpid()), static_cast<unsigned long>(now.tv_nsec),
                  ++counter, attempt);
    const std::string_view folder = folderOf(target);
    std::string name(folder);
    name += '.';
    name += std::string_view(target).substr(folder.size());
    name += suffix;
    return name;
}

bool isTemporaryNameOf(std::string_view entry, std::string_view fileName)
{
    if (!entry.starts_with('.'))
        return false;
    entry.remove_prefix(1);
    if (!entry.starts_with(fileName) || !entry.substr(fileName.size()).starts_with('.'))
        return false;
    entry.remove_prefix(fileName.size() + 1);
    if (!entry.ends_with(".tmp"))
        return false;
    entry.remove_suffix(4);
    return !entry.empty() && std::all_of(entry.begin(), entry.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
    });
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

[[noreturn]] void refuseToWrite(int error)
{
    throwFileError(error, FileOperation::Write);
}

// The file a save is about to replace.
struct Target {
    std::string path;    // with links followed
    UniqueFd existing;   // open for writing and locked; empty when there is no file yet
    struct stat info {}; // of the existing file
};

// A search or another reader holds its shared lock only while it reads one
// file, so a save waits a moment for it instead of failing. A lock held
// longer than that (a writer, a script's `flock`) still refuses the save.
std::atomic<std::int64_t> lockWaitMs{kLongestLockWaitMs};

int lockWaitingForReaders(UniqueFd& file)
{
    constexpr long kPollNanoseconds = 10 * 1000 * 1000;
    const std::int64_t polls = lockWaitMs.load() / 10;
    int error = file.lock(true);
    for (std::int64_t poll = 0; error == EWOULDBLOCK && poll < polls; ++poll) {
        timespec pause{0, kPollNanoseconds};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        error = file.lock(true);
    }
    return error;
}

FileStamp stampFrom(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    stamp.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    stamp.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return stamp;
}

// Step 1: find the file, refuse what must never be replaced, and hold the
// existing file locked for the rest of the save. Opening it for writing,
// without truncating it, also asks the system whether this user may change
// it. Nothing is created or changed here.
Target prepareTarget(const std::string& path)
{
    if (!isUsablePath(path))
        throw FileError("Invalid filename");
    Target target;
    target.path = resolveTarget(path);

    // A folder, FIFO, device or socket is refused before anything opens it:
    // opening some devices already acts on them.
    struct stat info {};
    if (::stat(target.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        refuseToWrite(EACCES);

    target.existing =
        UniqueFd(::open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!target.existing) {
        if (errno == ENOENT)
            return target; // a new file
        refuseToWrite(errno);
    }
    if (::fstat(target.existing.get(), &target.info) != 0)
        refuseToWrite(errno);
    if (!S_ISREG(target.info.st_mode)) // swapped for something else since the check above
        refuseToWrite(EACCES);
    if (int error = lockWaitingForReaders(target.existing))
        refuseToWrite(error);
    // Asked again under the lock: the stat above may predate a writer that
    // held it.
    if (::fstat(target.existing.get(), &target.info) != 0)
        refuseToWrite(errno);
    return target;
}

// Also step 1: a target that is not the version the caller saw is left alone.
// Compared under the lock, so no other cooperating writer can slip in between.
void refuseUnseenVersion(const Target& target, const std::optional<FileStamp>& expected)
{
    // A file removed meanwhile holds no text the save could lose.
    if (!expected || !target.existing)
        return;
    const FileStamp current = stampFrom(target.info);
    if (current != *expected)
        throw ChangedOnDisk(current);
}

// Removes a leftover temporary file unless a save in progress holds it:
// every save keeps its temporary file locked until it has its final name.
void removeIfAbandoned(const std::string& path)
{
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    UniqueFd file(::open(path.c_str(), O_RDONLY | kFlags));
    if (!file)
        file = UniqueFd(::open(path.c_str(), O_WRONLY | kFlags)); // a write-only entry's leftover
    struct stat opened {};
    if (!file || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        file.lock(true) != 0)
        return;
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        ::unlink(path.c_str());
}

// Step 2: saves of this target that were killed part-way left their named
// temporary files behind; they would only grow in number. Other files, and
// other targets' temporary files, are never touched. Best effort: whatever
// cannot be removed stays for a later save.
void removeLeftoversOf(const std::string& target)
{
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(folderToOpen(target).c_str()), ::closedir);
    if (!folder)
        return;
    const std::string_view folderPart = folderOf(target);
    const std::string_view fileName = std::string_view(target).substr(folderPart.size());
    while (const dirent* entry = ::readdir(folder.get())) {
        if (isTemporaryNameOf(entry->d_name, fileName))
            removeIfAbandoned(std::string(folderPart) + entry->d_name);
    }
}

// The new contents on their way to the target's name. A named temporary file
// is removed again unless it reached the target's name.
struct Temporary {
    UniqueFd fd;
    std::string name; // empty while the file has no name
    bool placed = false;

    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary()
    {
        if (!name.empty() && !placed)
            ::unlink(name.c_str());
    }
};

// Step 3: the temporary file in the target's folder, locked. An unnamed one
// where the file system allows it (a crash then leaves nothing behind), else a
// hidden file named after the target. Returns 0 or the errno of the refusal.
int createTemporary(const std::string& target, TemporaryKind preferred, Temporary& temporary)
{
    if (preferred == TemporaryKind::Unnamed) {
        temporary.fd =
            UniqueFd(::open(folderToOpen(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (temporary.fd)
            return temporary.fd.lock(true);
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    for (unsigned attempt = 0;; ++attempt) {
        std::string name = temporaryNameFor(target, attempt);
        temporary.fd = UniqueFd(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
        if (temporary.fd) {
            temporary.name = std::move(name);
            return temporary.fd.lock(true);
        }
        if (errno != EEXIST || attempt >= 100)
            return errno;
    }
}

std::vector<iovec> chunksOf(std::span<const std::string_view> pieces)
{
    std::vector<iovec> chunks;
    chunks.reserve(pieces.size());
    for (std::string_view piece : pieces)
        chunks.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
    return chunks;
}

// Step 4: the temporary file gets the old file's permission bits (and, where
// allowed, its owner) or the ones asked for, all the new bytes, and an fsync.
// `writeBytes` writes them at the file's position and returns 0 or an errno.
template <typename WriteBytes>
void writeTemporary(const Temporary& temporary, const Target& target,
                    std::optional<unsigned> permissions, WriteBytes writeBytes)
{
    const int fd = temporary.fd.get();
    if (permissions) {
        // Set before the first byte arrives: a file meant for its owner alone
        // is never readable by anyone else, not even for a moment.
        if (::fchmod(fd, static_cast<mode_t>(*permissions & 07777)) != 0)
            refuseToWrite(errno);
    } else if (target.existing) {
        const struct stat& old = target.info;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // The owner can be kept only by root; the group also by its
            // member who owns the file. Otherwise the new file simply belongs
            // to the one who saved it. The mode comes after: a change of
            // owner clears the set-ID bits.
            if (::fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_gid != ::getegid()) {
                if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
                }
            }
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            refuseToWrite(errno);
    } else if (::fchmod(fd, kPrivateFilePermissions) != 0) {
        refuseToWrite(errno);
    }
    if (int error = writeBytes(fd))
        refuseToWrite(error);
    // The bytes are on the disk before the rename gives them the target's
    // name: after a power cut the name holds the old text or the new, never
    // a file that is empty or cut short.
    if (::fsync(fd) != 0)
        refuseToWrite(errno);
}

// Gives an unnamed temporary file a hidden name beside the target.
int linkIn(Temporary& temporary, const std::string& target)
{
    const std::string self = "/proc/self/fd/" + std::to_string(temporary.fd.get());
    for (unsigned attempt = 0;; ++attempt) {
        std::string name = temporaryNameFor(target, attempt);
        int result = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT) // no /proc: ask for the descriptor itself
            result = ::linkat(temporary.fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (result == 0) {
            temporary.name = std::move(name);
            return 0;
        }
        if (errno != EEXIST || attempt >= 100)
            return errno;
    }
}

// Step 5: the moment of the save. rename() swaps the name over in one step,
// so every reader sees the old file or the new one.
void renameOverTarget(Temporary& temporary, const std::string& target)
{
    if (temporary.name.empty()) {
        if (int error = linkIn(temporary, target))
            refuseToWrite(error);
    }
    if (::rename(temporary.name.c_str(), target.c_str()) != 0)
        refuseToWrite(errno);
    temporary.placed = true;
}

// Step 6: makes the new name last through a power cut. Never fails the save:
// see replaceFile.
void syncFolderOf(const std::string& target)
{
    UniqueFd folder(::open(folderToOpen(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        (void)::fsync(folder.get());
}

// The new bytes from `from` up to `to`, as iovecs into `pieces`.
std::vector<iovec> chunksBetween(std::span<const std::string_view> pieces, std::size_t from,
                                 std::size_t to)
{
    std::vector<iovec> chunks;
    std::size_t start = 0;
    for (std::string_view piece : pieces) {
        const std::size_t end = start + piece.size();
        const std::size_t first = std::max(start, from);
        const std::size_t last = std::min(end, to);
        if (first < last)
            chunks.push_back(
                iovec{const_cast<char*>(piece.data()) + (first - start), last - first});
        start = end;
    }
    return chunks;
}

// Makes the file `newSize` bytes long without changing one of its first
// `oldSize` bytes, so that a full disk is met before the old text is touched.
// Where the file system cannot reserve room (fallocate unsupported, as on
// many FUSE and network mounts), the bytes past the old end are written
// first: they take the room, and the old text still stands whole in front of
// them. Either way a failure cuts the file back to its old length and returns
// the errno.
int reserveGrowth(int fd, std::span<const std::string_view> pieces, off_t oldSize, off_t newSize)
{
    if (::fallocate(fd, 0, 0, newSize) == 0)
        return 0;
    int error = errno;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        error = writeAll(fd,
                         chunksBetween(pieces, static_cast<std::size_t>(oldSize),
                                       static_cast<std::size_t>(newSize)),
                         oldSize);
        if (error == 0)
            return 0;
    }
    // A failed reservation may still have lengthened the file. Trimming it
    // back is best effort: the save fails with the reservation's error
    // whatever the trim gives.
    if (::ftruncate(fd, oldSize) != 0) {
    }
    return error;
}

// Where the folder refuses a temporary file but the file itself may be
// written: the bytes go straight into it. The room is reserved first (see
// reserveGrowth), so a full disk stops the save before a byte of the old text
// has changed; only a crash or a failing disk during the overwrite that
// follows can leave the file part old, part new.
FileStamp writeInPlace(const Target& target, std::span<const std::string_view> pieces,
                       std::optional<unsigned> permissions)
{
    const int fd = target.existing.get();
    if (permissions && ::fchmod(fd, static_cast<mode_t>(*permissions & 07777)) != 0)
        refuseToWrite(errno);
    std::size_t newSize = 0;
    for (std::string_view piece : pieces)
        newSize += piece.size();
    const off_t oldSize = target.info.st_size;
    if (static_cast<off_t>(newSize) > oldSize) {
        if (int error = reserveGrowth(fd, pieces, oldSize, static_cast<off_t>(newSize)))
            refuseToWrite(error);
    }
    // All of it from the start: a reservation that had to write the growth
    // wrote it once already, which costs time on those file systems only.
    if (int error = writeAll(fd, chunksBetween(pieces, 0, newSize), 0)) {
        // A write refused before it changed a byte leaves the old text whole
        // once the reserved room is cut off again.
        if (static_cast<off_t>(newSize) > oldSize && ::ftruncate(fd, oldSize) != 0) {
        }
        refuseToWrite(error);
    }
    if (static_cast<off_t>(newSize) < oldSize && ::ftruncate(fd, static_cast<off_t>(newSize)) != 0)
        refuseToWrite(errno);
    // Written in place there is no old copy to fall back on: the save is
    // reported done only once the bytes are on the disk.
    if (::fsync(fd) != 0)
        refuseToWrite(errno);
    return stampOfOpenFile(fd);
}

} // namespace

OpenResult openForReading(const std::string& path, Lock lock)
{
    return openForReadingIn(AT_FDCWD, path.c_str(), lock);
}

OpenResult openForReadingIn(int folder, const char* name, Lock lock)
{
    OpenResult result;
    // O_NONBLOCK keeps a FIFO named like the file from hanging the program.
    result.fd = UniqueFd(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!result.fd) {
        result.error = errno;
        return result;
    }
    result.error = result.fd.lock(lock == Lock::Exclusive);
    if (result.error != 0)
        result.fd.close();
    return result;
}

RegularFile openRegularFileIn(int folder, const char* name, Lock lock, bool followLink)
{
    RegularFile result;
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (!followLink)
        flags |= O_NOFOLLOW;
    result.fd = UniqueFd(::openat(folder, name, flags));
    if (!result.fd) {
        result.error = errno;
        return result;
    }
    // Asked of the descriptor, not the name: what is read is what was checked.
    struct stat info {};
    if (::fstat(result.fd.get(), &info) != 0)
        result.error = errno;
    else if (S_ISDIR(info.st_mode))
        result.error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        result.error = EACCES;
    else
        result.error = result.fd.lock(lock == Lock::Exclusive);
    if (result.error != 0) {
        result.fd.close();
        return result;
    }
    result.stamp = stampFrom(info);
    return result;
}

int readAll(int fd, std::string& out, std::size_t expectedSize)
{
    out.clear();
    out.resize(expectedSize);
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

bool isUsablePath(std::string_view path)
{
    return path.find('\0') == std::string_view::npos;
}

int createPrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), kPrivateFolderPermissions) != 0)
        return errno;
    // The umask can only take bits away, but one that takes the owner's
    // would leave a folder nobody can use.
    (void)::chmod(path.c_str(), kPrivateFolderPermissions);
    return 0;
}

FileStamp stampOf(const std::string& path)
{
    struct stat info {};
    if (!isUsablePath(path) || ::stat(path.c_str(), &info) != 0)
        return {};
    return stampFrom(info);
}

FileStamp stampOfOpenFile(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    return stampFrom(info);
}

FileStamp replaceFile(const std::string& path, std::span<const std::string_view> pieces,
                      TemporaryKind temporaryKind, std::optional<unsigned> permissions,
                      const std::optional<FileStamp>& expected, const KeepReplaced& keepReplaced)
{
    Target target = prepareTarget(path);
    refuseUnseenVersion(target, expected);
    removeLeftoversOf(target.path);

    Temporary temporary;
    if (int error = createTemporary(target.path, temporaryKind, temporary)) {
        if (target.existing && (error == EACCES || error == EPERM)) {
            if (keepReplaced)
                keepReplaced({target.path, target.existing.get(), true});
            return writeInPlace(target, pieces, permissions);
        }
        refuseToWrite(error);
    }
    writeTemporary(temporary, target, permissions,
                   [pieces](int fd) { return writeAll(fd, chunksOf(pieces)); });
    if (target.existing && keepReplaced)
        keepReplaced({target.path, target.existing.get(), false});
    renameOverTarget(temporary, target.path);
    // Taken after the rename, which moves the file's change time on most
    // file systems; a later save compares against exactly this.
    const FileStamp written = stampOfOpenFile(temporary.fd.get());
    syncFolderOf(target.path);
    return written;
}

std::chrono::milliseconds longestLockWait()
{
    return std::chrono::milliseconds(lockWaitMs.load());
}

void setLongestLockWait(std::chrono::milliseconds wait)
{
    lockWaitMs = wait.count();
}

std::optional<FileStamp> replaceFileWith(const std::string& path, const Producer& produce,
                                         std::optional<unsigned> permissions)
{
    Target target = prepareTarget(path);
    removeLeftoversOf(target.path);

    Temporary temporary;
    if (int error = createTemporary(target.path, TemporaryKind::Unnamed, temporary)) {
        if (!target.existing || (error != EACCES && error != EPERM))
            refuseToWrite(error);
        // Written in place, the old bytes must stay whole until the room for
        // the new ones is reserved, which needs their length: only here are
        // they gathered first.
        std::string bytes;
        if (!produce([&bytes](std::string_view piece) { bytes += piece; }))
            return std::nullopt;
        const std::string_view whole = bytes;
        return writeInPlace(target, std::span(&whole, 1), permissions);
    }
    bool produced = false;
    writeTemporary(temporary, target, permissions, [&](int fd) {
        // Small pieces are gathered into writes of a useful size.
        constexpr std::size_t kWriteSize = 1 << 16;
        std::string buffer;
        buffer.reserve(kWriteSize);
        auto flush = [&] {
            const std::string_view pending = buffer;
            if (int error = writeAll(fd, chunksOf(std::span(&pending, 1))))
                refuseToWrite(error);
            buffer.clear();
        };
        produced = produce([&](std::string_view piece) {
            if (buffer.size() + piece.size() > kWriteSize)
                flush();
            if (piece.size() >= kWriteSize) {
                if (int error = writeAll(fd, chunksOf(std::span(&piece, 1))))
                    refuseToWrite(error);
                return;
            }
            buffer += piece;
        });
        if (produced)
            flush();
        return 0;
    });
    // Nothing produced: the temporary file goes, the target stays as it was.
    if (!produced)
        return std::nullopt;
    renameOverTarget(temporary, target.path);
    const FileStamp written = stampOfOpenFile(temporary.fd.get());
    syncFolderOf(target.path);
    return written;
}

} // namespace pagewren::fileio
