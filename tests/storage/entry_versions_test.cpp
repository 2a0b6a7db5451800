// Earlier versions of a day: what a save replaces or a delete removes is
// kept, by a link where possible and a copy otherwise, never at the cost of
// the save, thinned out by the retention rule, and out of sight of the
// listing that marks and Find use.

#include "storage/entry_index.h"
#include "storage/entry_store.h"
#include "storage/entry_versions.h"
#include "storage/file_error.h"
#include "storage/file_io.h"
#include "storage/machine_tag.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::exists;
using testing::readBytes;
using testing::RecordingView;
using testing::TempDir;
using testing::writeBytes;

constexpr EntryDate kDay{2026, 12, 15};
constexpr auto errorOf = pagewren::testing::messageOf<FileError>;

struct stat statOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

void save(const std::string& folder, const std::string& text)
{
    RecordingView view(text);
    saveEntry(folder, kDay, view);
}

std::vector<std::string> bytesOfVersions(const std::string& folder)
{
    std::vector<std::string> bytes;
    for (const EntryVersion& version : listVersions(folder, kDay))
        bytes.push_back(readBytes(version.path));
    return bytes;
}

TEST(EntryVersions, EachReplacingSaveKeepsTheReplacedFileAsALinkNewestFirst)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    const std::string entry = entryPath(folder, kDay);

    save(folder, "first");
    EXPECT_TRUE(listVersions(folder, kDay).empty()) << "a new entry replaces nothing";

    const ino_t firstFile = statOf(entry).st_ino;
    save(folder, "second");
    save(folder, "third");
    EXPECT_EQ(readBytes(entry), "third\r\n");
    const std::vector<EntryVersion> versions = listVersions(folder, kDay);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(bytesOfVersions(folder), (std::vector<std::string>{"second\r\n", "first\r\n"}));
    // The first file itself took a second name: keeping it wrote nothing.
    EXPECT_EQ(statOf(versions[1].path).st_ino, firstFile);
    EXPECT_EQ(versions[1].size, 7);
    EXPECT_EQ(versions[1].path.rfind(folder + "versions/2026/12-december/2026-12-15/", 0), 0u)
        << versions[1].path;
    // Saves within one second get numbered names rather than replacing each other.
    EXPECT_NE(versions[0].path, versions[1].path);
}

TEST(EntryVersions, ASaveOfUnchangedTextKeepsNoCopyOfIt)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";

    save(folder, "same");
    save(folder, "same");
    save(folder, "same");
    EXPECT_TRUE(listVersions(folder, kDay).empty()) << "Ctrl+S out of habit keeps nothing";

    // Same length, other bytes; and a text that differs only in its last byte.
    save(folder, "sane");
    save(folder, "sanf");
    save(folder, "sanf");
    EXPECT_EQ(bytesOfVersions(folder), (std::vector<std::string>{"sane\r\n", "same\r\n"}));

    // An editor's text in pieces is compared piece by piece.
    RecordingView pieces("sanf");
    pieces.pieces = {"s", "", "an", "f"};
    saveEntry(folder, kDay, pieces);
    EXPECT_EQ(bytesOfVersions(folder).size(), 2u) << "the same bytes in pieces are unchanged";
    pieces.pieces = {"s", "", "an", "g"};
    saveEntry(folder, kDay, pieces);
    EXPECT_EQ(bytesOfVersions(folder),
              (std::vector<std::string>{"sanf\r\n", "sane\r\n", "same\r\n"}));
}

TEST(EntryVersions, TheFolderTextIsConcatenatedAsForEntries)
{
    TempDir dir;
    const std::string folder = dir / "diary"; // no trailing "/": the entries sit beside it
    save(folder, "one");
    save(folder, "two");
    EXPECT_TRUE(testing::isDirectory(dir / "diaryversions/2026/12-december/2026-12-15"));
    EXPECT_EQ(bytesOfVersions(folder), (std::vector<std::string>{"one\r\n"}));
}

TEST(EntryVersions, ACopyKeepsTheBytesWhereALinkWouldNot)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    const std::string entry = entryPath(folder, kDay);
    save(folder, "kept by copy");
    const struct timespec past[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.c_str(), past, 0), 0);

    // A save that writes into the file itself would change a link with it.
    fileio::UniqueFd file(::open(entry.c_str(), O_WRONLY));
    ASSERT_TRUE(keepReplacedVersion(folder, kDay, entry, file.get(), true));
    const std::vector<EntryVersion> versions = listVersions(folder, kDay);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_NE(statOf(versions[0].path).st_ino, statOf(entry).st_ino);
    EXPECT_EQ(readBytes(versions[0].path), "kept by copy\r\n");
    EXPECT_EQ(statOf(versions[0].path).st_mode & 07777, 0600u);
    // Named and dated for when its bytes were saved, not when they were copied.
    EXPECT_EQ(versions[0].savedAt, localStamp(1700000000));
    EXPECT_EQ(statOf(versions[0].path).st_mtim.tv_sec, 1700000000);
}

// A versions folder that is a link to another file system (where a version
// could only be a copy) is not followed: the diary may be shared or synced,
// and a link there must not make saves write outside it. The copy itself is
// covered by ACopyKeepsTheBytesWhereALinkWouldNot.
TEST(EntryVersions, AVersionsLinkToAnotherFileSystemIsNotFollowed)
{
    TempDir dir;
    const std::string shm = "/dev/shm";
    if (!testing::isDirectory(shm) || statOf(shm).st_dev == statOf(dir.path()).st_dev)
        GTEST_SKIP() << "no second file system to put the versions on";
    char name[] = "/dev/shm/pagewren-versions-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const std::string other = name;
    const std::string folder = dir.path() + "/";
    ASSERT_EQ(::symlink(other.c_str(), (dir / "versions").c_str()), 0);

    save(folder, "old");
    save(folder, "new");
    EXPECT_TRUE(bytesOfVersions(folder).empty());
    EXPECT_EQ(readBytes(entryPath(folder, kDay)), "new\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(other)) << "nothing written through the link";
    std::filesystem::remove_all(other);
}

TEST(EntryVersions, ASaveNeverFailsForWantOfAVersion)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    save(folder, "old");
    writeBytes(dir / "versions", "a file where the versions folder would be");
    EXPECT_EQ(errorOf([&] { save(folder, "new"); }), "no error");
    EXPECT_EQ(readBytes(entryPath(folder, kDay)), "new\r\n");
    EXPECT_TRUE(listVersions(folder, kDay).empty());
}

TEST(EntryVersions, ListingMarksAndFindNeverSeeVersions)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    save(folder, "old");
    save(folder, "new");
    ASSERT_EQ(listVersions(folder, kDay).size(), 1u);
    const EntryListing listing = listEntries(folder);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].path, entryPath(folder, kDay));
    EXPECT_EQ(listing.unreadableFolders, 0u);
}

TEST(EntryVersions, NamesReadBackAndOthersAreNotVersions)
{
    const VersionStamp stamp{{2026, 12, 20}, 9, 5, 7};
    EXPECT_EQ(versionFileName(stamp), "2026-12-20 09-05-07.txt");
    EXPECT_EQ(versionFileName(stamp, 3), "2026-12-20 09-05-07 (3).txt");
    for (unsigned number : {1u, 2u, 17u})
        EXPECT_EQ(versionStampOf(versionFileName(stamp, number)), stamp);
    for (const char* name :
         {"2026-12-20 09-05-07", "2026-12-20 09-05-07 (1).txt", "2026-12-20 09-05-07 (x).txt",
          "2026-02-30 09-05-07.txt", "2026-12-20 24-00-00.txt", "02026-12-20 09-05-07.txt",
          "2026-12-20 9-05-07.txt", "notes.txt", ".2026-12-20 09-05-07.txt"})
        EXPECT_EQ(versionStampOf(name), std::nullopt) << name;
}

TEST(VersionRetention, KeepsTwoWeeksThenOneADayThenOneAMonth)
{
    const EntryDate today{2026, 12, 15};
    const struct {
        const char* what;
        std::vector<VersionStamp> stamps;
        std::vector<std::size_t> dropped;
    } cases[] = {
        {"all of the last 14 days stay",
         {{{2026, 12, 15}, 9, 0, 0},
          {{2026, 12, 15}, 9, 0, 0},
          {{2026, 12, 2}, 8, 0, 0},
          {{2026, 12, 2}, 20, 0, 0}},
         {}},
        {"15 days back, the newest of the day stays",
         {{{2026, 12, 1}, 8, 0, 0}, {{2026, 12, 1}, 20, 0, 0}, {{2026, 11, 30}, 7, 0, 0}},
         {0}},
        {"91 days back is still one a day; 92 is one a month",
         {{{2026, 9, 15}, 8, 0, 0},
          {{2026, 9, 15}, 9, 0, 0},
          {{2026, 9, 14}, 8, 0, 0},
          {{2026, 9, 14}, 9, 0, 0},
          {{2026, 9, 1}, 23, 0, 0}},
         {0, 2, 4}},
        {"years back, the newest of each month",
         {{{2020, 3, 1}, 8, 0, 0},
          {{2020, 3, 31}, 8, 0, 0},
          {{2020, 4, 1}, 0, 0, 0},
          {{2019, 3, 31}, 8, 0, 0}},
         {0}},
        {"a clock set back: versions after today all stay",
         {{{2027, 1, 1}, 8, 0, 0}, {{2027, 1, 1}, 8, 0, 0}},
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versionsToDrop(c.stamps, today), c.dropped) << c.what;
}

TEST(VersionRetention, TenYearsOfDailySavesStayBounded)
{
    // One save a day, three versions each, pruned as each save would.
    std::vector<VersionStamp> kept;
    std::size_t most = 0;
    for (int year = 2016; year < 2026; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 28; ++day) {
                const EntryDate date{static_cast<std::uint16_t>(year),
                                     static_cast<std::uint16_t>(month),
                                     static_cast<std::uint16_t>(day)};
                for (int hour : {8, 12, 20})
                    kept.push_back({date, static_cast<std::uint8_t>(hour), 0, 0});
                const std::vector<std::size_t> drop = versionsToDrop(kept, date);
                for (auto at = drop.rbegin(); at != drop.rend(); ++at)
                    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(*at));
                most = std::max(most, kept.size());
            }
        }
    }
    // 14 days of 3, about 78 single days, one per month for ten years.
    EXPECT_LE(most, 14u * 3 + 78 + 12 * 10 + 1);
}

TEST(EntryVersions, SavingPrunesTheDaysVersions)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    save(folder, "today");
    const std::string versionFolder = versionFolderPath(folder, kDay);
    std::filesystem::create_directories(versionFolder);
    // Two versions of one day long ago: the older goes at the next save.
    writeBytes(versionFolder + "2020-03-01 08-00-00.txt", "older");
    writeBytes(versionFolder + "2020-03-01 09-00-00.txt", "newer");
    writeBytes(versionFolder + "notes.txt", "the user's own file");
    save(folder, "again");
    EXPECT_FALSE(exists(versionFolder + "2020-03-01 08-00-00.txt"));
    EXPECT_TRUE(exists(versionFolder + "2020-03-01 09-00-00.txt"));
    EXPECT_TRUE(exists(versionFolder + "notes.txt"));
}

TEST(DeleteEntry, KeepsTheEntryAsAVersionThenRemovesIt)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    EXPECT_FALSE(deleteEntry(folder, kDay)) << "a day without an entry";
    save(folder, "gone but kept");
    EXPECT_TRUE(deleteEntry(folder, kDay));
    EXPECT_FALSE(exists(entryPath(folder, kDay)));
    EXPECT_EQ(bytesOfVersions(folder), (std::vector<std::string>{"gone but kept\r\n"}));
    EXPECT_TRUE(listEntries(folder).entries.empty());
}

TEST(DeleteEntry, RefusesWhatItCannotKeepAndLeavesTheEntry)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    save(folder, "still here");
    const std::string entry = entryPath(folder, kDay);
    {
        testing::LockHolder reader(entry, LOCK_SH);
        ASSERT_TRUE(reader.holding());
        EXPECT_EQ(errorOf([&] { deleteEntry(folder, kDay); }), "Access denied");
    }
    writeBytes(dir / "versions", "no folder can be made here");
    EXPECT_EQ(errorOf([&] { deleteEntry(folder, kDay); }), "Access denied");
    EXPECT_EQ(readBytes(entry), "still here\r\n");
    EXPECT_EQ(errorOf([&] { deleteEntry(std::string("a\0b", 3), kDay); }), "Invalid filename");
}

} // namespace
} // namespace pagewren

namespace pagewren {
namespace {

// This computer's tag, kept in a file of the test's, for one test; no tag
// file afterwards.
class ThisComputer {
public:
    explicit ThisComputer(const std::string& tag)
    {
        writeBytes(file_ / kMachineTagFileName, tag + "\n");
        setMachineTagFile(file_ / kMachineTagFileName);
    }
    ~ThisComputer() { setMachineTagFile({}); }
    ThisComputer(const ThisComputer&) = delete;
    ThisComputer& operator=(const ThisComputer&) = delete;

private:
    TempDir file_;
};

TEST(MachineTags, TaggedNamesReadBackListAndRestoreBesideUntaggedOnes)
{
    const VersionStamp stamp{{2026, 12, 20}, 9, 5, 7};
    EXPECT_EQ(versionFileName(stamp, 1, "k3x9ab"), "2026-12-20 09-05-07 [k3x9ab].txt");
    EXPECT_EQ(versionFileName(stamp, 2, "k3x9ab"), "2026-12-20 09-05-07 [k3x9ab] (2).txt");
    for (unsigned number : {1u, 2u})
        EXPECT_EQ(versionStampOf(versionFileName(stamp, number, "k3x9ab")), stamp);
    for (const char* name : {"2026-12-20 09-05-07 [K3X9AB].txt", "2026-12-20 09-05-07 [k3x9a].txt",
                             "2026-12-20 09-05-07 (2) [k3x9ab].txt", "2026-12-20 09-05-07 [].txt",
                             "2026-12-20 09-05-07[k3x9ab].txt"})
        EXPECT_EQ(versionStampOf(name), std::nullopt) << name;

    // A save names its version after this computer; the untagged one made
    // before lists and reads as well.
    TempDir dir;
    const std::string folder = dir.path() + "/";
    save(folder, "one");
    save(folder, "two");
    {
        ThisComputer tagged("k3x9ab");
        save(folder, "three");
    }
    const std::vector<EntryVersion> versions = listVersions(folder, kDay);
    ASSERT_EQ(versions.size(), 2u);
    std::vector<std::string> machines;
    for (const EntryVersion& version : versions) {
        machines.push_back(version.machine);
        EXPECT_TRUE(readVersionText(folder, kDay, version).has_value()) << version.path;
    }
    std::sort(machines.begin(), machines.end());
    EXPECT_EQ(machines, (std::vector<std::string>{"", "k3x9ab"}));
}

// What the versions list shows of each: the first line with more than
// blanks, every break kind, cut at a limit without splitting a character.
TEST(EntryVersions, FirstLineIsTheFirstNonBlankLineCutAtTheLimit)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    save(folder, "one");
    save(folder, "two");
    const std::vector<EntryVersion> versions = listVersions(folder, kDay);
    ASSERT_EQ(versions.size(), 1u);
    const EntryVersion& version = versions.front();

    struct Case {
        const char* bytes;
        std::size_t longest;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {"\r\n  \t\r\n  hello\r\nnext\r\n", 100, "  hello"},
        {"\r\rlone cr\rnext", 100, "lone cr"},
        {"\n\nlf only\nnext", 100, "lf only"},
        {"abcdefghijk\r\n", 8, "abcdefgh"},
        {"abcdef\xC3\xA9\xC3\xA9\r\n", 8, "abcdef\xC3\xA9"},
        {"abcdefg\xC3\xA9\r\n", 8, "abcdefg"}, // the 8th byte starts a character
        {"bad \xFF byte\r\n", 100, "bad ? byte"},
        {" \t \r\n\r\n", 100, ""},
        {"", 100, ""},
    };
    for (const Case& c : cases) {
        writeBytes(version.path, c.bytes);
        EXPECT_EQ(readVersionFirstLine(folder, kDay, version, c.longest), c.line) << c.bytes;
    }
    ASSERT_EQ(::unlink(version.path.c_str()), 0);
    EXPECT_EQ(readVersionFirstLine(folder, kDay, version), std::nullopt);
    // Not a version of that day: refused as readVersionText refuses it.
    EntryVersion elsewhere = version;
    elsewhere.path = entryPath(folder, kDay);
    EXPECT_EQ(errorOf([&] { readVersionFirstLine(folder, kDay, elsewhere); }),
              "Unable to open file \"" + elsewhere.path + "\"");
}

// A computer whose clock runs 20 days ahead prunes its own versions (and the
// untagged ones) by its rule, and none of the other computer's.
TEST(MachineTags, RetentionPrunesOnlyThisComputersVersions)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    const std::string versionFolder = versionFolderPath(folder, kDay);
    std::filesystem::create_directories(versionFolder);
    std::vector<std::string> others;
    std::vector<std::string> own;
    for (std::uint8_t hour = 8; hour < 14; ++hour) {
        const VersionStamp stamp{kDay, hour, 0, 0};
        others.push_back(versionFileName(stamp, 1, "other1"));
        own.push_back(versionFileName(stamp, 1, "ahead1"));
        own.push_back(versionFileName({kDay, hour, 30, 0}));
    }
    for (const std::string& name : others)
        writeBytes(versionFolder + name, "the other computer's");
    for (const std::string& name : own)
        writeBytes(versionFolder + name, "this computer's");

    ThisComputer ahead("ahead1");
    pruneVersions(folder, kDay, {2027, 1, 4}); // 20 days after kDay
    for (const std::string& name : others)
        EXPECT_TRUE(exists(versionFolder + name)) << name;
    // Of this computer's twelve, the day's newest is left.
    std::vector<std::string> left;
    for (const std::string& name : own) {
        if (exists(versionFolder + name))
            left.push_back(name);
    }
    EXPECT_EQ(left, std::vector<std::string>{"2026-12-15 13-30-00.txt"});
}

TEST(MachineTags, TheTagIsMadeOnceAndKept)
{
    TempDir dir;
    const std::string path = dir / kMachineTagFileName;
    const std::string tag = loadMachineTag(path);
    EXPECT_TRUE(isMachineTag(tag)) << tag;
    EXPECT_EQ(readBytes(path), tag + "\n");
    EXPECT_EQ(loadMachineTag(path), tag);
    // A file that holds no tag gets a new one; a folder in the way gives none.
    writeBytes(path, "not a tag\n");
    const std::string again = loadMachineTag(path);
    EXPECT_TRUE(isMachineTag(again));
    EXPECT_EQ(loadMachineTag(dir.path()), "");

    // Set at start, the file is made only when the first version is kept.
    const std::string later = dir / "later/" + kMachineTagFileName;
    std::filesystem::create_directories(dir / "later");
    setMachineTagFile(later);
    EXPECT_EQ(machineTag(), "");
    EXPECT_FALSE(exists(later));
    const std::string folder = dir / "diary/";
    save(folder, "one");
    EXPECT_FALSE(exists(later)); // nothing replaced, no version
    save(folder, "two");
    ASSERT_TRUE(exists(later));
    const std::string made = machineTag();
    EXPECT_TRUE(isMachineTag(made)) << made;
    ASSERT_EQ(listVersions(folder, kDay).size(), 1u);
    EXPECT_EQ(listVersions(folder, kDay)[0].machine, made);
    setMachineTagFile({});
}

} // namespace
} // namespace pagewren
