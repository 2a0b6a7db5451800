#include "storage/entry_versions.h"

#include "storage/entry_store.h"
#include "storage/file_error.h"
#include "storage/file_io.h"
#include "storage/machine_tag.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

// Every version of the last two weeks, the newest of each day up to about
// three months back, the newest of each month before that.
constexpr long kKeepEveryVersionDays = 14;
constexpr long kKeepOnePerDayDays = 92;
// A day saved more often than this in one second is not a person typing.
constexpr unsigned kMostVersionsPerSecond = 1000;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Days since the epoch of a calendar day, for ages in whole days.
long dayNumber(EntryDate date)
{
    std::tm day{};
    day.tm_year = date.year - 1900;
    day.tm_mon = date.month - 1;
    day.tm_mday = date.day;
    day.tm_hour = 12;
    return static_cast<long>(::timegm(&day) / 86400);
}

bool parseNumber(std::string_view text, unsigned& value)
{
    if (text.empty() || text.size() > 5)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// The stamp, the " (N)" number and the machine tag of a version's file name.
struct VersionName {
    VersionStamp stamp;
    unsigned number = 1;
    std::string machine;
};

std::optional<VersionName> parseVersionName(std::string_view name)
{
    const std::string_view whole = name;
    if (!name.ends_with(".txt"))
        return std::nullopt;
    name.remove_suffix(4);
    unsigned number = 1;
    if (name.ends_with(')')) {
        const std::size_t open = name.rfind(" (");
        if (open == std::string_view::npos ||
            !parseNumber(name.substr(open + 2, name.size() - open - 3), number) || number < 2)
            return std::nullopt;
        name = name.substr(0, open);
    }
    std::string machine;
    if (name.ends_with(']')) {
        const std::size_t open = name.rfind(" [");
        if (open == std::string_view::npos)
            return std::nullopt;
        machine = name.substr(open + 2, name.size() - open - 3);
        if (!isMachineTag(machine))
            return std::nullopt;
        name = name.substr(0, open);
    }
    const std::size_t space = name.find(' ');
    if (space == std::string_view::npos || name.size() - space != 9)
        return std::nullopt;
    const std::string_view day = name.substr(0, space);
    const std::string_view time = name.substr(space + 1);
    unsigned year = 0, month = 0, dayOfMonth = 0, hour = 0, minute = 0, second = 0;
    const std::size_t dash = day.find('-');
    if (dash == std::string_view::npos || day.size() - dash != 6 || day[dash + 3] != '-' ||
        time[2] != '-' || time[5] != '-')
        return std::nullopt;
    if (!parseNumber(day.substr(0, dash), year) || !parseNumber(day.substr(dash + 1, 2), month) ||
        !parseNumber(day.substr(dash + 4, 2), dayOfMonth) ||
        !parseNumber(time.substr(0, 2), hour) || !parseNumber(time.substr(3, 2), minute) ||
        !parseNumber(time.substr(6, 2), second))
        return std::nullopt;
    const EntryDate date{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                         static_cast<std::uint16_t>(dayOfMonth)};
    if (year == 0 || year > 65535 || !isCalendarDay(date) || hour > 23 || minute > 59 ||
        second > 60)
        return std::nullopt;
    const VersionStamp stamp{date, static_cast<std::uint8_t>(hour),
                             static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(second)};
    // Only the spelling versionFileName makes: no leading zeros, no "(1)".
    if (versionFileName(stamp, number, machine) != whole)
        return std::nullopt;
    return VersionName{stamp, number, std::move(machine)};
}

auto stampKey(const VersionStamp& stamp)
{
    return std::make_tuple(stamp.date.year, stamp.date.month, stamp.date.day, stamp.hour,
                           stamp.minute, stamp.second);
}

// Opening a level of the version folders: only a folder, never through a
// link (ELOOP), and never waiting on a FIFO named like one (ENOTDIR).
constexpr int kVersionLevelFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

// The day's version folder, opened one level at a time from the diary's
// folder (itself followed where it is a link, as for the entries): the
// versions folder, then the year, month and day folders, each relative to
// the one above and none through a link. With `create`, missing levels are
// made for their owner alone. Returns the open folder, or nothing with
// `error` set (ENOENT: a level is missing; ELOOP: a link is in the way;
// ENOTDIR: a file or FIFO is).
fileio::UniqueFd openVersionFolder(const std::string& folder, EntryDate date, bool create,
                                   int& error)
{
    error = 0;
    if (!fileio::isUsablePath(folder)) {
        error = EINVAL;
        return {};
    }
    const YearFolderPlace place = yearFolderPlace(folder);
    std::string versions = place.namePrefix + kVersionsFolderName;
    versions.pop_back(); // the "/"
    std::string day = entryFileName(date);
    day.resize(day.size() - 4); // ".txt"
    const std::string levels[] = {versions, std::to_string(date.year), monthFolderName(date.month),
                                  day};

    fileio::UniqueFd at(::open(place.parent.empty() ? "." : place.parent.c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at) {
        error = errno;
        return {};
    }
    for (const std::string& level : levels) {
        fileio::UniqueFd next(::openat(at.get(), level.c_str(), kVersionLevelFlags));
        if (!next && errno == ENOENT && create) {
            if (::mkdirat(at.get(), level.c_str(), fileio::kPrivateFolderPermissions) == 0) {
                next = fileio::UniqueFd(::openat(at.get(), level.c_str(), kVersionLevelFlags));
                // The umask can only take bits away, but one that takes the
                // owner's would leave a folder nobody can use. Only a folder
                // made here is changed.
                if (next)
                    (void)::fchmod(next.get(), fileio::kPrivateFolderPermissions);
            } else if (errno == EEXIST) {
                next = fileio::UniqueFd(::openat(at.get(), level.c_str(), kVersionLevelFlags));
            } else {
                error = errno;
                return {};
            }
        }
        if (!next) {
            error = errno;
            return {};
        }
        at = std::move(next);
    }
    return at;
}

std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// A second name for the replaced file in the open version folder `day`: no
// byte is written. Returns 0 or the errno of the refusal. A name that is
// taken (by a version, a link or anything else) is never replaced.
int linkVersion(int day, const VersionStamp& stamp, const std::string& replacedPath, int replacedFd)
{
    const std::string self = descriptorPath(replacedFd);
    for (unsigned number = 1; number <= kMostVersionsPerSecond; ++number) {
        const std::string name = versionFileName(stamp, number, machineTagForNewVersion());
        // Through the descriptor: the link names the very file the save holds
        // locked, even if its name was taken over meanwhile.
        if (::linkat(AT_FDCWD, self.c_str(), day, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        int error = errno;
        if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
            // No /proc: the file's name will do, held as it is by the save's lock.
            if (::linkat(AT_FDCWD, replacedPath.c_str(), day, name.c_str(), 0) == 0)
                return 0;
            error = errno;
        }
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

// Reads the replaced file's bytes through a descriptor of its own (the save's
// is open for writing only), making sure it is the same file.
std::optional<std::string> readReplaced(const std::string& replacedPath, int replacedFd,
                                        const struct stat& replaced)
{
    fileio::UniqueFd reader(::open(descriptorPath(replacedFd).c_str(), O_RDONLY | O_CLOEXEC));
    if (!reader)
        reader = fileio::UniqueFd(::open(replacedPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!reader || ::fstat(reader.get(), &info) != 0 || info.st_dev != replaced.st_dev ||
        info.st_ino != replaced.st_ino)
        return std::nullopt;
    std::string bytes;
    if (fileio::readAll(reader.get(), bytes, static_cast<std::size_t>(info.st_size)) != 0)
        return std::nullopt;
    return bytes;
}

// A copy is made where the replaced file could not be linked aside, and the
// entry's file is then replaced by the save: the copy's name is made to last
// through a power cut first. The entry folder's sync after the save's rename
// does not carry it on every file system (btrfs logs each folder apart), and
// without it a power cut could keep the new text and lose the one it
// replaced.
void syncVersionName(int day)
{
    (void)::fsync(day);
}

// The copy's bytes, mode and times, then an fsync. Returns whether all went.
bool fillCopy(int fd, std::string_view bytes, const struct stat& replaced)
{
    if (::fchmod(fd, fileio::kPrivateFilePermissions) != 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    const timespec times[2] = {replaced.st_atim, replaced.st_mtim};
    (void)::futimens(fd, times);
    // The copy's bytes are on the disk before its name appears and before
    // the save replaces the text it holds.
    return ::fsync(fd) == 0;
}

// Gives the filled copy `temporary` (named `temporaryName` in `day`) the
// first free version name; a name that is taken is never replaced.
bool nameCopy(int day, const std::string& temporaryName, const VersionStamp& stamp)
{
    for (unsigned number = 1; number <= kMostVersionsPerSecond; ++number) {
        const std::string name = versionFileName(stamp, number, machineTagForNewVersion());
        if (::renameat2(day, temporaryName.c_str(), day, name.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without RENAME_NOREPLACE: a name seen free is taken.
        // rename() replaces a name in `day`, never what a link there points to.
        struct stat taken {};
        if (::fstatat(day, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        return ::renameat(day, temporaryName.c_str(), day, name.c_str()) == 0;
    }
    return false;
}

// Where a link is refused or would be overwritten too: a copy, dated as the
// replaced file is, made in the open version folder `day` so that it lands
// nowhere else. Unnamed until it is whole where the file system allows it,
// else under a hidden name that is renamed.
bool writeVersion(int day, const VersionStamp& stamp, std::string_view bytes,
                  const struct stat& replaced)
{
    fileio::UniqueFd unnamed(
        ::openat(day, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, fileio::kPrivateFilePermissions));
    if (unnamed) {
        if (!fillCopy(unnamed.get(), bytes, replaced))
            return false;
        const std::string self = descriptorPath(unnamed.get());
        for (unsigned number = 1; number <= kMostVersionsPerSecond; ++number) {
            const std::string name = versionFileName(stamp, number, machineTagForNewVersion());
            if (::linkat(AT_FDCWD, self.c_str(), day, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                syncVersionName(day);
                return true;
            }
            if (errno != EEXIST)
                break; // no /proc, or no links here: a named copy instead
        }
    }
    static std::atomic<unsigned long> counter{0};
    const std::string temporaryName =
        ".version-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    fileio::UniqueFd named(::openat(day, temporaryName.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                    fileio::kPrivateFilePermissions));
    if (!named)
        return false;
    if (!fillCopy(named.get(), bytes, replaced) || !nameCopy(day, temporaryName, stamp)) {
        (void)::unlinkat(day, temporaryName.c_str(), 0);
        return false;
    }
    syncVersionName(day);
    return true;
}

bool copyVersion(int day, const VersionStamp& stamp, const std::string& replacedPath,
                 int replacedFd, const struct stat& replaced)
{
    const std::optional<std::string> bytes = readReplaced(replacedPath, replacedFd, replaced);
    return bytes && writeVersion(day, stamp, *bytes, replaced);
}

// The versions in the open version folder `day` (whose path is
// `versionFolder`), newest first: regular files named like versions, links
// and everything else left out.
std::vector<EntryVersion> versionsIn(int day, const std::string& versionFolder)
{
    // A descriptor of its own for the listing, which moves its position.
    const int listed = ::fcntl(day, F_DUPFD_CLOEXEC, 0);
    if (listed < 0)
        return {};
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listed));
    if (!dir) {
        ::close(listed);
        return {};
    }
    std::vector<std::pair<EntryVersion, unsigned>> found;
    while (const dirent* item = ::readdir(dir.get())) {
        const auto parsed = parseVersionName(item->d_name);
        if (!parsed)
            continue;
        struct stat info {};
        if (::fstatat(day, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        found.push_back({{versionFolder + item->d_name, parsed->stamp, info.st_size,
                          std::move(parsed->machine)},
                         parsed->number});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::make_pair(stampKey(a.first.savedAt), a.second) >
               std::make_pair(stampKey(b.first.savedAt), b.second);
    });
    std::vector<EntryVersion> versions;
    versions.reserve(found.size());
    for (auto& [version, number] : found)
        versions.push_back(std::move(version));
    return versions;
}

// Removes the version named `name` from the open version folder `day` if it
// is a regular file there (opened without following a link, and still the
// file under that name when it goes).
void removeVersion(int day, const std::string& name)
{
    const fileio::UniqueFd file(
        ::openat(day, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    struct stat named {};
    if (::fstatat(day, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return;
    (void)::unlinkat(day, name.c_str(), 0);
}

} // namespace

VersionStamp localStamp(std::int64_t secondsSinceEpoch)
{
    const auto seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return {{static_cast<std::uint16_t>(local.tm_year + 1900),
             static_cast<std::uint16_t>(local.tm_mon + 1),
             static_cast<std::uint16_t>(local.tm_mday)},
            static_cast<std::uint8_t>(local.tm_hour),
            static_cast<std::uint8_t>(local.tm_min),
            static_cast<std::uint8_t>(local.tm_sec)};
}

std::string versionFolderPath(std::string_view folder, EntryDate date)
{
    const std::string name = entryFileName(date);
    return monthFolderPath(std::string(folder) + kVersionsFolderName, date) + "/" +
           name.substr(0, name.size() - 4) + "/";
}

std::string versionFileName(const VersionStamp& stamp, unsigned number, std::string_view machine)
{
    char name[64];
    std::snprintf(name, sizeof name, "%u-%02u-%02u %02u-%02u-%02u", unsigned{stamp.date.year},
                  unsigned{stamp.date.month}, unsigned{stamp.date.day}, unsigned{stamp.hour},
                  unsigned{stamp.minute}, unsigned{stamp.second});
    std::string result(name);
    if (!machine.empty())
        result += " [" + std::string(machine) + "]";
    if (number > 1)
        result += " (" + std::to_string(number) + ")";
    return result + ".txt";
}

std::optional<VersionStamp> versionStampOf(std::string_view fileName)
{
    if (auto parsed = parseVersionName(fileName))
        return parsed->stamp;
    return std::nullopt;
}

std::vector<EntryVersion> listVersions(const std::string& folder, EntryDate date)
{
    try {
        int error = 0;
        const fileio::UniqueFd day = openVersionFolder(folder, date, false, error);
        if (!day)
            return {};
        return versionsIn(day.get(), versionFolderPath(folder, date));
    } catch (...) {
        return {};
    }
}

namespace {

// Opens the day's version folder for `version` and reads it with `read`.
template <typename Read>
auto readVersionWith(const std::string& folder, EntryDate date, const EntryVersion& version,
                     Read read) -> decltype(read(0, std::string()))
{
    const std::string failure = "Unable to open file \"" + version.path + "\"";
    const std::string_view name =
        std::string_view(version.path).substr(fileio::folderOf(version.path).size());
    if (versionFolderPath(folder, date) + std::string(name) != version.path ||
        !versionStampOf(name))
        throw FileError(failure);
    int error = 0;
    const fileio::UniqueFd day = openVersionFolder(folder, date, false, error);
    if (!day) {
        if (error == ENOENT)
            return std::nullopt;
        throw FileError(failure);
    }
    return read(day.get(), std::string(name));
}

} // namespace

std::optional<std::string> readVersionText(const std::string& folder, EntryDate date,
                                           const EntryVersion& version)
{
    return readVersionWith(folder, date, version, [&](int day, const std::string& name) {
        return readEntryTextIn(day, name, version.path, false);
    });
}

std::optional<std::string> readVersionFirstLine(const std::string& folder, EntryDate date,
                                                const EntryVersion& version, std::size_t longest)
{
    return readVersionWith(folder, date, version, [&](int day, const std::string& name) {
        return readFirstLineIn(day, name, version.path, false, longest);
    });
}

std::vector<std::size_t> versionsToDrop(const std::vector<VersionStamp>& stamps, EntryDate today)
{
    std::vector<std::size_t> newestFirst(stamps.size());
    for (std::size_t at = 0; at < stamps.size(); ++at)
        newestFirst[at] = at;
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [&](std::size_t a, std::size_t b) {
        return stampKey(stamps[a]) > stampKey(stamps[b]);
    });

    const long todayNumber = dayNumber(today);
    // The day or the month a kept version stands for; a later one of the
    // same period is an older version and goes.
    std::set<std::pair<int, long>> periodsKept;
    std::vector<std::size_t> drop;
    for (std::size_t at : newestFirst) {
        const EntryDate date = stamps[at].date;
        const long age = todayNumber - dayNumber(date);
        if (age < kKeepEveryVersionDays)
            continue;
        const std::pair<int, long> period =
            age < kKeepOnePerDayDays ? std::make_pair(0, dayNumber(date))
                                     : std::make_pair(1, long{date.year} * 12 + date.month);
        if (!periodsKept.insert(period).second)
            drop.push_back(at);
    }
    std::sort(drop.begin(), drop.end());
    return drop;
}

void pruneVersions(const std::string& folder, EntryDate date, EntryDate today)
{
    try {
        int error = 0;
        const fileio::UniqueFd day = openVersionFolder(folder, date, false, error);
        if (!day)
            return;
        const std::vector<EntryVersion> versions =
            versionsIn(day.get(), versionFolderPath(folder, date));
        // Only this computer's own: another's are pruned there, by its clock.
        const std::string thisComputer = machineTag();
        std::vector<const EntryVersion*> own;
        std::vector<VersionStamp> stamps;
        for (const EntryVersion& version : versions) {
            if (version.machine.empty() || version.machine == thisComputer) {
                own.push_back(&version);
                stamps.push_back(version.savedAt);
            }
        }
        for (std::size_t at : versionsToDrop(stamps, today)) {
            const std::string& path = own[at]->path;
            removeVersion(day.get(), path.substr(fileio::folderOf(path).size()));
        }
    } catch (...) {
        // Out of memory: the versions stay for a later save.
    }
}

bool keepReplacedVersion(const std::string& folder, EntryDate date, const std::string& replacedPath,
                         int replacedFd, bool overwrittenInPlace) noexcept
{
    try {
        struct stat replaced {};
        if (::fstat(replacedFd, &replaced) != 0)
            return false;
        const VersionStamp stamp = localStamp(replaced.st_mtim.tv_sec);
        // Nothing under the versions folder is reached through a link: a link,
        // file or FIFO in the way keeps no version, and the save goes on.
        int error = 0;
        const fileio::UniqueFd day = openVersionFolder(folder, date, true, error);
        if (!day)
            return false;
        if (!overwrittenInPlace && linkVersion(day.get(), stamp, replacedPath, replacedFd) == 0)
            return true;
        return copyVersion(day.get(), stamp, replacedPath, replacedFd, replaced);
    } catch (...) {
        // Out of memory while naming a version: the save goes on without it.
        return false;
    }
}

bool keepTextAsVersion(const std::string& folder, EntryDate date, std::string_view bytes,
                       std::int64_t savedAtSeconds) noexcept
{
    try {
        const VersionStamp stamp = localStamp(savedAtSeconds);
        // Kept already: the diary that replaced it keeps its own version, and
        // the sync may have brought that one here first.
        for (const EntryVersion& version : listVersions(folder, date)) {
            if (version.savedAt == stamp &&
                version.size == static_cast<std::int64_t>(bytes.size())) {
                std::string kept;
                fileio::UniqueFd file(
                    ::open(version.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
                if (file && fileio::readAll(file.get(), kept, bytes.size()) == 0 && kept == bytes)
                    return true;
            }
        }
        int error = 0;
        const fileio::UniqueFd day = openVersionFolder(folder, date, true, error);
        if (!day)
            return false;
        struct stat times {};
        times.st_mtim.tv_sec = static_cast<time_t>(savedAtSeconds);
        times.st_atim = times.st_mtim;
        return writeVersion(day.get(), stamp, bytes, times);
    } catch (...) {
        return false;
    }
}

bool deleteEntry(const std::string& folder, EntryDate date)
{
    if (!fileio::isUsablePath(folder))
        throw FileError("Invalid filename");
    return retireToVersions(folder, date, entryPath(folder, date));
}

bool retireToVersions(const std::string& folder, EntryDate date, const std::string& path)
{
    if (!fileio::isUsablePath(folder) || !fileio::isUsablePath(path))
        throw FileError("Invalid filename");
    fileio::UniqueFd entry(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!entry) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throwFileError(errno, FileOperation::Write);
    }
    struct stat info {};
    if (::fstat(entry.get(), &info) != 0)
        throwFileError(errno, FileOperation::Write);
    if (S_ISDIR(info.st_mode))
        return false; // a folder named like the entry is not an entry
    if (!S_ISREG(info.st_mode))
        throwFileError(EACCES, FileOperation::Write);
    // As a save does: a reader or writer elsewhere keeps the file.
    if (int error = entry.lock(true))
        throwFileError(error, FileOperation::Write);
    if (!keepReplacedVersion(folder, date, path, entry.get(), false))
        throwFileError(EACCES, FileOperation::Write);
    if (::unlink(path.c_str()) != 0)
        throwFileError(errno, FileOperation::Write);
    const std::string monthPath(fileio::folderOf(path));
    fileio::UniqueFd monthFolder(
        ::open(monthPath.empty() ? "." : monthPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The deletion lasts through a power cut, as a save's new name does; its
    // text was kept as a version first.
    if (monthFolder)
        (void)::fsync(monthFolder.get());
    pruneVersions(folder, date, localStamp(std::time(nullptr)).date);
    return true;
}

} // namespace pagewren
