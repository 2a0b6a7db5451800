#include "storage/entry_store.h"
#include "storage/file_error.h"
#include "storage/file_io.h"
#include "storage/settings_file.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::folderEntries;
using testing::readBytes;
using testing::RecordingView;
using testing::TempDir;
using testing::writeBytes;
using Names = std::vector<std::string>;

constexpr auto errorOf = pagewren::testing::messageOf<FileError>;

// The three ways a save reaches the replace step: each names the file it
// writes under `dir` and saves new bytes there.
struct Caller {
    const char* name;
    std::string file;                                 // relative to dir
    std::function<void(const std::string& dir)> save; // dir ends without "/"
    std::string written;                              // the bytes a save leaves
};

std::string settingsBytes()
{
    TempDir scratch;
    writeSettings(designedSettings(), scratch / "s.txt");
    return readBytes(scratch / "s.txt");
}

std::vector<Caller> callers()
{
    return {
        {"replaceFile", "target.txt",
         [](const std::string& dir) {
             fileio::replaceFile(dir + "/target.txt", {"new ", "bytes"});
         },
         "new bytes"},
        {"writeSettings", "PagewrenSettings.txt",
         [](const std::string& dir) {
             writeSettings(designedSettings(), dir + "/PagewrenSettings.txt");
         },
         settingsBytes()},
        {"saveEntry", "2012/09-september/2012-09-05.txt",
         [](const std::string& dir) {
             RecordingView view("entry");
             saveEntry(dir + "/", {2012, 9, 5}, view);
         },
         "entry\r\n"},
    };
}

enum class Node { LinkToFifo, LinkToCharDevice, Directory, RegularFile, Missing };

const char* nameOf(Node node)
{
    switch (node) {
    case Node::LinkToFifo:
        return "LinkToFifo";
    case Node::LinkToCharDevice:
        return "LinkToCharDevice";
    case Node::Directory:
        return "Directory";
    case Node::RegularFile:
        return "RegularFile";
    case Node::Missing:
        return "Missing";
    }
    return "?";
}

// Makes `node` at `target`; a linked FIFO or device lives in `elsewhere`.
// Returns why it could not be made, or "".
std::string makeNode(Node node, const std::string& target, const TempDir& elsewhere)
{
    switch (node) {
    case Node::LinkToFifo:
        if (::mkfifo((elsewhere / "node").c_str(), 0666) != 0)
            return "mkfifo failed";
        return ::symlink((elsewhere / "node").c_str(), target.c_str()) == 0 ? "" : "symlink failed";
    case Node::LinkToCharDevice:
        // The numbers of the null device; the test never opens it.
        if (::mknod((elsewhere / "node").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
            return std::string(
                       "cannot make a character device here (needs root with CAP_MKNOD): ") +
                   std::strerror(errno);
        return ::symlink((elsewhere / "node").c_str(), target.c_str()) == 0 ? "" : "symlink failed";
    case Node::Directory:
        return ::mkdir(target.c_str(), 0755) == 0 ? "" : "mkdir failed";
    case Node::RegularFile:
        writeBytes(target, "old bytes");
        return "";
    case Node::Missing:
        return "";
    }
    return "unknown node";
}

void PrintTo(Node node, std::ostream* out)
{
    *out << nameOf(node);
}

class ReplaceTarget : public ::testing::TestWithParam<std::tuple<Node, std::size_t>> {};

// The one check that keeps saves off anything but a regular file sits in the
// replace step; every caller inherits it.
TEST_P(ReplaceTarget, OnlyARegularFileOrNoFileIsReplaced)
{
    const auto [node, callerIndex] = GetParam();
    const Caller caller = callers()[callerIndex];
    TempDir dir;
    TempDir elsewhere;
    const std::string target = dir / caller.file;
    const std::string folder = target.substr(0, target.rfind('/'));
    const std::string fileName = target.substr(folder.size() + 1);
    std::filesystem::create_directories(folder);
    if (const std::string problem = makeNode(node, target, elsewhere); !problem.empty())
        GTEST_SKIP() << problem;
    struct stat before {};
    ::stat((elsewhere / "node").c_str(), &before);

    const std::string error = errorOf([&] { caller.save(dir.path()); });

    struct stat after {};
    switch (node) {
    case Node::LinkToFifo:
    case Node::LinkToCharDevice:
        EXPECT_EQ(error, "Access denied");
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_TRUE(S_ISLNK(after.st_mode)) << "the link stays a link";
        ASSERT_EQ(::lstat((elsewhere / "node").c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "the same kind of node";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(folderEntries(elsewhere.path()), Names{"node"});
        break;
    case Node::Directory:
        EXPECT_EQ(error, "Access denied");
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_TRUE(S_ISDIR(after.st_mode));
        EXPECT_TRUE(folderEntries(target).empty());
        break;
    case Node::RegularFile:
    case Node::Missing:
        EXPECT_EQ(error, "no error");
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(readBytes(target), caller.written);
        break;
    }
    EXPECT_EQ(folderEntries(folder), Names{fileName}) << "nothing else appeared beside the target";
}

INSTANTIATE_TEST_SUITE_P(
    AllCallers, ReplaceTarget,
    ::testing::Combine(::testing::Values(Node::LinkToFifo, Node::LinkToCharDevice, Node::Directory,
                                         Node::RegularFile, Node::Missing),
                       ::testing::Values(0u, 1u, 2u)),
    [](const auto& testInfo) {
        return std::string(nameOf(std::get<0>(testInfo.param))) + "_" +
               callers()[std::get<1>(testInfo.param)].name;
    });

// Runs `body` in a child that is stopped after `seconds` (alarm), and returns
// how it ended: its text, or the signal that ended it.
std::string runBounded(unsigned seconds, const std::function<std::string()>& body)
{
    return testing::runInChild([&] {
        ::alarm(seconds);
        return body();
    });
}

TEST(LoadEntry, AnEntryLinkedToAFifoOrADeviceIsRefusedWithoutWaiting)
{
    std::string skipped;
    for (Node node : {Node::LinkToFifo, Node::LinkToCharDevice}) {
        TempDir dir;
        TempDir elsewhere;
        const std::string target = dir / "2012/09-september/2012-09-05.txt";
        std::filesystem::create_directories(dir / "2012/09-september");
        if (const std::string problem = makeNode(node, target, elsewhere); !problem.empty()) {
            skipped += std::string(nameOf(node)) + ": " + problem + "; ";
            continue;
        }
        // A FIFO without a writer would block a plain read forever; the alarm
        // ends the child instead of the whole test run.
        const std::string error = runBounded(10, [&] {
            RecordingView view;
            return errorOf([&] { loadEntry(dir.path() + "/", {2012, 9, 5}, view); });
        });
        EXPECT_EQ(error, "Unable to open file \"" + target + "\"") << nameOf(node);
        EXPECT_EQ(folderEntries(elsewhere.path()), Names{"node"}) << nameOf(node);
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// What killed saves of "a.txt" left behind goes with the next save of it;
// everything else stays, including a temporary file a save still holds.
TEST(ReplaceFile, RemovesOnlyTheLeftoversOfItsOwnTarget)
{
    for (auto kind : {fileio::TemporaryKind::Unnamed, fileio::TemporaryKind::Named}) {
        TempDir dir;
        writeBytes(dir / "a.txt", "old");
        const Names leftovers = {".a.txt.1f2e-3b9aca00-1-0.tmp", ".a.txt.7-0-2a-1.tmp"};
        const Names others = {
            ".a.txt.old.1f2e-3b9aca00-1-0.tmp", // the leftover of another file, "a.txt.old"
            ".b.txt.1f2e-3b9aca00-1-0.tmp",     // of another file, "b.txt"
            ".a.txt.backup.tmp",                // not a name a save uses
            ".a.txt.1f2e-3b9aca00-1-0.tmp.keep",
            "a.txt.1f2e-3b9aca00-1-0.tmp",
            ".a.txt.5-5-5-5.tmp", // held by a save in progress
        };
        for (const auto& name : leftovers)
            writeBytes(dir / name, "half a save");
        for (const auto& name : others)
            writeBytes(dir / name, "keep me");
        testing::LockHolder inProgress(dir / ".a.txt.5-5-5-5.tmp", LOCK_EX);
        ASSERT_TRUE(inProgress.holding());

        fileio::replaceFile(dir / "a.txt", {"new"}, kind);

        Names expected = others;
        expected.push_back("a.txt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folderEntries(dir.path()), expected);
        EXPECT_EQ(readBytes(dir / "a.txt"), "new");
        for (const auto& name : others)
            EXPECT_EQ(readBytes(dir / name), "keep me") << name;
    }
}

// A save killed part-way (here by the file-size limit's signal) leaves no
// file at all when the temporary file is unnamed; a named one is cleared by
// the next save of the same file.
TEST(ReplaceFile, ASaveKilledPartWayLeavesNothingThatGrows)
{
    for (auto kind : {fileio::TemporaryKind::Unnamed, fileio::TemporaryKind::Named}) {
        const bool named = kind == fileio::TemporaryKind::Named;
        TempDir dir;
        writeBytes(dir / "a.txt", "old");
        for (int kill = 0; kill < 3; ++kill) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                const testing::FileSizeLimit full(
                    64 * 1024, testing::FileSizeLimit::Overstep::KillsTheProcess);
                fileio::replaceFile(dir / "a.txt", {std::string(1000 * 1000, 'n')}, kind);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
                << "the save was not killed";
            EXPECT_EQ(readBytes(dir / "a.txt"), "old");
            EXPECT_EQ(folderEntries(dir.path()).size(), named ? 2u : 1u)
                << "at most the one leftover of the last killed save";
        }
        fileio::replaceFile(dir / "a.txt", {"new"}, kind);
        EXPECT_EQ(folderEntries(dir.path()), Names{"a.txt"});
        EXPECT_EQ(readBytes(dir / "a.txt"), "new");
    }
}

TEST(ReplaceFile, AFullDiskLeavesTheOldFileWithEitherTemporaryFile)
{
    for (auto kind : {fileio::TemporaryKind::Unnamed, fileio::TemporaryKind::Named}) {
        TempDir dir;
        writeBytes(dir / "a.txt", "old");
        const std::string message = testing::runInChild([&] {
            const testing::FileSizeLimit full(64 * 1024);
            return errorOf(
                [&] { fileio::replaceFile(dir / "a.txt", {std::string(1000 * 1000, 'n')}, kind); });
        });
        EXPECT_EQ(message, "Disk Full");
        EXPECT_EQ(readBytes(dir / "a.txt"), "old");
        EXPECT_EQ(folderEntries(dir.path()), Names{"a.txt"});
    }
}

// A folder this user may not write to, holding files they may write: the
// save goes into the file itself, and a full disk still keeps the old bytes.
TEST(ReplaceFile, AFolderThatRefusesTemporaryFilesIsWrittenInPlace)
{
    TempDir dir;
    std::string old;
    for (int i = 0; old.size() < 10000; ++i)
        old += "line " + std::to_string(i) + " of the old file\r\n";
    for (const char* name : {"grow.txt", "shrink.txt", "full.txt", "PagewrenSettings.txt"}) {
        writeBytes(dir / name, old);
        ASSERT_EQ(::chmod((dir / name).c_str(), 0666), 0);
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat((dir / "grow.txt").c_str(), &before), 0);

    const auto child = testing::runUnprivileged([&] {
        std::string results;
        results += errorOf([&] { fileio::replaceFile(dir / "grow.txt", {old, old}); }) + "|";
        results += errorOf([&] { fileio::replaceFile(dir / "shrink.txt", {"short"}); }) + "|";
        results +=
            errorOf([&] { writeSettings(designedSettings(), dir / "PagewrenSettings.txt"); }) + "|";
        results += errorOf([&] { fileio::replaceFile(dir / "new.txt", {"x"}); }) + "|";
        const testing::FileSizeLimit full(64 * 1024);
        results += errorOf(
            [&] { fileio::replaceFile(dir / "full.txt", {std::string(1000 * 1000, 'n')}); });
        return results;
    });
    if (!child.ran)
        GTEST_SKIP() << child.skipReason;

    EXPECT_EQ(child.output, "no error|no error|no error|Access denied|Disk Full");
    EXPECT_TRUE(readBytes(dir / "grow.txt") == old + old);
    EXPECT_EQ(readBytes(dir / "shrink.txt"), "short");
    EXPECT_EQ(readBytes(dir / "PagewrenSettings.txt"), settingsBytes());
    EXPECT_TRUE(readBytes(dir / "full.txt") == old) << "the old bytes survive a full disk";
    struct stat after {};
    ASSERT_EQ(::stat((dir / "grow.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, not replaced";
    EXPECT_EQ(folderEntries(dir.path()),
              (Names{"PagewrenSettings.txt", "full.txt", "grow.txt", "shrink.txt"}));
}

// A search holds each entry under a shared lock while it reads it: a save of
// that entry waits for the read to end instead of failing.
TEST(ReplaceFile, WaitsForAReaderToFinish)
{
    TempDir dir;
    writeBytes(dir / "a.txt", "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        const int fd = ::open((dir / "a.txt").c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0)
            ::_exit(1);
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(1);
        // A long read, well within the time a save waits.
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    ::close(ready[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the reader took no lock";
    ::close(ready[0]);

    EXPECT_EQ(errorOf([&] { fileio::replaceFile(dir / "a.txt", {"new"}); }), "no error");
    EXPECT_EQ(readBytes(dir / "a.txt"), "new");
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    EXPECT_EQ(status, 0);
}

// On a file system that cannot reserve room (fallocate unsupported, as on many
// FUSE mounts), growing a file in place meets a full disk before any old byte
// changes: the file holds the old text or the new, never a mix.
TEST(ReplaceFile, InPlaceWithoutFallocateNeverTearsTheFile)
{
    TempDir dir;
    std::string old;
    for (int i = 0; old.size() < 100000; ++i)
        old += "line " + std::to_string(i) + " of the old file\r\n";
    std::string grown;
    for (int i = 0; grown.size() < 300000; ++i)
        grown += "row " + std::to_string(i) + " of the new text\r\n";
    for (const char* name : {"full.txt", "grow.txt"}) {
        writeBytes(dir / name, old);
        ASSERT_EQ(::chmod((dir / name).c_str(), 0666), 0);
    }

    const auto child = testing::runUnprivileged([&] {
        testing::failSystemCallFromNowOn(SYS_fallocate, EOPNOTSUPP);
        std::string results = errorOf([&] { fileio::replaceFile(dir / "grow.txt", {grown}); });
        const testing::FileSizeLimit full(150 * 1000);
        results += "|" + errorOf([&] { fileio::replaceFile(dir / "full.txt", {grown}); });
        return results;
    });
    if (!child.ran)
        GTEST_SKIP() << child.skipReason;

    EXPECT_EQ(child.output, "no error|Disk Full");
    EXPECT_TRUE(readBytes(dir / "grow.txt") == grown);
    EXPECT_TRUE(readBytes(dir / "full.txt") == old) << "the old text survives a full disk whole";
    EXPECT_EQ(folderEntries(dir.path()), (Names{"full.txt", "grow.txt"}));
}

} // namespace
} // namespace pagewren
