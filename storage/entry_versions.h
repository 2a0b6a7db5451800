#pragma once

// Earlier versions of each day's entry: what a save replaced, or what
// deleting a day removed, kept beside the diary so the user can go back.
// Plain C++ and POSIX; no Qt.
//
// Where: the diary folder text with "versions/" appended (as the year folders
// are appended to it), then the day's year and month folders spelt as the
// entries' are, then a folder per day:
//
//   <folder>versions/2026/12-december/2026-12-15/2026-12-20 09-12-44.txt
//
// Each file is named after the local time its bytes were saved (the replaced
// file's modification time), then the tag of the computer that kept it in
// brackets (see machine_tag.h), with " (2)", " (3)"... for several in one
// second, and holds those bytes unchanged:
//
//   2026-12-20 09-12-44 [k3x9ab].txt   2026-12-20 09-12-44 [k3x9ab] (2).txt
//
// Names without a tag (kept before computers were told apart, or where no
// tag could be kept) list and restore alike, and count as this computer's. The versions folder is
// not a year folder, so listing, marks and Find never look into it.
//
// How: a save links the file it replaces into the day's version folder just
// before its rename, so keeping a version writes no byte; where the file
// system refuses the link (another file system mounted there, no hard links),
// the bytes are copied instead. New folders are 0700 and copies 0600: a
// diary is its owner's alone.
//
// Inside the diary only: the diary folder may be shared or synced, so nothing
// here writes, removes or reads through a symbolic link below it. The
// versions folder and the year, month and day folders under it are opened
// one level at a time, each relative to the descriptor of the one above and
// with O_NOFOLLOW, and every version file is made, listed, read and removed
// relative to the day folder's descriptor without following a link. Where a
// level is a link (even to a folder inside the diary), a file or a FIFO, no
// version is kept there, none is listed and none removed; the save itself
// goes on (see keepReplacedVersion and saveEntry). The diary folder itself
// may be a link, as for the entries.
//
// Kept: every version saved in the last 14 days, then the newest of each day
// up to 92 days back, then the newest of each month. Each computer applies the
// rule to its own versions only (its tag's and the untagged): a diary synced
// between computers keeps what each made, whatever the other's clock says. The rule is applied to
// one day's versions whenever that day is saved or deleted, so the work per
// save stays small and the number of versions of a day stays bounded.
//
// Threading: every call runs on the caller's thread and keeps no state.

#include "storage/entry_path.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewren {

inline constexpr const char* kVersionsFolderName = "versions/";

// A moment in local time, to the second.
struct VersionStamp {
    EntryDate date;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    bool operator==(const VersionStamp&) const = default;
};

// The local time of `secondsSinceEpoch`.
VersionStamp localStamp(std::int64_t secondsSinceEpoch);

// folder + "versions/" + year + "/" + month folder + "/" + "YYYY-MM-DD/".
std::string versionFolderPath(std::string_view folder, EntryDate date);

// "2026-12-20 09-12-44.txt"; a machine tag adds " [tag]", number 2 and up
// " (N)", in that order before ".txt".
std::string versionFileName(const VersionStamp& stamp, unsigned number = 1,
                            std::string_view machine = {});

// The stamp a version's file name stands for, or nothing when the name is
// not one versionFileName makes.
std::optional<VersionStamp> versionStampOf(std::string_view fileName);

struct EntryVersion {
    std::string path;
    VersionStamp savedAt;
    std::int64_t size = 0; // bytes
    std::string machine;   // the tag of the computer that kept it; "" when untagged
};

// The versions of `date`, newest first. Files whose names are not versions'
// and anything that is not a regular file (links included) are left out; a
// missing or unreadable folder, or a link anywhere on the way from the diary
// folder to the day's version folder, gives none. Never throws.
std::vector<EntryVersion> listVersions(const std::string& folder, EntryDate date);

// The text of `version` (one that listVersions gave for `folder` and `date`),
// read as readEntryText reads an entry, but through the version folders'
// descriptors and without following a link at any level or at the file
// itself. Returns nothing when it is gone. Throws FileError("Unable to open
// file \"path\"") when it cannot be read: a link, FIFO or device in its
// place, a link on the way to it, or a path that is not a version of that
// day.
std::optional<std::string> readVersionText(const std::string& folder, EntryDate date,
                                           const EntryVersion& version);

// The first line of `version` that holds more than blanks, at most
// `longest` bytes of it, read as readVersionText reads but no further than
// that line (see readFirstLineIn): what a list of versions shows of each.
// "" when it has only blank lines; nothing when it is gone. Throws as
// readVersionText does.
std::optional<std::string> readVersionFirstLine(const std::string& folder, EntryDate date,
                                                const EntryVersion& version,
                                                std::size_t longest = 1024);

// Which of a day's versions the retention rule removes when `today` is the
// local date: indices into `stamps` (in any order). Versions dated after
// `today` (a clock set back) are all kept.
std::vector<std::size_t> versionsToDrop(const std::vector<VersionStamp>& stamps, EntryDate today);

// Applies the retention rule to the versions of `date`. Only regular files
// opened (O_NOFOLLOW) in the day's own version folder, reached as above, are
// removed, by unlinkat relative to that folder's descriptor: nothing outside
// the diary, and nothing through a link. Best effort: a version that cannot
// be removed stays. Never throws.
void pruneVersions(const std::string& folder, EntryDate date, EntryDate today);

// The save path's step: keeps the entry file a save of `date` is about to
// replace as its newest version. `replacedFd` is the replaced file, open and
// locked by the save; `overwrittenInPlace` says the save will write into that
// very file, so a link would change with it and only a copy keeps the bytes.
// Returns whether a version was kept: false also when a link, file or FIFO
// stands where one of the version folders should be (nothing is then written
// anywhere). Never throws: a save never fails because its version could not
// be kept (saveEntry's confirmation then says so).
bool keepReplacedVersion(const std::string& folder, EntryDate date, const std::string& replacedPath,
                         int replacedFd, bool overwrittenInPlace) noexcept;

// Keeps `bytes`, the text an entry of `date` held until another program
// replaced it, as a version saved at `savedAtSeconds` (the replaced file's
// modification time), unless a version of that time with those very bytes is
// there already (the program that replaced it kept it). Returns whether the
// text is kept. Never throws.
bool keepTextAsVersion(const std::string& folder, EntryDate date, std::string_view bytes,
                       std::int64_t savedAtSeconds) noexcept;

// Removes the entry file of `date` after keeping it as a version, then
// applies the retention rule. Returns false when the day has no entry file.
// Throws FileError ("Access denied" when the file is not a regular file, is
// held by another process, or cannot be kept as a version or removed;
// "Invalid filename" for a folder holding a NUL byte); the entry then stays.
bool deleteEntry(const std::string& folder, EntryDate date);

// The same for any file of the day at `path` (a sync tool's copy of the
// entry): kept as a version of `date`, removed, the day's versions thinned.
bool retireToVersions(const std::string& folder, EntryDate date, const std::string& path);

} // namespace pagewren
