#pragma once

// POSIX file handling shared by the settings file and the entry files. Not
// part of the storage interface the windows use. Nothing here keeps state
// between calls; each call works only on the file it is given.

#include "storage/file_error.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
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
// The same for `name` in the open folder `folder` (relative to it, as
// openat() takes it): for many files of one folder, the path is not walked
// again for each.
OpenResult openForReadingIn(int folder, const char* name, Lock lock);

// Reads everything from the current position to the end into `out`
// (replacing its contents). `expectedSize`, the file's size as the caller
// has just asked for it, is only a hint: a file that grew meanwhile is still
// read to its end, one that shrank to its new end. Returns 0 or the errno of
// the failed read.
int readAll(int fd, std::string& out, std::size_t expectedSize);

// Whether `path` can name a file at all: a NUL byte would cut it short, and
// the call would reach another file than the one asked for.
bool isUsablePath(std::string_view path);

// How replaceFile writes the new bytes before they take the target's name:
// an unnamed file (O_TMPFILE) where the file system allows it, else a hidden
// named one. Tests choose Named to cover the second way on any file system.
enum class TemporaryKind { Unnamed, Named };

// Which version of a file a program has seen: a file rewritten in place, or
// replaced by another (a sync tool renames its copy over it), has another
// stamp. `exists` is false for a path that names no regular file.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0; // the inode's change time: also moves on a rename
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file `path` names now (links followed); a path
// that names nothing, or something other than a regular file, gives a stamp
// whose `exists` is false. Safe from any thread.
FileStamp stampOf(const std::string& path);
// The stamp of an open file; `exists` is false for anything but a regular file.
FileStamp stampOfOpenFile(int fd);

// The one rule by which the diary reads its files (loading an entry, Find,
// earlier versions): `name` in the open folder `folder` (or AT_FDCWD) is
// opened without waiting (O_NONBLOCK: a FIFO or device named like the file
// cannot block the open), then the open descriptor itself is asked what it
// is, so the file checked is the file read whatever takes its name meanwhile.
// A folder gives EISDIR and anything else but a regular file EACCES, each
// with the descriptor closed; a regular file is then locked as `lock` says
// (EWOULDBLOCK when another process holds it). A link is followed to a
// regular file unless `followLink` is false, when a link gives ELOOP. On
// success `stamp` is the file's stamp as opened: its `size` is what a bounded
// read reads at most.
struct RegularFile {
    UniqueFd fd;
    int error = 0; // errno of the refusal; 0 on success
    FileStamp stamp;
};
RegularFile openRegularFileIn(int folder, const char* name, Lock lock, bool followLink = true);

// A save found that its target is no longer the version the caller saw;
// nothing was written. `current` is the target's stamp now.
class ChangedOnDisk : public FileError {
public:
    explicit ChangedOnDisk(const FileStamp& current)
        : FileError("The file was changed on disk since it was read"), current_(current)
    {
    }
    const FileStamp& current() const { return current_; }

private:
    FileStamp current_;
};

// How long a save waits for a lock held by another reader or writer:
// kLongestLockWaitMs unless set otherwise. Both may be called from any thread.
inline constexpr int kLongestLockWaitMs = 2000;
std::chrono::milliseconds longestLockWait();
void setLongestLockWait(std::chrono::milliseconds wait);

// Replaces the file at `path` with the concatenation of `pieces`, so that
// afterwards it holds either its old bytes or all of the new ones. In order:
//  1. A symbolic link is followed and its destination is the target. A target
//     that exists and is not a regular file (folder, FIFO, device, socket) is
//     refused with "Access denied" before anything is opened or created. An
//     existing file is opened for writing (so a read-only file refuses the
//     save) and locked exclusively until the end; a lock held elsewhere
//     past kLongestLockWaitMs gives "Access denied". A path holding a NUL
//     byte gives "Invalid filename".
//  2. Hidden temporary files that earlier saves of the same target left
//     when they were killed are removed (".name.<hex digits and dashes>.tmp"
//     and not locked by a save in progress); nothing else is touched.
//  3. A temporary file is created in the target's folder: unnamed where the
//     file system allows it, so that a crash leaves nothing behind.
//  4. It gets the old file's permission bits (and, where allowed, its owner),
//     or `permissions` when given, whatever the old file and the umask say;
//     then every new byte, and an fsync.
//  5. It is renamed over the target. This is the moment of the save.
//  6. The folder is fsynced so that the new name lasts through a power cut.
// A failure in steps 1 to 5 throws FileError with the message for the failing
// call; the temporary file is gone and the target is byte for byte as it was.
// Once the rename in step 5 has succeeded the save is done and is reported as
// done: every reader sees the new bytes. A failing folder sync in step 6 is
// therefore not reported as a failed save (the user would believe the old
// text still stands, which is untrue); at worst a power cut right afterwards
// brings back the old file whole, never a mix.
//
// Writing in place: when the folder refuses the temporary file (EACCES or
// EPERM: a folder this user may not write to) but the target exists and may
// be written, the new bytes go straight into the target instead: the room is
// reserved first (so a full disk refuses the save with the old bytes intact;
// where the file system cannot reserve room, the bytes past the old end are
// written first and take it), then the bytes are written, the file is cut to
// their length and fsynced, all under the same lock. Such a save loses the
// guarantee above: a crash or a failing disk during the write can leave the
// file part old, part new.
//
// Seen versions: with `expected` given, an existing target is compared with
// it once it is locked (step 1); when it differs (another program changed,
// replaced or created it since the caller read it) ChangedOnDisk is thrown
// and nothing is written. A target removed meanwhile is simply written. Returns the stamp of the
// file as this save left it.
//
// Runs on the caller's thread and waits for the disk. Concurrent saves of the
// same existing file, from this process or another, are kept apart by the
// lock: a save waits up to kLongestLockWaitMs for another's lock (a reader's
// shared lock lasts only while it reads), then gets "Access denied". Two
// saves that both create a new file each complete, and the last rename
// decides its contents.
//
// A file the save creates is its owner's alone (0600, whatever the umask) unless
// `permissions` says otherwise; a file it replaces keeps its mode, owner and
// group as far as the system lets this user set them.
//
// Before the moment of the save, an existing file is handed to
// `keepReplaced` (when given), still open and locked: the caller may keep its
// bytes elsewhere. It runs after every new byte is safely on disk (for a save
// that must write into the file itself, before its first byte changes), so a
// save that fails before then leaves nothing kept; it must not throw.
struct ReplacedFile {
    const std::string& path; // with links followed
    int fd;                  // open for writing and locked by the save
    bool overwrittenInPlace; // the save writes into this very file
};
using KeepReplaced = std::function<void(const ReplacedFile&)>;

FileStamp replaceFile(const std::string& path, std::span<const std::string_view> pieces,
                      TemporaryKind temporaryKind = TemporaryKind::Unnamed,
                      std::optional<unsigned> permissions = std::nullopt,
                      const std::optional<FileStamp>& expected = std::nullopt,
                      const KeepReplaced& keepReplaced = {});
inline FileStamp replaceFile(const std::string& path,
                             std::initializer_list<std::string_view> pieces,
                             TemporaryKind temporaryKind = TemporaryKind::Unnamed,
                             std::optional<unsigned> permissions = std::nullopt,
                             const std::optional<FileStamp>& expected = std::nullopt,
                             const KeepReplaced& keepReplaced = {})
{
    return replaceFile(path, std::span(pieces.begin(), pieces.size()), temporaryKind, permissions,
                       expected, keepReplaced);
}

// replaceFile for bytes that are made while they are written, so that they
// never need to be in memory at once: `produce` hands them piece by piece to
// the writer it is given, which throws FileError when a write fails. The
// steps and guarantees are replaceFile's, with the temporary file unnamed
// where the file system allows it. When `produce` returns false (it was
// cancelled), nothing is written: the temporary file goes and the target
// stays as it was, and nullopt is returned. Writing in place (see
// replaceFile) gathers the bytes in memory first, since the room must be
// reserved before the old bytes change. Exceptions of `produce` leave the
// target as it was and are passed on.
using PieceWriter = std::function<void(std::string_view)>;
using Producer = std::function<bool(const PieceWriter&)>;
std::optional<FileStamp> replaceFileWith(const std::string& path, const Producer& produce,
                                         std::optional<unsigned> permissions = std::nullopt);

// What a file created for the user gets: read and write for its owner only.
inline constexpr unsigned kPrivateFilePermissions = 0600;
inline constexpr unsigned kPrivateFolderPermissions = 0700;

// Creates the folder `path` for its owner alone (0700 whatever the umask)
// unless something already has that name, which is left as it is. Returns 0,
// or the errno of the failed mkdir (EEXIST when the name is taken).
int createPrivateFolder(const std::string& path);

// The folder part of `path` up to and including its last "/", or "" when
// there is none.
std::string_view folderOf(std::string_view path);

} // namespace pagewren::fileio
