#pragma once

// Copies of a day's entry that a sync tool left beside it when two computers
// changed the day at the same time. The tool keeps one text under the entry's
// name and renames the other; the diary shows such a copy with its day and
// leaves it where it is until the user decides. Plain C++ and POSIX; no Qt.
//
// The names, one row per tool (<name> is the entry's name without ".txt"):
//
//   Syncthing  <name>.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.txt  DEVICE: 7 letters A-Z or 2-7
//   Nextcloud  <name> (conflicted copy YYYY-MM-DD HHMMSS).txt
//   Dropbox    <name> (<who>'s conflicted copy YYYY-MM-DD).txt  who: not empty, no "/"
//
// (<name> holds no " (": the diary's names never do.)
//
// conflictCopyFileName builds a row's name and conflictCopyNameOf reads one
// back: one table, both directions. Everything but the listing and
// retireConflictCopy works on text alone.

#include "storage/entry_path.h"
#include "storage/entry_versions.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewren {

enum class ConflictTool { Syncthing, Nextcloud, Dropbox };

struct ConflictCopyName {
    ConflictTool tool = ConflictTool::Syncthing;
    std::string stem; // the entry's name without ".txt": "2026-12-09"
    // When the tool made the copy, as its name says; Dropbox-style names
    // carry the date only (the time is then 00:00:00 and hasTime false).
    VersionStamp madeAt;
    bool hasTime = true;
    // Syncthing: the short id of the device whose text the copy holds;
    // Dropbox: whose copy it is; Nextcloud: empty.
    std::string source;
    bool operator==(const ConflictCopyName&) const = default;
};

// The file name of a copy. Its fields must be ones conflictCopyNameOf can
// give back (a 7-letter device, a who without "/" and "'s conflicted copy ").
std::string conflictCopyFileName(const ConflictCopyName& name);

// The copy a file name stands for, or nothing when it is no row's spelling
// (other digits, a day or time that does not exist, another extension).
std::optional<ConflictCopyName> conflictCopyNameOf(std::string_view fileName);

struct ConflictCopy {
    EntryDate date; // the day whose entry it is a copy of
    std::string path;
    ConflictCopyName name;
    bool operator==(const ConflictCopy&) const = default;
};

// Whether `a` was made before `b` by the times in their names (then by path).
bool madeBefore(const ConflictCopy& a, const ConflictCopy& b);

// The copies of `date`'s entry in its month folder (regular files or links to
// one, as entries are), oldest first by the time in their names. A missing
// or unreadable folder gives none. Never throws.
std::vector<ConflictCopy> listConflictCopies(const std::string& folder, EntryDate date);

// The days of one month that have a copy, ascending, from one listing of the
// month's folder. Never throws.
std::vector<int> conflictDaysInMonth(const std::string& folder, int year, int month);

// The copy's day, when `fileName` in the month folder `monthFolder` of the
// year folder `yearFolder` is a copy of an entry of that month.
std::optional<EntryDate> conflictCopyDateOf(std::string_view yearFolder,
                                            std::string_view monthFolder,
                                            std::string_view fileName);

// Ends a copy once the user has chosen: its bytes are kept as an earlier
// version of its day (a link, so nothing is written), then its file is
// removed. Throws FileError ("Access denied" when it is no regular file, is
// held by another program, or cannot be kept as a version or removed); the
// copy then stays. Returns false when it is already gone.
bool retireConflictCopy(const std::string& folder, const ConflictCopy& copy);

} // namespace pagewren
