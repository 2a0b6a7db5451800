/*
 * Checks how the settings file is parsed, read and written, how errno values become messages for
 * the user, and how single values are kept in files beside it. Most tests put bytes into a fresh
 * temporary folder, run a read or a write there, and compare the record, the bytes on disk and the
 * calls gathered by a RecordingTarget. The written example and the example record describe the
 * same settings, and the untouched record supplies marker values that show what a read left alone.
 * Failures are compared by message text. Cases that depend on permission bits run in an
 * unprivileged child and are skipped where that is not possible.
 */
#include "storage/file_error.h"
#include "storage/settings_file.h"
#include "storage/side_settings.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_target.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::readBytes;
using testing::RecordingTarget;
using testing::TargetCall;
using testing::TempDir;
using testing::writeBytes;

// A settings file exactly as the program writes it.
const std::string kWrittenExample =
    "normal\r\n709\r\n344\r\n65280\r\n10\r\n16777215\r\n15\r\n0\r\n0\r\n12\r\n2\r\nC:/diary/\r\n\r\n";

AppSettings exampleSettings()
{
    AppSettings s;
    s.StartMode = "normal";
    s.WindowWidth = 709;
    s.WindowHeight = 344;
    s.FormColor = 65280;
    s.FormColorIndex = 10;
    s.MemoColor = 16777215;
    s.MemoColorIndex = 15;
    s.FontColor = 0;
    s.FontColorIndex = 0;
    s.FontSize = 12;
    s.FontSizeIndex = 2;
    s.DiaryFolder = "C:/diary/";
    return s;
}

// A record whose every field differs from what any test file holds, to show
// which fields a read touched.
AppSettings untouchedSettings()
{
    AppSettings s;
    s.StartMode = "untouched";
    // Zero would not do as the marker, because a missing or malformed number also reads as 0.
    s.WindowWidth = s.WindowHeight = s.FormColor = s.FormColorIndex = -7;
    s.MemoColor = s.MemoColorIndex = s.FontColor = s.FontColorIndex = -7;
    s.FontSize = s.FontSizeIndex = -7;
    s.DiaryFolder = "untouched";
    return s;
}

// The text of the FileError an action raises, or "no error".
constexpr auto errorOf = pagewren::testing::messageOf<FileError>;

TEST(ParseSettingsInteger, FollowsEveryRuleOfTheConversion)
{
    // Blanks are skipped before the number but not after it: "  65280" is read and "65280 " is 0.
    // One sign may come first, then a prefix: $, x or 0x for hexadecimal, % for binary, & for
    // octal. So "&17" is 1 * 8 + 7 = 15, while "&8" has a digit outside its base and gives 0.
    // Malformed text is never an error, so the result cannot tell it from a real 0.
    const struct {
        // Length counts as well: 254 zeros and a 7 make 255 characters and give 7, but one more
        // zero makes 256 and the result is 0.
        std::string line;
        // A decimal number outside the 32-bit range gives 0 and is not clamped. Hexadecimal digits
        // fill the 32-bit pattern instead, so $FFFFFFFF is -1 and $80000000 is INT_MIN, which
        // stays INT_MIN when negated. A ninth significant digit, as in $100000000, gives 0;
        // leading zeros are not counted as significant.
        std::int32_t expected;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"65280", 65280},
        {"  65280", 65280},
        {"\t 12", 12},
        {"65280 ", 0},
        {"abc", 0},
        {"12a", 0},
        {"1e3", 0},
        {"2147483647", 2147483647},
        {"+2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483643", -2147483643},
        {"-2147483648", INT_MIN},
        {"-2147483649", 0},
        {"00000000000000000000042", 42},
        {"-0", 0},
        {"$FF", 255},
        {"$ff", 255},
        {"xFF", 255},
        {"X1f", 31},
        {"0x1F", 31},
        {"0XfF", 255},
        {"-$FF", -255},
        {"$FFFFFFFF", -1},
        {"$80000000", INT_MIN},
        {"-$80000000", INT_MIN},
        {"$0000000000FF", 255},
        {"$100000000", 0},
        {"$FG", 0},
        {"$ FF", 0},
        {"%101", 5},
        {"%102", 0},
        {"&17", 15},
        {"&8", 0},
        {"0x", 0},
        {"$", 0},
        {"-", 0},
        {"+", 0},
        {"--5", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"5-", 0},
        {"0x-1", 0},
        {std::string(254, '0') + "7", 7},
        {std::string(255, '0') + "7", 0},
        {std::string(254, ' ') + "7", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSettingsInteger(c.line), c.expected)
            << "line \"" << c.line << "\" (" << c.line.size() << " characters)";
}

TEST(TrimControlAndSpace, RemovesCodesUpTo32FromBothEndsOnly)
{
    // Bytes above 127 must survive. Where char is signed, \xc3 and \xa9 are negative, and a plain
    // signed comparison with 32 would strip them as if they were controls. The code \x7f is above
    // 32 and stays too.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {" \t\r\n\x01 ", ""},
        {"normal", "normal"},
        {" \x01normal\t\x1f ", "normal"},
        {"C:/my diary/  ", "C:/my diary/"},
        {"\x7f", "\x7f"},
        {"\xc3\xa9 ", "\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimControlAndSpace(c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST(ReadSettings, AppliesEachValueInFileOrderAndStoresAll)
{
    TempDir dir;
    const std::string file = dir / "PagewrenSettings.txt";
    writeBytes(file, kWrittenExample);
    AppSettings settings;
    RecordingTarget target;

    EXPECT_EQ(readSettings(settings, target, file), SettingsFileState::Read);

    EXPECT_EQ(settings, exampleSettings());
    // Six of the twelve values reach the target. The start mode, the index lines and the diary
    // folder are stored in the record without a call.
    EXPECT_EQ(target.calls, (std::vector<TargetCall>{{"width", 709},
                                                     {"height", 344},
                                                     {"windowColor", 65280},
                                                     {"editorColor", 16777215},
                                                     {"fontColor", 0},
                                                     {"fontSize", 12}}));
}

TEST(ReadSettings, LineEndsCtrlZAndFileLength)
{
    AppSettings full = exampleSettings();
    // Lines the file lacks are expected as default values, not as whatever the record held before
    // the read.
    AppSettings firstTwo;
    firstTwo.StartMode = "normal";
    firstTwo.WindowWidth = 709;
    AppSettings shifted; // an LF then a CR is two line ends, so every value moves down a line
    shifted.StartMode = "normal";
    // The lines are "normal", an empty one, "709" and "344". The empty second line makes the width
    // 0, and 709 lands in the height.
    shifted.WindowHeight = 709;
    shifted.FormColor = 344;

    // In the Ctrl-Z cases the literal is split after \x1a because a hex escape takes in all hex
    // digits that follow, and "344" would become part of it.
    const struct {
        const char* name;
        std::string bytes;
        // Ctrl-Z in the middle of a line still leaves the text before it as a value, so 709 is
        // read as the width there.
        AppSettings expected;
    } cases[] = {
        {"CR LF", kWrittenExample, full},
        {"LF only", "normal\n709\n344\n65280\n10\n16777215\n15\n0\n0\n12\n2\nC:/diary/\n", full},
        {"CR only", "normal\r709\r344\r65280\r10\r16777215\r15\r0\r0\r12\r2\rC:/diary/\r", full},
        {"mixed, no final line end",
         "normal\r\n709\n344\r65280\r\n10\n16777215\r15\n0\r0\r\n12\n2\rC:/diary/", full},
        {"more than twelve lines", kWrittenExample + "extra\r\n99\r\n", full},
        {"LF then CR", "normal\n\r709\r\n344\r\n", shifted},
        {"short file", "normal\r\n709", firstTwo},
        {"empty file", "", AppSettings{}},
        {"Ctrl-Z ends the file mid-line",
         "normal\r\n709\x1a"
         "344\r\n65280\r\n",
         firstTwo},
        {"Ctrl-Z at a line start",
         "normal\r\n709\r\n\x1a"
         "344\r\n",
         firstTwo},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeBytes(dir / "s.txt", c.bytes);
        // Starting from the markers proves that the empty and zero values come from the read: a
        // field that was skipped would still hold -7 or "untouched".
        AppSettings settings = untouchedSettings();
        RecordingTarget target;
        readSettings(settings, target, dir / "s.txt");
        EXPECT_EQ(settings, c.expected) << c.name;
        EXPECT_EQ(target.calls.size(), 6u)
            << c.name << ": every applied value is applied, even a missing one";
    }
}

TEST(ReadSettings, KeepsTabsControlsAndSpacesInsideTextValues)
{
    TempDir dir;
    // The literal is split after \x01 for the same reason as above: the b of "b/" is a hex digit
    // and would turn the byte into \x1b.
    writeBytes(dir / "s.txt",
               "minimizedintray \r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n\tD:/a\x01"
               "b/  \r\n");
    AppSettings settings;
    RecordingTarget target;
    // Reading does not trim text, so the trailing space of the start mode and the leading tab of
    // the folder stay. Trimming belongs to writeSettings.
    readSettings(settings, target, dir / "s.txt");
    EXPECT_EQ(settings.StartMode, "minimizedintray ");
    EXPECT_EQ(settings.DiaryFolder, "\tD:/a\x01"
                                    "b/  ");
}

TEST(ReadSettings, ReadsLinesLongerThanItsReadBuffer)
{
    // A first line that ends with its CR exactly at the end of a read (the
    // reads are 4 KiB), the LF after it in the next: the pair is still one
    // line end. The folder line spans many reads.
    const std::string longMode(4 * 1024 - 1, 'm');
    // Together with the 4,095 characters of the first line this stays below the 64 KiB read bound;
    // a much longer folder would be cut off and fail for another reason.
    const std::string longFolder(40 * 1000, 'f');
    TempDir dir;
    writeBytes(dir / "s.txt", longMode +
                                  "\r\n709\r\n344\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n" +
                                  longFolder + "\r\n\r\n");
    AppSettings settings;
    RecordingTarget target;
    readSettings(settings, target, dir / "s.txt");
    EXPECT_EQ(settings.StartMode, longMode);
    // If the split CR and LF counted as two line ends, the second line would be empty, the width 0
    // and the later values one line too low.
    EXPECT_EQ(settings.WindowWidth, 709);
    EXPECT_EQ(settings.FontSizeIndex, 8);
    EXPECT_EQ(settings.DiaryFolder, longFolder);
}

// Only the first 64 KiB of the file count: a huge file or a link to an
// endless device ends the read there instead of filling the memory.
TEST(ReadSettings, ReadsNoFurtherThanItsBound)
{
    constexpr std::size_t kBound = 64 * 1024;
    TempDir dir;
    // "normal" and "709" with their line ends take 8 + 5 = 13 bytes, so the third line is cut
    // after 65,536 - 13 = 65,523 letters, and the 1 and 2 behind it are never reached.
    writeBytes(dir / "huge.txt",
               "normal\r\n709\r\n" + std::string(10 * 1000 * 1000, 'h') + "\r\n1\r\n2\r\n");
    // /dev/zero never reports an end of file, so a read without a bound would not return.
    ASSERT_EQ(::symlink("/dev/zero", (dir / "endless.txt").c_str()), 0);

    AppSettings settings = untouchedSettings();
    RecordingTarget target;
    EXPECT_EQ(readSettings(settings, target, dir / "huge.txt"), SettingsFileState::Read);
    EXPECT_EQ(settings.WindowWidth, 709);
    EXPECT_EQ(settings.WindowHeight, 0) << "the line cut off by the bound is no number";
    EXPECT_EQ(settings.FormColor, 0) << "lines past the bound read as empty";
    EXPECT_EQ(settings.DiaryFolder, "");

    settings = untouchedSettings();
    EXPECT_EQ(readSettings(settings, target, dir / "endless.txt"), SettingsFileState::Read);
    // A zero byte neither ends a line nor ends the text, so the whole bounded read becomes the
    // first line and the other lines are empty.
    EXPECT_EQ(settings.StartMode, std::string(kBound, '\0'));
    EXPECT_EQ(settings.WindowWidth, 0);
    EXPECT_EQ(settings.DiaryFolder, "");
}

TEST(ReadSettings, StopsAtTheFailingStepKeepingWhatCameBefore)
{
    // Each applied value goes to the target before it is stored, so the field whose call fails
    // keeps its old value. Index lines are stored in their turn: when editorColor fails,
    // FormColorIndex already holds 10.
    const struct {
        std::string failAt;
        // The failing call is not counted: width, height and windowColor come before editorColor,
        // which makes 3.
        std::size_t appliedBefore;
        AppSettings expected;
    } cases[] = {
        {"width", 0,
         [] {
             AppSettings s = untouchedSettings();
             s.StartMode = "normal";
             return s;
         }()},
        {"editorColor", 3,
         [] {
             AppSettings s = untouchedSettings();
             s.StartMode = "normal";
             s.WindowWidth = 709;
             s.WindowHeight = 344;
             s.FormColor = 65280;
             s.FormColorIndex = 10;
             return s;
         }()},
        {"fontSize", 5,
         [] {
             // Here nine lines are done before the failure, so it is shorter to start from the
             // full example and put the last three fields back.
             AppSettings s = exampleSettings();
             s.FontSize = -7;
             s.FontSizeIndex = -7;
             s.DiaryFolder = "untouched";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeBytes(dir / "s.txt", kWrittenExample);
        AppSettings settings = untouchedSettings();
        RecordingTarget target;
        target.failAt = c.failAt;
        EXPECT_THROW(readSettings(settings, target, dir / "s.txt"), std::runtime_error) << c.failAt;
        EXPECT_EQ(settings, c.expected) << "failing at " << c.failAt;
        EXPECT_EQ(target.calls.size(), c.appliedBefore) << "failing at " << c.failAt;
    }
}

TEST(ReadSettings, MissingFileOrFailureAtTheOpenApplyNothing)
{
    TempDir dir;
    writeBytes(dir / "locked.txt", kWrittenExample);
    ::mkdir((dir / "folder.txt").c_str(), 0755);
    // The link itself exists although its target does not, so this is expected to raise an error
    // and not to count as a missing file, which is no error.
    ASSERT_EQ(::symlink((dir / "gone.txt").c_str(), (dir / "dangling.txt").c_str()), 0);
    // Even a shared lock, held by a mere reader, must refuse the read.
    testing::LockHolder sharedReader(dir / "locked.txt", LOCK_SH);
    ASSERT_TRUE(sharedReader.holding());

    constexpr const char* kMissing = "(missing)";
    const struct {
        const char* name;
        std::string path;
        std::string outcome; // kMissing or the error's message
    } cases[] = {
        {"no such file", dir / "missing.txt", kMissing},
        {"no such folder", dir / "nowhere/s.txt", kMissing},
        {"a link to nowhere", dir / "dangling.txt", "File not found"},
        {"held by another process", dir / "locked.txt", "Access denied"},
        {"a folder of that name", dir / "folder.txt", "Access denied"},
    };
    for (const auto& c : cases) {
        AppSettings settings = untouchedSettings();
        RecordingTarget target;
        // Matches none of the expected outcomes, so a read that wrongly succeeds shows up as a
        // mismatch.
        std::string outcome = "read";
        try {
            if (readSettings(settings, target, c.path) == SettingsFileState::Missing)
                outcome = kMissing;
        } catch (const FileError& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(settings, untouchedSettings()) << c.name;
        EXPECT_TRUE(target.calls.empty()) << c.name;
    }
}

TEST(ReadSettings, UnreadableFileIsAccessDenied)
{
    TempDir dir;
    writeBytes(dir / "s.txt", kWrittenExample);
    ::chmod((dir / "s.txt").c_str(), 0200);
    // Root may read a file whatever its mode, so the attempt runs without privileges. The message
    // comes back as the child's output; a read that succeeded would give "no error".
    const auto child = testing::runUnprivileged([&] {
        AppSettings settings;
        RecordingTarget target;
        return errorOf([&] { readSettings(settings, target, dir / "s.txt"); });
    });
    if (!child.ran)
        GTEST_SKIP() << child.skipReason;
    EXPECT_EQ(child.output, "Access denied");
}

TEST(WriteSettings, WritesTheExactBytesAndReadsBackUnchanged)
{
    TempDir dir;
    writeSettings(exampleSettings(), dir / "s.txt");
    EXPECT_EQ(readBytes(dir / "s.txt"), kWrittenExample);

    // Fields not set here are written as 0. The text values carry blanks and control codes at both
    // ends, which the write strips while it keeps the spaces inside the folder name.
    AppSettings extremes;
    extremes.StartMode = " \tminimizedintray\x01 ";
    extremes.WindowWidth = INT_MIN;
    extremes.WindowHeight = INT_MAX;
    extremes.FormColor = -2147483633;
    extremes.FontSizeIndex = -1;
    extremes.DiaryFolder = "  /home/me/my diary/\t";
    writeSettings(extremes, dir / "s.txt");
    // Twelve values are followed by an empty thirteenth line, as in the written example.
    EXPECT_EQ(readBytes(dir / "s.txt"),
              "minimizedintray\r\n-2147483648\r\n2147483647\r\n-2147483633\r\n0\r\n0\r\n0\r\n"
              "0\r\n0\r\n0\r\n-1\r\n/home/me/my diary/\r\n\r\n");
}

TEST(WriteSettings, ADiaryFolderKeepsWhatIsInsideItThroughWriteAndRead)
{
    // The folders the settings window can leave in the record: trimmed at
    // both ends, never holding a line break, anything else kept.
    const std::string folders[] = {"a2026/",
                                   "/tmp/x/",
                                   "/home/ann/",
                                   "/tmp/my diary\t2/",
                                   "/tmp/ab c/",
                                   "/home/ann/d\xE9j\xE0/",
                                   ""};
    // One folder serves all the rounds, so each write also has to replace the previous file
    // completely. The bytes \xE9 and \xE0 in the list are not valid UTF-8 where they stand and
    // must come back unchanged. An empty folder is a valid value too.
    TempDir dir;
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        AppSettings written = exampleSettings();
        written.DiaryFolder = folder;
        writeSettings(written, dir / "s.txt");
        AppSettings readBack = untouchedSettings();
        RecordingTarget target;
        readSettings(readBack, target, dir / "s.txt");
        EXPECT_EQ(readBack, written);
    }
}

TEST(WriteSettings, RewritesAProgramWrittenFileByteForByte)
{
    TempDir dir;
    writeBytes(dir / "s.txt", kWrittenExample);
    AppSettings settings;
    RecordingTarget target;
    readSettings(settings, target, dir / "s.txt");
    writeSettings(settings, dir / "s.txt");
    EXPECT_EQ(readBytes(dir / "s.txt"), kWrittenExample);
    // The settings file must be alone in the folder, so a temporary file left by the save would
    // fail here.
    EXPECT_EQ(testing::folderEntries(dir.path()), std::vector<std::string>{"s.txt"});
}

TEST(WriteSettings, UsesTheWorkingDirectoryByDefault)
{
    TempDir dir;
    // The working directory belongs to the whole process. It is remembered here and restored
    // before the results are checked and before the temporary folder goes away.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    writeSettings(exampleSettings());
    AppSettings settings;
    RecordingTarget target;
    // The read uses its own default path, so this also shows that both defaults name the same
    // file.
    readSettings(settings, target);
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(readBytes(dir / "PagewrenSettings.txt"), kWrittenExample);
    EXPECT_EQ(settings, exampleSettings());
}

TEST(WriteSettings, KeepsPermissionBitsAndFollowsSymbolicLinks)
{
    TempDir dir;
    writeBytes(dir / "real.txt", "old");
    ::chmod((dir / "real.txt").c_str(), 0640);
    // A relative link target is resolved from the folder the link is in, not from the working
    // directory.
    ASSERT_EQ(::symlink("real.txt", (dir / "link.txt").c_str()), 0);

    writeSettings(exampleSettings(), dir / "link.txt");

    // lstat is needed here because stat would follow the link and report the regular file behind
    // it. If a save renamed its new file over the link, S_ISLNK would fail and real.txt would
    // still hold "old".
    struct stat link {};
    ASSERT_EQ(::lstat((dir / "link.txt").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(readBytes(dir / "real.txt"), kWrittenExample);
    struct stat real {};
    ASSERT_EQ(::stat((dir / "real.txt").c_str(), &real), 0);
    EXPECT_EQ(real.st_mode & 07777, 0640u);
}

TEST(WriteSettings, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    TempDir dir;
    writeBytes(dir / "locked.txt", "old settings\r\n");
    ::mkdir((dir / "folder.txt").c_str(), 0755);
    // A shared lock has to stop the write just as an exclusive one does.
    for (int lock : {LOCK_SH, LOCK_EX}) {
        testing::LockHolder holder(dir / "locked.txt", lock);
        ASSERT_TRUE(holder.holding());
        // Needs a name: an unnamed object would be destroyed at the end of this statement, before
        // the write it is meant to cover.
        const testing::ShortLockWait refusedSoon;
        EXPECT_EQ(errorOf([&] { writeSettings(exampleSettings(), dir / "locked.txt"); }),
                  "Access denied");
        EXPECT_EQ(readBytes(dir / "locked.txt"), "old settings\r\n");
    }
    EXPECT_EQ(errorOf([&] { writeSettings(exampleSettings(), dir / "folder.txt"); }),
              "Access denied");
    // A missing parent folder is an error and is not created; the listing below would show it
    // otherwise.
    EXPECT_EQ(errorOf([&] { writeSettings(exampleSettings(), dir / "nowhere/s.txt"); }),
              "Invalid filename");
    EXPECT_EQ(testing::folderEntries(dir.path()),
              (std::vector<std::string>{"folder.txt", "locked.txt"}));
    // The write aimed at a folder must not leave anything inside it either.
    EXPECT_TRUE(testing::folderEntries(dir / "folder.txt").empty());
}

TEST(WriteSettings, ReadOnlyFileIsAccessDeniedEvenInAWritableFolder)
{
    TempDir dir;
    // The child needs to be able to create and rename files here. Renaming over a file depends on
    // the rights to the folder, not to the file, so without a check of the file itself a read-only
    // one would be replaced without complaint.
    ASSERT_TRUE(testing::giveToUnprivilegedUser(dir.path()));
    writeBytes(dir / "s.txt", "old settings\r\n");
    ::chmod((dir / "s.txt").c_str(), 0444);
    const auto child = testing::runUnprivileged(
        [&] { return errorOf([&] { writeSettings(exampleSettings(), dir / "s.txt"); }); });
    if (!child.ran)
        GTEST_SKIP() << child.skipReason;
    EXPECT_EQ(child.output, "Access denied");
    EXPECT_EQ(readBytes(dir / "s.txt"), "old settings\r\n");
    EXPECT_EQ(testing::folderEntries(dir.path()), std::vector<std::string>{"s.txt"});
}

TEST(FileErrorMessage, MapsErrnoToTheUserMessages)
{
    const struct {
        int error;
        // The same errno can need two messages: ENOENT means a missing file on a read, but an
        // unusable path on a write.
        FileOperation operation;
        // Other errors show the errno padded to three digits: EIO is 5 on Linux and becomes 005.
        // The expected numbers are Linux's, so they may differ on another system.
        const char* expected;
    } cases[] = {
        {ENOENT, FileOperation::Read, "File not found"},
        {ENOENT, FileOperation::Write, "Invalid filename"},
        {ENOTDIR, FileOperation::Write, "Invalid filename"},
        {ENAMETOOLONG, FileOperation::Read, "Invalid filename"},
        {EACCES, FileOperation::Read, "Access denied"},
        {EROFS, FileOperation::Write, "Access denied"},
        {EISDIR, FileOperation::Write, "Access denied"},
        {EWOULDBLOCK, FileOperation::Write, "Access denied"},
        {ENOSPC, FileOperation::Write, "Disk Full"},
        {EFBIG, FileOperation::Write, "Disk Full"},
        {EDQUOT, FileOperation::Write, "Disk Full"},
        {EIO, FileOperation::Write, "Unknown Run-Time error : 005"},
        {EILSEQ, FileOperation::Write, "Unknown Run-Time error : 084"},
        {EHWPOISON, FileOperation::Read, "Unknown Run-Time error : 133"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileErrorMessage(c.error, c.operation), c.expected) << "errno " << c.error;
}

} // namespace
} // namespace pagewren

namespace pagewren {
namespace {

// The values kept beside the settings file: one line each, read back as
// written, private to the user, and the settings file stays untouched.
TEST(SideSettings, ReadBackAsWrittenBesideAnUntouchedSettingsFile)
{
    testing::TempDir dir;
    const std::string settings = dir.path() + "/PagewrenSettings.txt";
    testing::writeBytes(settings, kWrittenExample);
    const std::string language = dir.path() + "/" + kSpellingLanguageFileName;

    // A missing file reads as an empty value and raises nothing, so callers cannot tell it from a
    // stored empty line.
    EXPECT_EQ(readSideValue(language), "") << "no file yet";
    writeSideValue(language, "de_DE");
    EXPECT_EQ(testing::readBytes(language), "de_DE\r\n");
    EXPECT_EQ(readSideValue(language), "de_DE");
    // A second write replaces the value; it does not add a line.
    writeSideValue(language, "pl_PL");
    EXPECT_EQ(readSideValue(language), "pl_PL");
    struct stat info {};
    ASSERT_EQ(::stat(language.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(testing::readBytes(settings), kWrittenExample);

    // Written by hand: LF or no line break at all; a folder in its place
    // reads as nothing, and writing there fails with a reason.
    const std::string state = dir.path() + "/" + kWindowStateFileName;
    // The value ends at the first line break, so "more" is ignored.
    testing::writeBytes(state, "maximized\nmore");
    EXPECT_EQ(readSideValue(state), "maximized");
    testing::writeBytes(state, "normal");
    EXPECT_EQ(readSideValue(state), "normal");
    const std::string folder = dir.path() + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Reading and writing differ on purpose in this check: the read gives an empty value for a
    // folder, while the write must raise a FileError so that a lost value is noticed.
    EXPECT_EQ(readSideValue(folder), "");
    EXPECT_THROW(writeSideValue(folder, "x"), FileError);
}

} // namespace
} // namespace pagewren
