/*
 * Walks a diary's year, month and file levels with readdir, turning names back into dates through
 * the parsers of entry_path.h. listEntries covers the whole tree, counts the folders that would
 * not open and sorts what it found; entryDaysInMonth goes through daysInMonthFolder to a single
 * month folder and also looks into the files there. Item types and contents are looked up relative
 * to the open directory stream, so they belong to the folder being listed even if its path is
 * renamed meanwhile.
 */
#include "storage/entry_index.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

// unique_ptr does not run its deleter on a null pointer, so a failed opendir never reaches
// closedir.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// What a folder entry is, following a symbolic link as opening it would.
enum class Kind { Folder, File, Other };

// Takes the type from the listing where the file system gives one and spends a system call only on
// links and unknown types. Sockets, devices and pipes come out as Other.
Kind kindOf(DIR* dir, const dirent* item)
{
    switch (item->d_type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_REG:
        return Kind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(::dirfd(dir), item->d_name, &info, 0) != 0)
            return Kind::Other; // a dangling link loads nothing
        if (S_ISDIR(info.st_mode))
            return Kind::Folder;
        return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
    }
    default:
        return Kind::Other;
    }
}

// Opens a folder of the tree; counts it when it is there but unreadable. A
// folder that vanished since it was listed is simply gone.
Dir openFolder(const std::string& path, std::size_t& unreadable)
{
    // yearFolderPlace gives an empty parent when the folder text has no slash; opendir fails on an
    // empty string, so the working directory is opened as ".".
    Dir dir(::opendir(path.empty() ? "." : path.c_str()));
    if (!dir && errno != ENOENT && errno != ENOTDIR)
        ++unreadable;
    return dir;
}

bool isDots(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Whether a file holds anything but blanks and line breaks. Reads only until
// the first such byte, which in a written entry is among the first few. A
// file that cannot be read counts as written: it may well be.
bool holdsMoreThanBlanks(DIR* dir, const char* name)
{
    // O_NONBLOCK keeps the open from hanging if the name has become a pipe since kindOf saw a
    // regular file; reads of regular files are not affected.
    const int fd = ::openat(::dirfd(dir), name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;
    char buffer[512];
    bool written = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            written = true;
            break;
        }
        // The end was reached with nothing but blanks, so an empty file also answers false.
        if (got == 0)
            break;
        // Only these six ASCII characters are blanks here. A file holding just a no-break space
        // (bytes C2 A0) counts as written.
        written = std::any_of(buffer, buffer + got, [](char c) {
            return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f';
        });
        if (written)
            break;
    }
    ::close(fd);
    return written;
}

} // namespace

EntryListing listEntries(const std::string& folder)
{
    EntryListing listing;
    const YearFolderPlace place = yearFolderPlace(folder);
    const std::string_view prefix = place.namePrefix;

    Dir top = openFolder(place.parent, listing.unreadableFolders);
    if (!top)
        return listing;
    while (const dirent* yearItem = ::readdir(top.get())) {
        // For "/home/me/diary" the prefix is "diary": "diary2026" passes and leaves "2026". With a
        // trailing slash the prefix is empty and yearOfFolderName alone does the choosing.
        const std::string_view name = yearItem->d_name;
        if (!name.starts_with(prefix) || isDots(yearItem->d_name))
            continue;
        // A view into the item readdir returned, valid until the next readdir on the same stream.
        // The inner loops read other streams, so it holds through the whole year.
        const std::string_view yearText = name.substr(prefix.size());
        if (!yearOfFolderName(yearText) || kindOf(top.get(), yearItem) != Kind::Folder)
            continue;
        const std::string yearPath = folder + std::string(yearText);
        Dir yearDir = openFolder(yearPath, listing.unreadableFolders);
        if (!yearDir)
            continue;
        while (const dirent* monthItem = ::readdir(yearDir.get())) {
            const std::string_view monthName = monthItem->d_name;
            if (!monthOfFolderName(monthName) || kindOf(yearDir.get(), monthItem) != Kind::Folder)
                continue;
            const std::string monthPath = yearPath + "/" + std::string(monthName) + "/";
            Dir monthDir = openFolder(monthPath, listing.unreadableFolders);
            if (!monthDir)
                continue;
            while (const dirent* fileItem = ::readdir(monthDir.get())) {
                // The exact entry name is tried first; only a name that fails it is tested as a
                // conflict copy, so no file lands in both lists.
                std::optional<EntryDate> date = entryDateOf(yearText, monthName, fileItem->d_name);
                const bool copy = !date;
                if (copy)
                    date = conflictCopyDateOf(yearText, monthName, fileItem->d_name);
                if (!date || kindOf(monthDir.get(), fileItem) != Kind::File)
                    continue;
                // The dereference needs conflictCopyNameOf to have a value for each name in which
                // conflictCopyDateOf found a date.
                if (copy)
                    listing.copies.push_back({*date, monthPath + fileItem->d_name,
                                              *conflictCopyNameOf(fileItem->d_name)});
                else
                    listing.entries.push_back({*date, monthPath + fileItem->d_name});
            }
        }
    }
    // readdir promises no order. Days compare in reverse to put the newest first, while copies of
    // one day fall back to madeBefore.
    std::sort(listing.copies.begin(), listing.copies.end(),
              [](const ConflictCopy& a, const ConflictCopy& b) {
                  const auto dayA = std::tie(a.date.year, a.date.month, a.date.day);
                  const auto dayB = std::tie(b.date.year, b.date.month, b.date.day);
                  return dayA != dayB ? dayA > dayB : madeBefore(a, b);
              });
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const EntryFile& a, const EntryFile& b) {
                  return std::tie(a.date.year, a.date.month, a.date.day) >
                         std::tie(b.date.year, b.date.month, b.date.day);
              });
    return listing;
}

std::vector<int> entryDaysInMonth(const std::string& folder, int year, int month)
{
    return daysInMonthFolder(folder, year, month,
                             [](const std::string& yearText, const std::string& monthName,
                                DIR* monthFolder, const dirent* item) -> std::optional<EntryDate> {
                                 const std::optional<EntryDate> date =
                                     entryDateOf(yearText, monthName, item->d_name);
                                 // Cheapest test first: the file is opened only once its name and
                                 // type have passed.
                                 if (date && kindOf(monthFolder, item) == Kind::File &&
                                     holdsMoreThanBlanks(monthFolder, item->d_name))
                                     return date;
                                 return std::nullopt;
                             });
}

std::vector<int> daysInMonthFolder(const std::string& folder, int year, int month,
                                   const MonthItemDay& dayOf)
{
    std::vector<int> days;
    // Must come before the casts and monthFolderName below: year 65537 would wrap to 1 in sixteen
    // bits, and month 13 would throw.
    if (year < 1 || year > 0xFFFF || month < 1 || month > 12)
        return days;
    const std::string yearText = std::to_string(year);
    const std::string monthName = monthFolderName(month);
    const EntryDate first{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month), 1};
    const Dir dir(::opendir(monthFolderPath(folder, first).c_str()));
    if (!dir)
        return days;
    // Indexed by the day itself, slot 0 unused. Marking slots removes duplicates, such as two
    // items of the same day, and reading them back in order replaces a sort.
    bool seen[32] = {};
    while (const dirent* item = ::readdir(dir.get())) {
        const std::optional<EntryDate> date = dayOf(yearText, monthName, dir.get(), item);
        // The date comes from the caller's function, so its day is bounded before it indexes the
        // array.
        if (date && date->day >= 1 && date->day <= 31)
            seen[date->day] = true;
    }
    for (int day = 1; day <= 31; ++day) {
        if (seen[day])
            days.push_back(day);
    }
    return days;
}

} // namespace pagewren
