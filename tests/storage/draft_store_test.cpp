// Unsaved text kept aside: drafts round-trip byte for byte, belong to one
// entry path, stay the owner's alone whatever the umask, and the writer
// thread keeps only the newest text of each entry.

#include "storage/draft_store.h"
#include "storage/file_error.h"
#include "tests/support/file_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace pagewren {
namespace {

using testing::folderEntries;
using testing::messageOf;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

const std::string kEntry = "/home/me/diary/2026/12-december/2026-12-15.txt";
const std::string kOtherDiaryEntry = "/home/me/old diary/2026/12-december/2026-12-15.txt";

unsigned modeOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

class DraftStoreTest : public ::testing::Test {
protected:
    TempDir dir_;
    DraftStore store_{dir_ / "drafts/"};
};

TEST_F(DraftStoreTest, TextRoundTripsByteForByte)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"CR LF lines", "first\r\nsecond\r\n"},
        {"lone CR and LF kept as they are", "a\rb\nc\r"},
        {"UTF-8 and a byte-order mark", "\xEF\xBB\xBFZ\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a first line that looks like a header",
         "Pagewren unsaved text of: /elsewhere/2026/12-december/2026-12-15.txt\nbody"},
        {"NUL and control bytes", std::string("a\0b\x1A", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole, and in pieces of two buffers (as the editor hands a draft
        // over), the middle third from the second one.
        const std::size_t third = c.text.size() / 3;
        SharedText pieces;
        pieces.buffers = {std::make_shared<const std::string>(c.text),
                          std::make_shared<const std::string>("xx" + c.text.substr(third, third))};
        pieces.spans = {{0, std::uint32_t(third), 0},
                        {2, std::uint32_t(third), 1},
                        {2 * third, std::uint32_t(c.text.size() - 2 * third), 0}};
        for (int inPieces = 0; inPieces < 2; ++inPieces) {
            if (inPieces)
                store_.write(kEntry, pieces);
            else
                store_.write(kEntry, c.text);
            const std::optional<Draft> draft = store_.read(kEntry);
            ASSERT_TRUE(draft.has_value());
            EXPECT_EQ(draft->text, c.text);
            EXPECT_EQ(draft->entryPath, kEntry);
            // One file per entry, however often it is rewritten.
            EXPECT_EQ(folderEntries(store_.folder()), std::vector<std::string>{"2026-12-15.txt"});
        }
    }
}

TEST_F(DraftStoreTest, FileIsPlainTextNamingItsEntry)
{
    store_.write(kEntry, "Dear diary,\r\ntoday");
    EXPECT_EQ(readBytes(store_.folder() + "2026-12-15.txt"),
              "Pagewren unsaved text of: " + kEntry + "\nDear diary,\r\ntoday");

    // A path with the escape character and line breaks still reads back whole.
    const std::string odd = "/tmp/a\\b\nc\rd/2026/12-december/2026-12-15.txt";
    store_.write(odd, "x");
    ASSERT_TRUE(store_.read(odd).has_value());
    EXPECT_EQ(store_.read(odd)->text, "x");
    EXPECT_EQ(store_.read(kEntry)->text, "Dear diary,\r\ntoday");
}

// The entry version a text was typed over and the cursor ride in the first
// line; a draft written without them (as every older one was) reads back
// with neither, and a damaged origin makes the file no draft.
TEST_F(DraftStoreTest, OriginRoundTripsAndOlderDraftsStillLoad)
{
    const fileio::FileStamp stamp{true,          2049,        1234567,       42,
                                  1'765'000'000, 999'999'999, 1'765'000'001, 5};
    const struct {
        const char* name;
        DraftOrigin origin;
    } cases[] = {
        {"none", {}},
        {"stamp and cursor", {stamp, 17}},
        {"no file under the text", {fileio::FileStamp{}, std::nullopt}},
        {"cursor only", {std::nullopt, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_.write(kEntry, "text\nof: not the path", c.origin);
        const std::optional<Draft> draft = store_.read(kEntry);
        ASSERT_TRUE(draft.has_value());
        EXPECT_EQ(draft->text, "text\nof: not the path");
        EXPECT_EQ(draft->origin, c.origin);
        ASSERT_EQ(store_.list().size(), 1u);
        EXPECT_EQ(store_.list()[0].entryPath, kEntry);
    }

    writeBytes(store_.folder() + "2026-12-15.txt",
               "Pagewren unsaved text of: " + kEntry + "\nwritten before origins");
    ASSERT_TRUE(store_.read(kEntry).has_value());
    EXPECT_EQ(store_.read(kEntry)->text, "written before origins");
    EXPECT_EQ(store_.read(kEntry)->origin, DraftOrigin{});

    writeBytes(store_.folder() + "2026-12-15.txt",
               "Pagewren unsaved text against 1 2 of: " + kEntry + "\ncut short");
    EXPECT_FALSE(store_.read(kEntry).has_value());
}

TEST_F(DraftStoreTest, DraftBelongsToItsEntryPathOnly)
{
    store_.write(kOtherDiaryEntry, "old diary's words");
    EXPECT_FALSE(store_.read(kEntry).has_value()) << "another diary's day shows the draft";

    store_.write(kEntry, "this diary's words");
    EXPECT_EQ(store_.read(kEntry)->text, "this diary's words");
    EXPECT_EQ(store_.read(kOtherDiaryEntry)->text, "old diary's words") << "overwritten";
    EXPECT_EQ(folderEntries(store_.folder()),
              (std::vector<std::string>{"2026-12-15 (2).txt", "2026-12-15.txt"}));

    // A file of that name that is not a draft is never taken for one nor overwritten.
    writeBytes(store_.folder() + "2026-12-16.txt", "my own notes\n");
    const std::string next = "/home/me/diary/2026/12-december/2026-12-16.txt";
    EXPECT_FALSE(store_.read(next).has_value());
    store_.write(next, "typed");
    EXPECT_EQ(readBytes(store_.folder() + "2026-12-16.txt"), "my own notes\n");
    EXPECT_EQ(store_.read(next)->text, "typed");

    std::vector<std::string> listed;
    for (const DraftNote& note : store_.list())
        listed.push_back(note.entryPath);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{kEntry, next, kOtherDiaryEntry}));

    store_.remove(kEntry);
    EXPECT_FALSE(store_.read(kEntry).has_value());
    EXPECT_EQ(store_.read(kOtherDiaryEntry)->text, "old diary's words");
    store_.remove(kEntry); // nothing left to remove: no error
    EXPECT_EQ(store_.list().size(), 2u);
}

TEST_F(DraftStoreTest, OwnerOnlyWhateverTheUmask)
{
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const std::string folder = dir_ / ("mask" + std::to_string(mask) + "/");
        const mode_t previous = ::umask(mask);
        const DraftStore store(folder);
        store.write(kEntry, "first");
        store.write(kEntry, "second"); // a replace keeps the mode as well
        ::umask(previous);
        EXPECT_EQ(modeOf(folder), fileio::kPrivateFolderPermissions);
        EXPECT_EQ(modeOf(folder + "2026-12-15.txt"), fileio::kPrivateFilePermissions);
        EXPECT_EQ(store.read(kEntry)->text, "second");
    }
    // A folder that exists is the user's choice and keeps its mode (existing
    // files and folders are never changed); only the draft is 0600.
    const std::string open = dir_ / "open/";
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    DraftStore(open).write(kEntry, "x");
    EXPECT_EQ(modeOf(open), 0777u);
    EXPECT_EQ(modeOf(open + "2026-12-15.txt"), fileio::kPrivateFilePermissions);
}

TEST_F(DraftStoreTest, FailedWriteReportsAndKeepsEarlierDraft)
{
    store_.write(kEntry, "earlier words");
    const std::string file = store_.folder() + "2026-12-15.txt";
    const std::string before = readBytes(file);

    // A full disk: a file-size limit below the new draft's size.
    const std::string big(256 * 1024, 'x');
    const std::string message = testing::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return messageOf<FileError>([&] { store_.write(kEntry, big); });
    });
    EXPECT_EQ(message, "Disk Full");
    EXPECT_EQ(readBytes(file), before);

    // No folder can be made where a file stands.
    writeBytes(dir_ / "blocked", "a file");
    EXPECT_EQ(messageOf<FileError>([&] { DraftStore(dir_ / "blocked/").write(kEntry, "x"); }),
              "Invalid filename");
    EXPECT_FALSE(DraftStore(dir_ / "blocked/").read(kEntry).has_value());
    EXPECT_TRUE(DraftStore(dir_ / "blocked/").list().empty());
}

TEST(DraftWriterTest, WritesOffTheCallersThreadNewestTextWins)
{
    TempDir dir;
    const DraftStore store(dir / "drafts/");
    std::mutex mutex;
    std::vector<std::string> written;
    std::vector<std::string> failures;
    {
        DraftWriter writer(store,
                           [&](const std::string& path, const std::optional<std::string>& failure) {
                               const std::lock_guard lock(mutex);
                               (failure ? failures : written).push_back(failure ? *failure : path);
                           });
        for (int i = 0; i <= 50; ++i)
            writer.post(kEntry, "version " + std::to_string(i));
        writer.post(kOtherDiaryEntry, "other");
        writer.finish();
        EXPECT_EQ(store.read(kEntry)->text, "version 50");
        EXPECT_EQ(store.read(kOtherDiaryEntry)->text, "other");
        {
            const std::lock_guard lock(mutex);
            // Waiting texts of the same entry were replaced, not queued up.
            EXPECT_LT(std::count(written.begin(), written.end(), kEntry), 50);
            EXPECT_TRUE(failures.empty());
        }

        // cancel drops a waiting write, so a removal after it stays removed.
        writer.post(kEntry, "late");
        writer.cancel(kEntry);
        store.remove(kEntry);
        writer.finish();
        EXPECT_FALSE(store.read(kEntry).has_value());

        // A text in shared pieces is written joined, also when the poster
        // has let go of its pieces meanwhile.
        {
            SharedText pieces = SharedText::of("line two\r\n");
            pieces.buffers.push_back(std::make_shared<const std::string>("line one\r\n"));
            pieces.spans.insert(pieces.spans.begin(), {0, 10, 1});
            writer.post(kEntry, std::move(pieces));
        }
        writer.finish();
        EXPECT_EQ(store.read(kEntry)->text, "line one\r\nline two\r\n");

        // What is still waiting when the writer goes is written first.
        writer.post(kEntry, "at the end");
    }
    EXPECT_EQ(store.read(kEntry)->text, "at the end");

    // Failures come back through the callback.
    writeBytes(dir / "blocked", "a file");
    {
        DraftWriter writer(DraftStore(dir / "blocked/"),
                           [&](const std::string&, const std::optional<std::string>& failure) {
                               const std::lock_guard lock(mutex);
                               if (failure)
                                   failures.push_back(*failure);
                           });
        writer.post(kEntry, "x");
        writer.finish();
    }
    EXPECT_EQ(failures, std::vector<std::string>{"Invalid filename"});
}

} // namespace
} // namespace pagewren
