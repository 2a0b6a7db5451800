// Copies a sync tool leaves beside an entry: their names read both ways, the
// listing that finds them with their day, Find reaching into them, and a copy
// ending as an earlier version of its day.
#include "storage/conflict_copies.h"
#include "storage/entry_index.h"
#include "storage/entry_search.h"
#include "storage/entry_versions.h"
#include "storage/file_error.h"

#include "tests/support/file_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace pagewren {
namespace {

using testing::exists;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

VersionStamp stamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return {{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
             static_cast<std::uint16_t>(day)},
            static_cast<std::uint8_t>(hour),
            static_cast<std::uint8_t>(minute),
            static_cast<std::uint8_t>(second)};
}

TEST(ConflictCopyNames, EachToolsNameReadsBackAsItsFields)
{
    struct Case {
        const char* fileName;
        ConflictCopyName name;
    };
    const Case cases[] = {
        {"2026-12-09.sync-conflict-20261217-101010-ABCDEFG.txt",
         {ConflictTool::Syncthing, "2026-12-09", stamp(2026, 12, 17, 10, 10, 10), true, "ABCDEFG"}},
        {"2026-12-09.sync-conflict-20260101-000000-Z2345QR.txt",
         {ConflictTool::Syncthing, "2026-12-09", stamp(2026, 1, 1), true, "Z2345QR"}},
        {"2026-12-09 (conflicted copy 2026-12-17 235959).txt",
         {ConflictTool::Nextcloud, "2026-12-09", stamp(2026, 12, 17, 23, 59, 59), true, ""}},
        {"2026-12-09 (Ann's conflicted copy 2026-12-17).txt",
         {ConflictTool::Dropbox, "2026-12-09", stamp(2026, 12, 17), false, "Ann"}},
        // A who with brackets and spaces of its own.
        {"2026-02-28 (Ann (laptop) B.'s conflicted copy 2024-02-29).txt",
         {ConflictTool::Dropbox, "2026-02-28", stamp(2024, 2, 29), false, "Ann (laptop) B."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(conflictCopyNameOf(c.fileName), c.name);
        EXPECT_EQ(conflictCopyFileName(c.name), c.fileName);
    }
}

TEST(ConflictCopyNames, NamesNoToolMakesAreNotCopies)
{
    const char* const names[] = {
        "2026-12-09.txt",
        "2026-12-09 (2).txt",
        "2026-12-09.sync-conflict-20261217-101010-ABCDEFG.md",
        "2026-12-09.sync-conflict-20261217-101010-ABCDEF.txt",  // device too short
        "2026-12-09.sync-conflict-20261217-101010-abcdefg.txt", // lower case
        "2026-12-09.sync-conflict-20261217-101010-ABCDEF1.txt", // no 1 in the alphabet
        "2026-12-09.sync-conflict-20261317-101010-ABCDEFG.txt", // month 13
        "2026-12-09.sync-conflict-20261217-246010-ABCDEFG.txt", // hour 24
        "2026-12-09.sync-conflict-20250229-101010-ABCDEFG.txt", // no 29 February
        ".sync-conflict-20261217-101010-ABCDEFG.txt",           // no name before it
        "2026-12-09 (conflicted copy 2026-12-17 1010).txt",     // short time
        "2026-12-09 (conflicted copy 2026-12-17 101010)",       // no extension
        "2026-12-09 (conflicted copy 2026-12-17 101010) .txt",  // text after it
        "2026-12-09 ('s conflicted copy 2026-12-17).txt",       // nobody's
        "2026-12-09 (Ann's conflicted copy 2026-12-17 101010).txt",
        "2026-12-09 (Ann's conflicted copy 2026-1-17).txt",
        "a/2026-12-09 (Ann's conflicted copy 2026-12-17).txt",
        "",
    };
    for (const char* name : names)
        EXPECT_EQ(conflictCopyNameOf(name), std::nullopt) << name;
}

// A day's month folder with its entry, two copies of it, a copy of another
// day, and names that only look like copies.
class ConflictCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(month_ + "2026-12-09.txt", "my text\r\n");
        writeBytes(month_ + "2026-12-09.sync-conflict-20261217-101010-ABCDEFG.txt",
                   "their text with a quince\r\n");
        writeBytes(month_ + "2026-12-09 (conflicted copy 2026-12-16 080000).txt", "older\r\n");
        writeBytes(month_ + "2026-12-20 (Ann's conflicted copy 2026-12-21).txt",
                   "a quince too\r\n");
        // Not copies of this month's days: another month's name, a day
        // December does not have, a folder.
        writeBytes(month_ + "2026-11-09.sync-conflict-20261217-101010-ABCDEFG.txt", "quince\r\n");
        writeBytes(month_ + "2026-12-32.sync-conflict-20261217-101010-ABCDEFG.txt", "quince\r\n");
        ::mkdir((month_ + "2026-12-10.sync-conflict-20261217-101010-ABCDEFG.txt").c_str(), 0700);
    }

    TempDir dir_;
    std::string folder_ = dir_ / "diary/";
    std::string month_ = folder_ + "2026/12-december/";
};

TEST_F(ConflictCopiesTest, ListingFindsTheCopiesOfEachDayOldestFirst)
{
    const std::vector<ConflictCopy> copies = listConflictCopies(folder_, {2026, 12, 9});
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].path, month_ + "2026-12-09 (conflicted copy 2026-12-16 080000).txt");
    EXPECT_EQ(copies[1].path, month_ + "2026-12-09.sync-conflict-20261217-101010-ABCDEFG.txt");
    EXPECT_EQ(copies[1].name.tool, ConflictTool::Syncthing);
    EXPECT_TRUE(listConflictCopies(folder_, {2026, 12, 10}).empty());
    EXPECT_EQ(conflictDaysInMonth(folder_, 2026, 12), (std::vector<int>{9, 20}));
    EXPECT_TRUE(conflictDaysInMonth(folder_, 2026, 11).empty());

    // The whole diary's listing holds the same copies, and no copy is an entry.
    const EntryListing listing = listEntries(folder_);
    ASSERT_EQ(listing.entries.size(), 1u);
    ASSERT_EQ(listing.copies.size(), 3u);
    EXPECT_EQ(listing.copies[0].date, (EntryDate{2026, 12, 20}));
    EXPECT_EQ(listing.copies[1], copies[0]);
    EXPECT_EQ(listing.copies[2], copies[1]);
    EXPECT_EQ(entryDaysInMonth(folder_, 2026, 12), std::vector<int>{9});
}

TEST_F(ConflictCopiesTest, FindSearchesTheCopiesAndSaysWhichHitIsInOne)
{
    std::vector<EntryHit> hits;
    const std::atomic<bool> cancel{false};
    const SearchTotals totals = searchEntries(folder_, TextQuery("quince"), cancel,
                                              [&](EntryHit&& hit) { hits.push_back(hit); });
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].date, (EntryDate{2026, 12, 20}));
    EXPECT_EQ(hits[0].copyName, "2026-12-20 (Ann's conflicted copy 2026-12-21).txt");
    EXPECT_EQ(hits[1].date, (EntryDate{2026, 12, 9}));
    EXPECT_EQ(hits[1].copyName, "2026-12-09.sync-conflict-20261217-101010-ABCDEFG.txt");
    EXPECT_EQ(hits[1].line, "their text with a quince");
    EXPECT_EQ(totals.daysMatched, 2u);
    EXPECT_EQ(totals.entriesSearched, 4u);

    // The entry's own hit comes first and names no copy; its day counts once.
    hits.clear();
    const SearchTotals text = searchEntries(folder_, TextQuery("text"), cancel,
                                            [&](EntryHit&& hit) { hits.push_back(hit); });
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].copyName, "");
    EXPECT_EQ(hits[0].line, "my text");
    EXPECT_NE(hits[1].copyName, "");
    EXPECT_EQ(text.daysMatched, 1u);
}

TEST_F(ConflictCopiesTest, ARetiredCopyIsAnEarlierVersionOfItsDay)
{
    const std::vector<ConflictCopy> copies = listConflictCopies(folder_, {2026, 12, 9});
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(retireConflictCopy(folder_, copies[1]));
    EXPECT_FALSE(exists(copies[1].path));
    const std::vector<EntryVersion> versions = listVersions(folder_, {2026, 12, 9});
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(readBytes(versions[0].path), "their text with a quince\r\n");
    EXPECT_EQ(readBytes(month_ + "2026-12-09.txt"), "my text\r\n");
    // Gone already: nothing to do, nothing thrown.
    EXPECT_FALSE(retireConflictCopy(folder_, copies[1]));
    EXPECT_EQ(listConflictCopies(folder_, {2026, 12, 9}).size(), 1u);
}

} // namespace
} // namespace pagewren
