#pragma once

// Which files under a diary folder are entries: the path rule of
// entry_path.h read backwards over the folders on disk. Plain C++ and POSIX;
// no Qt.

#include "storage/conflict_copies.h"
#include "storage/entry_path.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

namespace pagewren {

struct EntryFile {
    EntryDate date;
    std::string path; // entryPath(folder, date)
};

struct EntryListing {
    std::vector<EntryFile> entries; // newest first
    // Copies a sync tool left beside the entries (see conflict_copies.h),
    // newest day first, a day's copies oldest first.
    std::vector<ConflictCopy> copies;
    // Folders of the diary's tree that could not be opened and listed; what
    // they hold is not in `entries`.
    std::size_t unreadableFolders = 0;
};

// Every entry under `folder`, that is every file that loadEntry would load:
// a regular file (or a link to one) at entryPath(folder, date) for some day.
// Anything else in the tree, a folder named like an entry among it, is left
// out. `folder` is used as entryPath uses it, with nothing added after it, so
// "/home/me/diary" lists "/home/me/diary2026/..." just as saving wrote it. A
// diary folder that does not exist yet holds no entries; a folder of the tree
// that cannot be read is counted and skipped. Never throws FileError. Safe to
// call from any thread; reads and writes nothing but the folders' listings.
EntryListing listEntries(const std::string& folder);

// The days of one month that have an entry, ascending, found with a single
// listing of the month's folder: the entries listEntries would list for that
// month, less those that hold nothing but blanks and line breaks (an emptied
// day that was saved is not a written day; its file stays). A month folder that is missing or
// cannot be listed yields no days: the calendar's marks are a hint, never an error. Never throws
// FileError.
std::vector<int> entryDaysInMonth(const std::string& folder, int year, int month);

// The days of one month, ascending, for which `dayOf` finds an item of the
// month's folder under `folder`: it gets the year's and the month's folder
// names, the open month folder and one item of it, and answers the date the
// item stands for, if any. A month folder that is missing or cannot be
// listed yields no days.
using MonthItemDay = std::function<std::optional<EntryDate>(const std::string& yearText,
                                                            const std::string& monthName,
                                                            DIR* monthFolder, const dirent* item)>;
std::vector<int> daysInMonthFolder(const std::string& folder, int year, int month,
                                   const MonthItemDay& dayOf);

} // namespace pagewren
