#include "storage/diary_move.h"
#include "storage/entry_path.h"
#include "storage/entry_versions.h"
#include "storage/file_error.h"

#include "tests/support/file_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::FileSizeLimit;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

namespace fs = std::filesystem;

constexpr EntryDate kOnlyOld{2026, 9, 5};
constexpr EntryDate kInBoth{2026, 10, 2};

// Every regular file under `folder`, by its path below it, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file())
            files[fs::relative(item.path(), folder).string()] = readBytes(item.path().string());
    }
    return files;
}

// A folder on another file system than the temporary folder's, where there
// is one (a tmpfs at /dev/shm); empty where there is none.
std::string otherFileSystemFolder()
{
    struct stat tmp {
    }, shm{};
    if (::stat(fs::temp_directory_path().c_str(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        tmp.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
        return {};
    char name[] = "/dev/shm/pagewren-move-XXXXXX";
    return ::mkdtemp(name) ? std::string(name) : std::string();
}

// The old diary holds two days (one with an earlier version, one that the
// new diary has too) and a draft of the first; the move carries them over
// whole, or, when the disk fills part-way, leaves both diaries and the
// drafts exactly as they were.
TEST(DiaryMove, MovesEntriesVersionsAndDraftsAllOrNothing)
{
    const std::string other = otherFileSystemFolder();
    const struct {
        const char* name;
        bool otherFileSystem;
        bool diskFillsPartWay;
    } cases[] = {
        {"same file system", false, false},
        {"another file system", true, false},
        {"disk full part-way", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherFileSystem && other.empty()) {
            ADD_FAILURE() << "no second file system at /dev/shm to move to";
            continue;
        }
        TempDir dir;
        const std::string from = dir.path() + "/old/";
        const std::string to =
            (c.otherFileSystem ? other + "/" + std::to_string(::getpid()) + c.name : dir.path()) +
            "/new/";
        const DraftStore drafts(dir.path() + "/drafts/");
        writeBytes(entryPath(from, kOnlyOld), "old day\r\n");
        // The last file the move places is the large one.
        const std::string large = std::string(64 * 1024, 'x') + "\r\n";
        writeBytes(versionFolderPath(from, kOnlyOld) + "2026-09-05 08-00-00.txt", large);
        writeBytes(entryPath(from, kInBoth), "old diary's day\r\n");
        writeBytes(entryPath(to, kInBoth), "new diary's day\r\n");
        drafts.write(entryPath(from, kOnlyOld), "typed, unsaved");
        // Typed on a day never saved: no entry, only the draft.
        constexpr EntryDate kNeverSaved{2026, 11, 20};
        drafts.write(entryPath(from, kNeverSaved), "never saved");
        const auto oldBefore = filesUnder(from);
        const auto newBefore = filesUnder(to);

        if (c.diskFillsPartWay) {
            FileSizeLimit limit(32 * 1024); // two files fit, the large one does not
            EXPECT_THROW(moveDiary(from, to, drafts), FileError);
        } else {
            std::vector<std::size_t> seen;
            const MoveTotals totals =
                moveDiary(from, to, drafts, [&](std::size_t done, std::size_t all) {
                    seen.push_back(done);
                    EXPECT_EQ(all, 3u);
                });
            EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3}));
            // Both entries were placed before the version: the failure case
            // below fails part-way, on the third.
            EXPECT_EQ(totals.entries, 1u);
            EXPECT_EQ(totals.keptAsVersions, 1u);
            EXPECT_EQ(totals.versions, 1u);
            EXPECT_EQ(totals.drafts, 2u);
        }

        if (c.diskFillsPartWay) {
            EXPECT_EQ(filesUnder(from), oldBefore);
            EXPECT_EQ(filesUnder(to), newBefore) << "a part of the move was left behind";
            ASSERT_TRUE(drafts.read(entryPath(from, kOnlyOld)).has_value());
            EXPECT_FALSE(drafts.read(entryPath(to, kOnlyOld)).has_value());
            EXPECT_EQ(drafts.read(entryPath(from, kNeverSaved))->text, "never saved");
            EXPECT_EQ(drafts.list().size(), 2u);
        } else {
            EXPECT_TRUE(filesUnder(from).empty()) << "left in the old folder";
            EXPECT_EQ(readBytes(entryPath(to, kOnlyOld)), "old day\r\n");
            EXPECT_EQ(readBytes(versionFolderPath(to, kOnlyOld) + "2026-09-05 08-00-00.txt"),
                      large);
            // Kept both ways: the new diary's text stays the entry, the moved
            // one is the day's newest earlier version.
            EXPECT_EQ(readBytes(entryPath(to, kInBoth)), "new diary's day\r\n");
            const auto versions = listVersions(to, kInBoth);
            ASSERT_EQ(versions.size(), 1u);
            EXPECT_EQ(readBytes(versions[0].path), "old diary's day\r\n");
            const auto draft = drafts.read(entryPath(to, kOnlyOld));
            ASSERT_TRUE(draft.has_value());
            EXPECT_EQ(draft->text, "typed, unsaved");
            EXPECT_FALSE(drafts.read(entryPath(from, kOnlyOld)).has_value());
            EXPECT_EQ(drafts.read(entryPath(to, kNeverSaved))->text, "never saved");
            EXPECT_EQ(drafts.list().size(), 2u) << "the old drafts went";
            struct stat info {};
            ASSERT_EQ(::stat(entryPath(to, kOnlyOld).c_str(), &info), 0);
            if (c.otherFileSystem) {
                EXPECT_EQ(info.st_mode & 0777, 0600u);
            }
        }
        if (c.otherFileSystem)
            fs::remove_all(fs::path(to).parent_path());
    }
    if (!other.empty())
        fs::remove_all(other);
}

TEST(DiaryMove, AnEmptyOrMissingDiaryHasNothingToOffer)
{
    TempDir dir;
    EXPECT_FALSE(diaryHasEntries(dir.path() + "/none/"));
    writeBytes(dir.path() + "/d/notes.txt", "not an entry");
    EXPECT_FALSE(diaryHasEntries(dir.path() + "/d/"));
    writeBytes(entryPath(dir.path() + "/d/", kOnlyOld), "x\r\n");
    EXPECT_TRUE(diaryHasEntries(dir.path() + "/d/"));
}

} // namespace
} // namespace pagewren
