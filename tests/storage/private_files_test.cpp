// A diary is its owner's alone: whatever the umask, what the program creates
// is readable by its owner only, and what it replaces keeps the mode, owner
// and group the user gave it. Nothing that exists already is changed.

#include "storage/app_settings.h"
#include "storage/entry_store.h"
#include "storage/entry_versions.h"
#include "storage/settings_file.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::RecordingView;
using testing::TempDir;

constexpr EntryDate kDay{2026, 10, 5};

// lstat looks at the path itself, so a symbolic link found in place of a file would show its own
// mode. The mask keeps the set-id and sticky bits as well: a folder made 02700 would not pass for
// 0700. If the call fails, the zeroed struct gives mode 0 and the message names the path.
unsigned modeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void save(const std::string& folder, const std::string& text)
{
    RecordingView view(text);
    saveEntry(folder, kDay, view);
}

TEST(PrivateFiles, WhatTheProgramCreatesIsTheOwnersAloneWhateverTheUmask)
{
    TempDir dir;
    // A new file gets the mode asked for, less the umask bits. Mask 0 takes nothing away, so the
    // mode asked for must already be private; 0277 also takes the owner's write bit, turning 0600
    // into 0400 and 0700 into 0500 unless the mode is set afterwards. Names hold the mask in
    // decimal: 022 gives mask18/.
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}, mode_t{0277}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const std::string folder = dir / ("mask" + std::to_string(mask) + "/");
        const std::string settings = dir / ("settings" + std::to_string(mask) + ".txt");
        // The umask belongs to the whole process, so it is put back before the checks.
        const mode_t previous = ::umask(mask);
        save(folder, "first");
        // Replaces the first text, which leaves the single version counted below.
        save(folder, "second");
        writeSettings(AppSettings{}, settings);
        ::umask(previous);

        for (const std::string& made :
             {folder, folder + "2026", folder + "2026/10-octobar", folder + "versions",
              folder + "versions/2026", folder + "versions/2026/10-octobar",
              versionFolderPath(folder, kDay)})
            EXPECT_EQ(modeOf(made), 0700u) << made;
        EXPECT_EQ(modeOf(entryPath(folder, kDay)), 0600u);
        const std::vector<EntryVersion> versions = listVersions(folder, kDay);
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(modeOf(versions[0].path), 0600u);
        EXPECT_EQ(modeOf(settings), 0600u);
    }
}

TEST(PrivateFiles, ExistingFoldersAndReplacedFilesKeepWhatTheUserGaveThem)
{
    TempDir dir;
    const std::string folder = dir / "shared/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // The mode given to mkdir is cut by the current umask; chmod makes it exactly 0755.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    save(folder, "first");
    const std::string entry = entryPath(folder, kDay);

    // A group to hand the entry to: any group root names, or one of this
    // user's other groups. Without one, only the mode can be checked.
    std::optional<gid_t> group;
    if (::geteuid() == 0) {
        group = testing::kNobody;
    } else {
        std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
        groups.resize(
            static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
        for (gid_t candidate : groups) {
            // The effective group is passed over: a new file would normally get it anyway, so
            // finding it afterwards would prove nothing.
            if (candidate != ::getegid())
                group = candidate;
        }
    }
    if (group) {
        // An owner of -1 leaves the owner as it is.
        ASSERT_EQ(::chown(entry.c_str(), static_cast<uid_t>(-1), *group), 0);
    }
    ASSERT_EQ(::chmod(entry.c_str(), 0640), 0);
    const std::string settings = dir / "PagewrenSettings.txt";
    writeSettings(AppSettings{}, settings);
    ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);

    // Under this mask a replacement that did not copy the old mode would come out as 0600, not
    // 0640 or 0644.
    const mode_t previous = ::umask(077);
    save(folder, "second");
    writeSettings(AppSettings{}, settings);
    ::umask(previous);

    EXPECT_EQ(modeOf(folder), 0755u);
    EXPECT_EQ(modeOf(entry), 0640u);
    EXPECT_EQ(modeOf(settings), 0644u);
    if (group) {
        struct stat info {};
        ASSERT_EQ(::stat(entry.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, *group);
    } else {
        std::printf("only the mode checked: this user belongs to no second group\n");
    }
}

} // namespace
} // namespace pagewren
