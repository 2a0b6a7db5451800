// Kills a process in the middle of saving, again and again, and checks that
// the entry, the settings file and the entry's draft each hold a whole
// version every time, that no earlier version of the entry is ever lost, and
// that interrupted saves leave no growing pile of temporary files behind.

#include "storage/draft_store.h"
#include "storage/entry_versions.h"
#include "storage/settings_file.h"
#include "tests/storage/crash_contents.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::folderEntries;
using testing::readBytes;
using testing::TempDir;

constexpr int kKills = 60;
// Leftovers an interrupted save may leave until the next save of the same
// file clears them, and what may remain after a save that finished.
constexpr std::size_t kLeftoversWhileKilled = 2;
constexpr std::size_t kLeftoversAfterSave = 1;

// The saver runs with its standard output on a pipe; each byte on it is one
// saved pair of files.
class Saver {
public:
    Saver(const std::string& folder, const std::string& settingsPath,
          const std::string& draftFolder)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(PAGEWREN_CRASH_SAVER, PAGEWREN_CRASH_SAVER, folder.c_str(),
                    settingsPath.c_str(), draftFolder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        progress_ = fds[0];
    }
    ~Saver()
    {
        kill();
        ::close(progress_);
    }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    // Waits up to `limit` for the next saved pair.
    bool waitForSavedPair(std::chrono::milliseconds limit)
    {
        pollfd entry{progress_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(limit.count())) != 1)
            return false;
        char byte;
        return ::read(progress_, &byte, 1) == 1;
    }

    // SIGKILL, then reaps it; returns whether it was still running (a saver
    // that stopped by itself failed a save).
    bool kill()
    {
        if (pid_ <= 0)
            return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int progress_ = -1;
};

std::vector<std::string> leftovers(const std::string& folder, const std::string& keep)
{
    std::vector<std::string> names = folderEntries(folder);
    std::erase(names, keep);
    return names;
}

// The earlier versions of the crash test's day, by name: which file each is.
struct KeptVersion {
    ino_t file;
    std::int64_t size;
};
std::map<std::string, KeptVersion> versionsOf(const std::string& folder)
{
    std::map<std::string, KeptVersion> kept;
    for (const EntryVersion& version : listVersions(folder, crashtest::kDay)) {
        struct stat info {};
        if (::stat(version.path.c_str(), &info) == 0)
            kept[version.path] = {info.st_ino, version.size};
    }
    return kept;
}

std::string describe(const std::vector<std::string>& names)
{
    std::string text = std::to_string(names.size()) + ":";
    for (const std::string& name : names)
        text += " " + name;
    return text;
}

TEST(CrashTest, KilledSavesLeaveOneWholeVersionAndNoGrowingLeftovers)
{
    TempDir reference;
    std::string entryBytes[2];
    std::string settingsBytes[2];
    for (int version = 0; version < 2; ++version) {
        testing::RecordingView view(crashtest::entryText(version));
        const std::string folder = reference / ("v" + std::to_string(version) + "/");
        saveEntry(folder, crashtest::kDay, view);
        entryBytes[version] = readBytes(entryPath(folder, crashtest::kDay));
        writeSettings(crashtest::settings(version), folder + "settings.txt");
        settingsBytes[version] = readBytes(folder + "settings.txt");
    }
    ASSERT_NE(entryBytes[0], entryBytes[1]);
    ASSERT_NE(settingsBytes[0], settingsBytes[1]);

    TempDir dir;
    const std::string folder = dir / "diary/";
    const std::string entry = entryPath(folder, crashtest::kDay);
    const std::string monthFolder = entry.substr(0, entry.rfind('/'));
    const std::string entryName = entry.substr(entry.rfind('/') + 1);
    const std::string settingsFolder = dir / "settings";
    ASSERT_EQ(::mkdir(settingsFolder.c_str(), 0755), 0);
    const std::string settingsPath = settingsFolder + "/" + kSettingsFileName;
    testing::RecordingView first(crashtest::entryText(0));
    saveEntry(folder, crashtest::kDay, first);
    writeSettings(crashtest::settings(0), settingsPath);
    const std::string draftFolder = dir / "drafts/";
    const DraftStore drafts(draftFolder);
    drafts.write(entry, crashtest::entryText(0));
    const std::string draftName = folderEntries(draftFolder).at(0);
    const std::string draftTexts[2] = {crashtest::entryText(0), crashtest::entryText(1)};

    // One saved pair, start-up included, sets the scale of the kill moments.
    const auto started = std::chrono::steady_clock::now();
    {
        Saver saver(folder, settingsPath, draftFolder);
        ASSERT_TRUE(saver.waitForSavedPair(std::chrono::seconds(60))) << "the saver never saved";
    }
    const auto pairTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(0, 2 * pairTime.count());
    RecordProperty("seed", static_cast<int>(seed));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", one saved pair in " +
                 std::to_string(pairTime.count()) + " us");

    bool seen[2][2] = {};
    std::size_t mostLeftovers = 0;
    std::string worstLeftovers;
    std::map<std::string, KeptVersion> versionsBefore = versionsOf(folder);
    std::string entryBefore = readBytes(entry);
    for (int kill = 0; kill < kKills; ++kill) {
        {
            Saver saver(folder, settingsPath, draftFolder);
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            ASSERT_TRUE(saver.kill()) << "the saver stopped by itself, kill " << kill;
        }
        const std::string entryNow = readBytes(entry);
        const std::string settingsNow = readBytes(settingsPath);
        const auto entryVersion = std::find(std::begin(entryBytes), std::end(entryBytes), entryNow);
        const auto settingsVersion =
            std::find(std::begin(settingsBytes), std::end(settingsBytes), settingsNow);
        ASSERT_NE(entryVersion, std::end(entryBytes))
            << "kill " << kill << " left a torn entry of " << entryNow.size() << " bytes";
        ASSERT_NE(settingsVersion, std::end(settingsBytes))
            << "kill " << kill << " left a torn settings file: " << settingsNow;
        const std::optional<Draft> draft = drafts.read(entry);
        ASSERT_TRUE(draft.has_value()) << "kill " << kill << " lost the draft";
        const auto draftVersion =
            std::find(std::begin(draftTexts), std::end(draftTexts), draft->text);
        ASSERT_NE(draftVersion, std::end(draftTexts))
            << "kill " << kill << " left a torn draft of " << draft->text.size() << " bytes";
        // Every version kept before stays as it was; every new one is whole;
        // a save that replaced the entry kept what it replaced.
        const std::map<std::string, KeptVersion> versionsNow = versionsOf(folder);
        for (const auto& [path, before] : versionsBefore) {
            const auto now = versionsNow.find(path);
            ASSERT_TRUE(now != versionsNow.end()) << "kill " << kill << " lost " << path;
            ASSERT_EQ(now->second.file, before.file) << "kill " << kill << " changed " << path;
            ASSERT_EQ(now->second.size, before.size) << "kill " << kill << " changed " << path;
        }
        for (const auto& [path, now] : versionsNow) {
            if (versionsBefore.contains(path))
                continue;
            const std::string bytes = readBytes(path);
            ASSERT_TRUE(bytes == entryBytes[0] || bytes == entryBytes[1])
                << "kill " << kill << " left a torn version " << path;
        }
        if (entryNow != entryBefore) {
            ASSERT_GT(versionsNow.size(), versionsBefore.size())
                << "kill " << kill << " replaced the entry without keeping the old one";
        }
        versionsBefore = versionsNow;
        entryBefore = entryNow;
        seen[0][entryVersion - std::begin(entryBytes)] = true;
        seen[1][settingsVersion - std::begin(settingsBytes)] = true;

        for (const auto& [where, keep] :
             {std::pair{monthFolder, entryName},
              std::pair{settingsFolder, std::string(kSettingsFileName)},
              std::pair{draftFolder.substr(0, draftFolder.size() - 1), draftName}}) {
            const std::vector<std::string> left = leftovers(where, keep);
            if (left.size() > mostLeftovers) {
                mostLeftovers = left.size();
                worstLeftovers =
                    where + " after kill " + std::to_string(kill) + ", " + describe(left);
            }
        }
    }
    // Both versions turned up: kills landed before and after finished saves.
    EXPECT_TRUE(seen[0][0] && seen[0][1]) << "the kills never caught both entry versions";
    EXPECT_TRUE(seen[1][0] && seen[1][1]) << "the kills never caught both settings versions";
    EXPECT_LE(mostLeftovers, kLeftoversWhileKilled) << "most leftovers: " << worstLeftovers;

    // A save that finishes clears what the interrupted ones left.
    testing::RecordingView last(crashtest::entryText(1));
    saveEntry(folder, crashtest::kDay, last);
    writeSettings(crashtest::settings(1), settingsPath);
    EXPECT_EQ(readBytes(entry), entryBytes[1]);
    EXPECT_EQ(readBytes(settingsPath), settingsBytes[1]);
    EXPECT_LE(leftovers(monthFolder, entryName).size(), kLeftoversAfterSave)
        << describe(leftovers(monthFolder, entryName));
    EXPECT_LE(leftovers(settingsFolder, kSettingsFileName).size(), kLeftoversAfterSave)
        << describe(leftovers(settingsFolder, kSettingsFileName));
}

} // namespace
} // namespace pagewren
