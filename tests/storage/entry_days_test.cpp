#include "storage/entry_index.h"
#include "storage/entry_store.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::RecordingView;
using testing::TempDir;
using testing::writeBytes;

TEST(EntryDaysInMonth, MarksExactlyTheDaysLoadingFinds)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    const std::string month = folder + "2012/09-september/";
    for (const char* name : {"2012-09-01.txt", "2012-09-12.txt", "2012-09-30.txt", "2012-09-31.txt",
                             "2012-08-03.txt", "2012-09-4.txt", "notes.txt", "2012-09-05.txt.bak"})
        writeBytes(month + name, "text\r\n");
    ASSERT_EQ(::mkdir((month + "2012-09-07.txt").c_str(), 0777), 0); // a folder named like an entry
    ASSERT_EQ(::symlink((month + "2012-09-01.txt").c_str(), (month + "2012-09-15.txt").c_str()), 0);
    ASSERT_EQ(::symlink((month + "missing").c_str(), (month + "2012-09-16.txt").c_str()), 0);
    ASSERT_EQ(::symlink(month.c_str(), (month + "2012-09-17.txt").c_str()), 0);

    const std::vector<int> marked = entryDaysInMonth(folder, 2012, 9);
    EXPECT_EQ(marked, (std::vector<int>{1, 12, 15, 30}));

    // Whatever the name check says, each day is marked exactly when
    // loading puts a text into the editor.
    for (int day = 1; day <= 30; ++day) {
        RecordingView probe;
        loadEntry(folder, {2012, 9, static_cast<std::uint16_t>(day)}, probe);
        const bool isMarked = std::find(marked.begin(), marked.end(), day) != marked.end();
        EXPECT_EQ(isMarked, probe.loaded()) << "day " << day;
    }
}

// A day saved empty, or with only blanks and line breaks, is not a written
// day; one visible character anywhere, however far in, is. The files stay.
TEST(EntryDaysInMonth, BlankEntriesAreNotMarked)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    const std::string month = folder + "2012/09-september/";
    const struct {
        int day;
        std::string bytes;
        bool marked;
    } cases[] = {
        {1, "", false},
        {2, "\r\n", false},
        {3, " \t\r\n\r\n  \n", false},
        {4, std::string(5000, '\n'), false},
        {5, std::string(5000, ' ') + "x", true},
        {6, "\r\n.\r\n", true},
        {7, "\xc2\xa0\r\n", true}, // a no-break space is typed text
    };
    std::vector<int> expected;
    for (const auto& c : cases) {
        char name[32];
        std::snprintf(name, sizeof name, "2012-09-%02d.txt", c.day);
        writeBytes(month + name, c.bytes);
        if (c.marked)
            expected.push_back(c.day);
    }
    EXPECT_EQ(entryDaysInMonth(folder, 2012, 9), expected);
    struct stat info {};
    EXPECT_EQ(::stat((month + "2012-09-02.txt").c_str(), &info), 0) << "the file stays";
}

TEST(EntryDaysInMonth, FollowsTheFolderNamesAndConcatenationOfSaving)
{
    TempDir dir;
    // October's folder is spelt "10-octobar"; an "10-october" folder is not read.
    writeBytes(dir.path() + "/2012/10-octobar/2012-10-03.txt", "a\r\n");
    writeBytes(dir.path() + "/2012/10-october/2012-10-04.txt", "b\r\n");
    EXPECT_EQ(entryDaysInMonth(dir.path() + "/", 2012, 10), (std::vector<int>{3}));

    // A folder without a final "/" is used as it stands, as saving does.
    const std::string bare = dir.path() + "/notes";
    RecordingView view("a written day");
    saveEntry(bare, {2012, 9, 23}, view);
    EXPECT_EQ(entryDaysInMonth(bare, 2012, 9), (std::vector<int>{23}));
    EXPECT_TRUE(entryDaysInMonth(bare + "/", 2012, 9).empty());
}

TEST(EntryDaysInMonth, EmptyOrMissingMonthsHaveNoMarks)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    ASSERT_EQ(::mkdir((folder + "2012").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((folder + "2012/11-november").c_str(), 0777), 0);
    EXPECT_TRUE(entryDaysInMonth(folder, 2012, 11).empty());              // empty month
    EXPECT_TRUE(entryDaysInMonth(folder, 2012, 12).empty());              // no month folder
    EXPECT_TRUE(entryDaysInMonth(folder + "nowhere/", 2012, 11).empty()); // no diary folder
    writeBytes(folder + "2013", "a file where the year folder belongs");
    EXPECT_TRUE(entryDaysInMonth(folder, 2013, 1).empty());
    EXPECT_TRUE(entryDaysInMonth(folder, 2012, 0).empty());
    EXPECT_TRUE(entryDaysInMonth(folder, 2012, 13).empty());
}

TEST(EntryDaysInMonth, AFullMonthAndLeapDays)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    std::vector<int> all;
    for (int day = 1; day <= 29; ++day) {
        char name[32];
        std::snprintf(name, sizeof name, "2012/02-february/2012-02-%02d.txt", day);
        writeBytes(folder + name, "x\r\n");
        all.push_back(day);
    }
    EXPECT_EQ(entryDaysInMonth(folder, 2012, 2), all);
}

} // namespace
} // namespace pagewren
