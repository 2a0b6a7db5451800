/*
 * Checks the mapping between a day and the path of its entry file in both directions. A table of
 * paths fixes the exact spelling, the month names are checked one by one, and a sweep over many
 * days is compared with the standard calendar. Paths are built by entryPath and read back by
 * dateOfPath, a helper that splits the path and leaves the verdict to entryDateOf. The folder text
 * runs into the year with nothing put between them.
 */
#include "storage/entry_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pagewren {

// How a failing expectation shows a day.
void PrintTo(const EntryDate& date, std::ostream* out)
{
    // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace
    // of EntryDate, outside the unnamed one below. The year has no padding: year 999 shows as
    // 999-01-02.
    char text[32];
    std::snprintf(text, sizeof text, "%u-%02u-%02u", date.year, date.month, date.day);
    *out << text;
}

namespace {

// Reads `path` back as the listing of `folder` does: where the year folders
// of the folder sit, then the year, month and file names below them.
std::optional<EntryDate> dateOfPath(std::string_view folder, std::string_view path)
{
    const YearFolderPlace place = yearFolderPlace(folder);
    const std::string start = place.parent + place.namePrefix;
    if (!path.starts_with(start))
        return std::nullopt;
    // The check above makes this offset valid. With folder "C:/diary" and path
    // "C:/diary/2012/09-september/2012-09-05.txt" the rest begins with a slash, so the year name
    // comes out empty and no day is read.
    std::string_view rest = path.substr(start.size());
    const std::size_t first = rest.find('/');
    const std::size_t second = first == rest.npos ? rest.npos : rest.find('/', first + 1);
    if (second == rest.npos)
        return std::nullopt;
    // For "2012/09-september/2012-09-05.txt" the slashes are at 4 and 17, so the month name is the
    // 12 characters from 5 and the file name starts at 18. The last part keeps any further slash:
    // "x/2026-10-05.txt" is passed on whole and must be refused as a file name.
    return entryDateOf(rest.substr(0, first), rest.substr(first + 1, second - first - 1),
                       rest.substr(second + 1));
}

constexpr std::optional<EntryDate> kNone = std::nullopt;

TEST(EntryPath, EachDayHasOnePathAndOnlyThatPathReadsBackAsTheDay)
{
    // A row with a day: building gives the path, and reading it back gives
    // the day. A row without: the path is no entry's.
    struct Case {
        std::string folder;
        std::string path;
        std::optional<EntryDate> date;
    };
    // Many rows are near pairs that differ in one rule: 2000 divides by 400 and has a 29 February,
    // while 1900 does not and has none.
    const Case cases[] = {
        // the folder as typed, nothing added after it
        {"C:/diary/", "C:/diary/2012/09-september/2012-09-05.txt", EntryDate{2012, 9, 5}},
        {"D:/notes/", "D:/notes/2013/01-january/2013-01-01.txt", EntryDate{2013, 1, 1}},
        {"C:/diary", "C:/diary2012/09-september/2012-09-05.txt", EntryDate{2012, 9, 5}},
        {"C:/diary", "C:/diary/2012/09-september/2012-09-05.txt", kNone},
        {"notes", "notes2012/09-september/2012-09-05.txt", EntryDate{2012, 9, 5}},
        {"", "2012/09-september/2012-09-05.txt", EntryDate{2012, 9, 5}},
        {"/home/me/diary/", "/home/me/other/2012/09-september/2012-09-05.txt", kNone},
        // October's folder is "10-octobar"
        {"/home/me/diary/", "/home/me/diary/2024/10-octobar/2024-10-31.txt",
         EntryDate{2024, 10, 31}},
        {"/d/", "/d/2026/10-october/2026-10-05.txt", kNone},
        {"/d/", "/d/2012/12-december/2012-12-31.txt", EntryDate{2012, 12, 31}},
        // leap days and month lengths
        {"/d/", "/d/2024/02-february/2024-02-29.txt", EntryDate{2024, 2, 29}},
        {"/d/", "/d/2000/02-february/2000-02-29.txt", EntryDate{2000, 2, 29}},
        {"/d/", "/d/2023/02-february/2023-02-29.txt", kNone},
        {"/d/", "/d/1900/02-february/1900-02-29.txt", kNone},
        {"/d/", "/d/2026/02-february/2026-02-30.txt", kNone},
        {"/d/", "/d/2026/01-january/2026-01-31.txt", EntryDate{2026, 1, 31}},
        {"/d/", "/d/2012/09-september/2012-09-30.txt", EntryDate{2012, 9, 30}},
        {"/d/", "/d/2012/09-september/2012-09-31.txt", kNone},
        {"/d/", "/d/2026/04-april/2026-04-31.txt", kNone},
        {"/d/", "/d/2026/10-octobar/2026-10-00.txt", kNone},
        // years: no sign, no leading zero, as many digits as they take
        {"/d/", "/d/999/01-january/999-01-01.txt", EntryDate{999, 1, 1}},
        {"/d/", "/d/999/12-december/0999-12-31.txt", kNone},
        {"/d/", "/d/10000/12-december/10000-12-25.txt", EntryDate{10000, 12, 25}},
        {"/d/", "/d/02026/10-octobar/02026-10-05.txt", kNone},
        {"/d/", "/d/+2026/10-octobar/+2026-10-05.txt", kNone},
        {"/d/", "/d/0/01-january/0-01-01.txt", kNone},
        // the file name repeats its folders' year and month
        {"/d/", "/d/2026/09-september/2026-10-05.txt", kNone},
        {"/d/", "/d/2025/10-octobar/2026-10-05.txt", kNone},
        {"/d/", "/d/2012/09-september/2012-08-05.txt", kNone},
        {"/d/", "/d/2012/09-september/02012-09-05.txt", kNone},
        // names spelt almost right
        {"/d/", "/d/2026/1-january/2026-01-05.txt", kNone},
        {"/d/", "/d/2012/13-month/2012-13-05.txt", kNone},
        {"/d/", "/d/2012/09-september/2012-9-05.txt", kNone},
        {"/d/", "/d/2012/09-september/2012-09-5.txt", kNone},
        {"/d/", "/d/2012/09-september/2012-09- 5.txt", kNone},
        {"/d/", "/d/2012/09-september/2012-09-+5.txt", kNone},
        {"/d/", "/d/2026/10-octobar/2026-1a-05.txt", kNone},
        {"/d/", "/d/2012/09-september/2012-09-05.TXT", kNone},
        {"/d/", "/d/2012/09-september/2012-09-05.txt~", kNone},
        {"/d/", "/d/2012/09-september/2012-09-05", kNone},
        {"/d/", "/d/2026/10-octobar/.2026-10-05.txt.1234-ab-1-0.tmp", kNone}, // a save's leftover
        {"/d/", "/d/2026/10-octobar/x/2026-10-05.txt", kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder \"" + c.folder + "\", path \"" + c.path + "\"");
        // A row without a day has nothing to build from, so it checks the reading direction alone.
        if (c.date) {
            EXPECT_EQ(entryPath(c.folder, *c.date), c.path);
        }
        EXPECT_EQ(dateOfPath(c.folder, c.path), c.date);
    }
}

TEST(EntryPath, MonthFoldersAndTheirNames)
{
    const char* months[] = {"01-january",   "02-february", "03-march",    "04-april",
                            "05-may",       "06-june",     "07-july",     "08-august",
                            "09-september", "10-octobar",  "11-november", "12-december"};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(monthFolderName(month), months[month - 1]);
        EXPECT_EQ(monthOfFolderName(months[month - 1]), month);
    }
    // 0 and 13 are the nearest numbers outside 1 to 12; they must throw, not yield a name that
    // could end up in a path.
    EXPECT_THROW(monthFolderName(0), std::out_of_range);
    EXPECT_THROW(monthFolderName(13), std::out_of_range);
    // The day 3 leaves no trace in the month folder's path.
    EXPECT_EQ(monthFolderPath("C:/diary", {2012, 10, 3}), "C:/diary2012/10-octobar");
    EXPECT_EQ(entryFileName({999, 1, 2}), "999-01-02.txt");
}

// Sweeps 5 folders, 7 years, 12 months and 33 day numbers, 13860 combinations. Two days cannot
// share a path here, since reading that path back could give only one of them.
TEST(EntryPath, EveryBuiltPathReadsBackAsItsDayAndNoOtherDayHasOne)
{
    const std::string folders[] = {"/home/me/diary/", "/home/me/diary", "", "notes", "/"};
    for (const std::string& folder : folders) {
        for (const std::uint16_t year :
             std::initializer_list<std::uint16_t>{1, 999, 1900, 2000, 2023, 2024, 10000}) {
            for (std::uint16_t month = 1; month <= 12; ++month) {
                // 0 and 32 are outside each month, and 29 to 31 are outside some. entryPath still
                // builds a path for them, and it is the reading that must refuse it.
                for (std::uint16_t day = 0; day <= 32; ++day) {
                    const EntryDate date{year, month, day};
                    const std::optional<EntryDate> back =
                        dateOfPath(folder, entryPath(folder, date));
                    // The calendar's own judgement, not the one under test.
                    const std::chrono::year_month_day calendarDay{
                        std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
                    // 2024-02-29 is expected back as itself, 2023-02-29 as no day at all.
                    const std::optional<EntryDate> expected =
                        calendarDay.ok() ? std::optional<EntryDate>(date) : kNone;
                    // ASSERT ends the test at the first mismatch, so one broken rule does not
                    // print thousands of failures.
                    ASSERT_EQ(back, expected) << "in \"" << folder << "\"";
                }
            }
        }
    }
}

} // namespace
} // namespace pagewren
