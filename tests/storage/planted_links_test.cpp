// Links, FIFOs, files and read-only folders planted where the diary keeps
// its earlier versions and drafts, or where Find reads: one table, each row
// a thing in the way and what must hold. The diary folder may be shared or
// synced, so nothing reached through a link under versions/ is written,
// removed or read; a save never fails for want of a version, and says when
// the earlier text was not kept. The drafts folder is the user's own: a link
// to a folder is followed, a folder's mode is never changed. Find reads only
// regular files, never blocks on a FIFO and never reads a device forever.
//
// Every row acts in a forked child under a watchdog (alarm): a row that
// blocks or reads forever fails instead of hanging the suite.

#include "storage/draft_store.h"
#include "storage/entry_path.h"
#include "storage/entry_search.h"
#include "storage/entry_store.h"
#include "storage/entry_versions.h"
#include "storage/file_error.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::readBytes;
using testing::RecordingView;
using testing::TempDir;
using testing::writeBytes;

constexpr EntryDate kDay{2026, 12, 15};
// Two versions of one day long ago, named as versions are: the retention
// rule drops the older whenever it runs on a folder that holds both.
constexpr const char* kOlderDecoy = "2020-03-01 08-00-00.txt";
constexpr const char* kNewerDecoy = "2020-03-01 09-00-00.txt";
constexpr unsigned kWatchdogSeconds = 20;

enum class Where {
    VersionsRoot,  // <diary>/versions
    VersionsYear,  // versions/2026
    VersionsMonth, // versions/2026/12-december
    VersionsDay,   // versions/2026/12-december/2026-12-15
    VersionFile,   // a version's own name in a real day folder
    Drafts,        // the drafts folder
    FindEntry,     // an entry, swapped after Find listed it
};

enum class Plant {
    LinkInside,  // a link to a folder (or file) inside the diary / the user's own
    LinkOutside, // a link to a folder (or file) outside the diary
    Fifo,
    PlainFile,
    Folder0500, // the user's own folder, mode 0500
    LinkToDevZero,
};

struct Row {
    const char* name;
    Where where;
    Plant plant;
    // What the act reports, exactly: the save's confirmation, the draft
    // write's outcome, Find's totals. Each also says the act returned.
    const char* outcome;
    bool versionKept = false; // versions rows: listVersions holds the replaced text
};

const std::string kSaved = "2026-12-15.txt saved";
const std::string kNotKept = "2026-12-15.txt" + std::string(kSavedWithoutVersion);

// clang-format off
const Row kRows[] = {
    // The versions folder and each level under it: no link is followed, not
    // even one to a folder inside the diary; a FIFO or a file in the way
    // keeps no version either. The save succeeds and says so.
    {"versions root, link inside",    Where::VersionsRoot,  Plant::LinkInside,  "", false},
    {"versions root, link outside",   Where::VersionsRoot,  Plant::LinkOutside, "", false},
    {"versions root, FIFO",           Where::VersionsRoot,  Plant::Fifo,        "", false},
    {"versions root, plain file",     Where::VersionsRoot,  Plant::PlainFile,   "", false},
    {"year folder, link inside",      Where::VersionsYear,  Plant::LinkInside,  "", false},
    {"year folder, link outside",     Where::VersionsYear,  Plant::LinkOutside, "", false},
    {"year folder, FIFO",             Where::VersionsYear,  Plant::Fifo,        "", false},
    {"year folder, plain file",       Where::VersionsYear,  Plant::PlainFile,   "", false},
    {"month folder, link inside",     Where::VersionsMonth, Plant::LinkInside,  "", false},
    {"month folder, link outside",    Where::VersionsMonth, Plant::LinkOutside, "", false},
    {"month folder, FIFO",            Where::VersionsMonth, Plant::Fifo,        "", false},
    {"month folder, plain file",      Where::VersionsMonth, Plant::PlainFile,   "", false},
    {"day folder, link inside",       Where::VersionsDay,   Plant::LinkInside,  "", false},
    {"day folder, link outside",      Where::VersionsDay,   Plant::LinkOutside, "", false},
    {"day folder, FIFO",              Where::VersionsDay,   Plant::Fifo,        "", false},
    {"day folder, plain file",        Where::VersionsDay,   Plant::PlainFile,   "", false},
    // The user's own read-only day folder: nothing can be kept in it, and its
    // mode stays.
    {"day folder, 0500",              Where::VersionsDay,   Plant::Folder0500,  "", false},
    // A version's name that is a link out of the diary: the real day folder
    // keeps the version; the link is neither listed, read, nor pruned, and
    // the file it points to survives the retention rule.
    {"version file, link outside",    Where::VersionFile,   Plant::LinkOutside, "", true},

    // Drafts: a link the user made to a folder is followed; no folder's mode
    // changes; what is not a folder fails the write as any failed draft
    // write does (DraftWriter reports it; the editor keeps its text).
    {"drafts, link to own folder",    Where::Drafts, Plant::LinkInside,  "written"},
    {"drafts, link to other folder",  Where::Drafts, Plant::LinkOutside, "written"},
    {"drafts, FIFO",                  Where::Drafts, Plant::Fifo,        "failed: Invalid filename"},
    {"drafts, plain file",            Where::Drafts, Plant::PlainFile,   "failed: Invalid filename"},
    {"drafts, 0500",                  Where::Drafts, Plant::Folder0500,  "failed: Access denied"},

    // Find: the middle of three days is swapped after the listing. A device
    // or FIFO is refused at once (counted unreadable) and the older day is
    // still searched; a link to a regular file is read as loading reads it.
    {"find, entry becomes link to /dev/zero", Where::FindEntry, Plant::LinkToDevZero,
     "searched 2, unreadable 1, days 2026-12-15 2026-12-13"},
    {"find, entry becomes a FIFO",            Where::FindEntry, Plant::Fifo,
     "searched 2, unreadable 1, days 2026-12-15 2026-12-13"},
    {"find, entry becomes link to a file",    Where::FindEntry, Plant::LinkInside,
     "searched 3, unreadable 0, days 2026-12-15 2026-12-14 2026-12-13"},
};
// clang-format on

// For gtest's messages: the row's name, not its bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

bool isVersionsRow(const Row& row)
{
    return row.where != Where::Drafts && row.where != Where::FindEntry;
}

// Everything under a folder, as lstat sees it: the type, the mode, and the
// bytes of files and targets of links. Two snapshots are equal only if
// nothing there was written, removed, added or changed in mode.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> seen;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        std::string what = std::to_string(info.st_mode);
        if (S_ISREG(info.st_mode))
            what += " " + readBytes(path);
        else if (S_ISLNK(info.st_mode))
            what += " -> " + std::filesystem::read_symlink(path).string();
        seen[path] = what;
    }
    return seen;
}

unsigned modeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// The folders from the versions folder down to the day's, and each one's
// name inside the one above.
std::vector<std::string> versionLevels()
{
    return {"versions", "2026", "12-december", "2026-12-15"};
}

std::size_t levelOf(Where where)
{
    switch (where) {
    case Where::VersionsRoot:
        return 0;
    case Where::VersionsYear:
        return 1;
    case Where::VersionsMonth:
        return 2;
    default:
        return 3;
    }
}

// A folder tree `levels` deep with the two decoy versions at its bottom: what
// a version folder reached through a link would find.
void makeDecoyTree(const std::string& top, const std::vector<std::string>& levels)
{
    std::string at = top;
    for (const std::string& level : levels)
        at += "/" + level;
    writeBytes(at + "/" + kOlderDecoy, "decoy, older");
    writeBytes(at + "/" + kNewerDecoy, "decoy, newer");
}

// Hands the tree to user nobody when the test runs as root, so that the act,
// run as nobody, is the folders' owner as a user running the diary is (a
// mode of 0500 binds only a user who is not root).
void giveToActingUser(const std::string& top)
{
    if (::geteuid() != 0)
        return;
    const auto give = [](const std::string& path) {
        if (::lchown(path.c_str(), testing::kNobody, testing::kNobody) != 0)
            throw std::runtime_error("cannot give " + path + " to nobody");
    };
    give(top);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(top, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        give(it->path().string());
}

class PlantedLinks : public ::testing::TestWithParam<Row> {
protected:
    TempDir dir_;
    const std::string diary_ = dir_ / "diary/";
    const std::string outside_ = dir_ / "outside";
    const std::string inside_ = dir_ / "diary/elsewhere"; // in the diary, not a year
    // The path of the thing in the way.
    std::string planted_;

    // Runs `act` in a child under the watchdog; as the acting user for rows
    // that need permission bits to bind. Returns its report, or a note that
    // it was stopped.
    std::string runAct(const Row& row, const std::function<std::string()>& act)
    {
        const auto guarded = [&] {
            ::alarm(kWatchdogSeconds);
            try {
                return act();
            } catch (const std::exception& error) {
                return std::string("threw: ") + error.what();
            }
        };
        if (row.plant != Plant::Folder0500)
            return testing::runInChild(guarded);
        giveToActingUser(dir_.path());
        const testing::ChildResult result = testing::runUnprivileged(guarded);
        if (!result.ran)
            return "skipped: " + result.skipReason;
        return result.output;
    }
};

TEST_P(PlantedLinks, NothingOutsideIsTouchedAndTheActGoesOn)
{
    const Row& row = GetParam();
    std::filesystem::create_directories(outside_);

    if (isVersionsRow(row)) {
        {
            RecordingView first("old");
            saveEntry(diary_, kDay, first); // a new entry: nothing to keep yet
        }
        const std::vector<std::string> levels = versionLevels();
        const std::size_t level = levelOf(row.where);
        std::string parent = diary_;
        for (std::size_t at = 0; at < level; ++at)
            parent += levels[at] + "/";
        std::filesystem::create_directories(parent);
        const std::vector<std::string> below(levels.begin() + static_cast<long>(level) + 1,
                                             levels.end());
        if (row.where == Where::VersionFile) {
            // A real day folder, holding the newer decoy and, under the older
            // one's name, a link to a file outside named like a version.
            parent += levels[3] + "/";
            std::filesystem::create_directories(parent);
            writeBytes(parent + kNewerDecoy, "a real version");
            writeBytes(outside_ + "/" + kOlderDecoy, "outside, named like a version");
            planted_ = parent + kOlderDecoy;
            ASSERT_EQ(::symlink((outside_ + "/" + kOlderDecoy).c_str(), planted_.c_str()), 0);
        } else {
            planted_ = parent + levels[level];
            switch (row.plant) {
            case Plant::LinkInside:
                makeDecoyTree(inside_, below);
                ASSERT_EQ(::symlink(inside_.c_str(), planted_.c_str()), 0);
                break;
            case Plant::LinkOutside:
                makeDecoyTree(outside_, below);
                ASSERT_EQ(::symlink(outside_.c_str(), planted_.c_str()), 0);
                break;
            case Plant::Fifo:
                ASSERT_EQ(::mkfifo(planted_.c_str(), 0600), 0);
                break;
            case Plant::PlainFile:
                writeBytes(planted_, "a file where a folder would be");
                break;
            case Plant::Folder0500:
                makeDecoyTree(planted_, {});
                ASSERT_EQ(::chmod(planted_.c_str(), 0500), 0);
                break;
            case Plant::LinkToDevZero:
                FAIL() << "not a versions row";
            }
        }
    } else if (row.where == Where::Drafts) {
        planted_ = dir_ / "work/drafts";
        std::filesystem::create_directories(dir_ / "work");
        switch (row.plant) {
        case Plant::LinkInside:
            std::filesystem::create_directories(dir_ / "work/mine");
            ASSERT_EQ(::chmod((dir_ / "work/mine").c_str(), 0750), 0);
            ASSERT_EQ(::symlink("mine", planted_.c_str()), 0);
            break;
        case Plant::LinkOutside:
            ASSERT_EQ(::chmod(outside_.c_str(), 0750), 0);
            ASSERT_EQ(::symlink(outside_.c_str(), planted_.c_str()), 0);
            break;
        case Plant::Fifo:
            ASSERT_EQ(::mkfifo(planted_.c_str(), 0600), 0);
            break;
        case Plant::PlainFile:
            writeBytes(planted_, "a file where the drafts folder would be");
            break;
        case Plant::Folder0500:
            std::filesystem::create_directories(planted_);
            ASSERT_EQ(::chmod(planted_.c_str(), 0500), 0);
            break;
        case Plant::LinkToDevZero:
            FAIL() << "not a drafts row";
        }
    } else {
        for (const char* day : {"2026-12-13", "2026-12-14", "2026-12-15"})
            writeBytes(diary_ + "2026/12-december/" + day + ".txt",
                       std::string("needle on ") + day + "\n");
        planted_ = diary_ + "2026/12-december/2026-12-14.txt";
        writeBytes(outside_ + "/swapped-in.txt", "needle in a linked file\n");
    }

    // What the planted thing is before the act, and everything outside the
    // diary and in its non-year folder.
    const unsigned plantedMode = modeOf(planted_);
    const auto outsideBefore = snapshot(outside_);
    const auto insideBefore = snapshot(inside_);
    const std::string plantedTarget = planted_; // for the Find swap

    const std::string report = runAct(row, [&]() -> std::string {
        if (isVersionsRow(row)) {
            RecordingView view("new");
            saveEntry(diary_, kDay, view);
            // The retention rule as a later save would apply it, whatever
            // this one kept.
            pruneVersions(diary_, kDay, kDay);
            return view.confirmation.value_or("no confirmation");
        }
        if (row.where == Where::Drafts) {
            std::optional<std::string> failure;
            {
                DraftWriter writer(
                    DraftStore(dir_ / "work/drafts/"),
                    [&](const std::string&, const std::optional<std::string>& f) { failure = f; });
                writer.post("/diary/2026/12-december/2026-12-15.txt", "typed words");
                writer.finish();
            }
            return failure ? "failed: " + *failure : std::string("written");
        }
        // Find: the newest day is read first; after its last piece the middle
        // day, already listed, is swapped for the planted thing.
        bool swapped = false;
        SearchPacing pacing;
        pacing.pieceBytes = 64;
        pacing.afterPiece = [&] {
            if (swapped)
                return;
            swapped = true;
            ::unlink(plantedTarget.c_str());
            int planted = 0;
            if (row.plant == Plant::LinkToDevZero)
                planted = ::symlink("/dev/zero", plantedTarget.c_str());
            else if (row.plant == Plant::Fifo)
                planted = ::mkfifo(plantedTarget.c_str(), 0600);
            else
                planted = ::symlink((outside_ + "/swapped-in.txt").c_str(), plantedTarget.c_str());
            EXPECT_EQ(planted, 0) << "could not swap the entry";
        };
        std::string days;
        const std::atomic<bool> cancel{false};
        const SearchTotals totals = searchEntries(
            diary_, TextQuery("needle"), cancel,
            [&](EntryHit&& hit) {
                char text[32];
                std::snprintf(text, sizeof text, " %04u-%02u-%02u", unsigned{hit.date.year},
                              unsigned{hit.date.month}, unsigned{hit.date.day});
                days += text;
            },
            pacing);
        return "searched " + std::to_string(totals.entriesSearched) + ", unreadable " +
               std::to_string(totals.unreadableEntries) + ", days" + days;
    });
    if (report.starts_with("skipped: "))
        GTEST_SKIP() << report;

    // The act returned, and reported what the row says.
    if (isVersionsRow(row))
        EXPECT_EQ(report, row.versionKept ? kSaved : kNotKept);
    else
        EXPECT_EQ(report, row.outcome);

    // Nothing outside the diary (nor in the diary's other folder) was
    // written, removed or changed: the decoys named like versions survive
    // the retention rule.
    auto outsideAfter = snapshot(outside_);
    if (row.where == Where::Drafts && row.plant == Plant::LinkOutside) {
        // The drafts folder is the user's, not the diary's: a link the user
        // made to another folder of theirs is followed, and the draft is the
        // one file added there.
        EXPECT_EQ(outsideAfter.erase(outside_ + "/2026-12-15.txt"), 1u);
    }
    EXPECT_EQ(outsideAfter, outsideBefore);
    EXPECT_EQ(snapshot(inside_), insideBefore);

    if (isVersionsRow(row)) {
        // The save itself went on.
        EXPECT_EQ(readBytes(entryPath(diary_, kDay)), "new\r\n");
        // The thing in the way is as it was: no mode changed, nothing
        // replaced.
        EXPECT_EQ(modeOf(planted_), plantedMode);
        const std::vector<EntryVersion> versions = listVersions(diary_, kDay);
        bool keptOld = false;
        for (const EntryVersion& version : versions) {
            EXPECT_NE(version.path, planted_) << "a link is never listed";
            if (readVersionText(diary_, kDay, version) == "old")
                keptOld = true;
        }
        EXPECT_EQ(keptOld, row.versionKept);
        if (row.where == Where::VersionFile) {
            // Reading the link's name as a version refuses it.
            const EntryVersion viaLink{planted_, *versionStampOf(kOlderDecoy), 0, {}};
            EXPECT_THROW(readVersionText(diary_, kDay, viaLink), FileError);
        }
    } else if (row.where == Where::Drafts) {
        // No folder's mode changed: the planted one, or the one a link names.
        EXPECT_EQ(modeOf(planted_), plantedMode);
        if (row.plant == Plant::LinkInside) {
            EXPECT_EQ(modeOf(dir_ / "work/mine") & 07777, 0750u);
        }
        if (row.plant == Plant::LinkOutside) {
            EXPECT_EQ(modeOf(outside_) & 07777, 0750u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlantedLinks, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& param) {
                             std::string name;
                             for (const char c : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
} // namespace pagewren
