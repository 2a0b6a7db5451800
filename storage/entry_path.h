#pragma once

// Where a day's entry lives under a diary folder, and which day a name found
// there belongs to: one rule, written here in both directions.
//
//   <folder><year>/<MM-monthname>/<year>-<MM>-<DD>.txt
//
// The folder text is used exactly as the user typed it, with nothing added
// after it, so "/home/me/diary" puts its year folders beside itself as
// "/home/me/diary2026". October's folder is spelt "10-octobar", as the
// diaries already on disk spell it. The year has no leading zeros; month and
// day have two digits. Everything here works on text alone: nothing touches
// the disk, nothing keeps state, and every function is safe on any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pagewren {

// A calendar day as the entry store sees it.
struct EntryDate {
    std::uint16_t year = 0;
    std::uint16_t month = 0; // 1-12
    std::uint16_t day = 0;   // 1-31
    bool operator==(const EntryDate&) const = default;
};

// Whether the day exists in the proleptic Gregorian calendar.
bool isCalendarDay(EntryDate date);

// ---- building a path ----

// "01-january" ... "12-december" (October's is "10-octobar"). Throws
// std::out_of_range for a month outside 1-12.
std::string monthFolderName(int month);

// "2026-10-05.txt".
std::string entryFileName(EntryDate date);

// folder + year + "/" + month folder: the folder that holds the day's entry.
std::string monthFolderPath(std::string_view folder, EntryDate date);

// folder + year + "/" + month folder + "/" + entryFileName(date), with
// nothing inserted after `folder`.
std::string entryPath(std::string_view folder, EntryDate date);

// ---- reading one back ----

// Where entryPath puts the year folders of `folder`: inside `parent` (the
// folder text up to and with its last "/", or "" for the working directory),
// under names that are `namePrefix` (what follows that "/") followed by the
// year. "/home/me/diary/" gives "/home/me/diary/" and ""; "/home/me/diary"
// gives "/home/me/" and "diary"; "" gives "" and "".
struct YearFolderPlace {
    std::string parent;
    std::string namePrefix;
};
YearFolderPlace yearFolderPlace(std::string_view folder);

// The year a year folder's name (without the folder's name prefix) stands
// for: decimal digits without sign or leading zero, 1 to 65535; else nothing.
std::optional<std::uint16_t> yearOfFolderName(std::string_view name);

// The month whose folder is spelt `name` exactly as monthFolderName spells
// it, or nothing.
std::optional<int> monthOfFolderName(std::string_view name);

// The day whose entry file is `fileName` inside the month folder
// `monthFolder` of the year folder `yearFolder` (named as entryPath names
// them: "2026", "10-octobar", "2026-10-05.txt"), or nothing when these names
// are not an entry's: a year with a sign or a leading zero, a month folder
// spelt otherwise, a file name whose year or month differ from its folders',
// or a day the month does not have (2026-02-30.txt).
std::optional<EntryDate> entryDateOf(std::string_view yearFolder, std::string_view monthFolder,
                                     std::string_view fileName);

} // namespace pagewren
