/*
 * Tests the entry storage at two levels: the text repairs alone, then whole loads and saves on
 * real files in temporary folders. The repair tests compare results with listed answers or with a
 * second, separately written validity check. The load and save tests put a file on disk, pass a
 * RecordingView in place of the editor, and then examine the view's text and calls, the raw bytes
 * of the file and the names left in the folder. A load or save returns a stamp of the version it
 * saw, and passing that stamp to the next save lets it refuse to replace a file changed in
 * between. Tests that need a file size limit or a user without privileges run the storage call in
 * a child and bring its outcome back as text.
 */
#include "storage/entry_store.h"
#include "storage/file_error.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::readBytes;
using testing::RecordingView;
using testing::TempDir;
using testing::writeBytes;

// The day most of the load and save tests use. It must stay in step with kSept5File, which spells
// out the same day as a path.
constexpr EntryDate kSept5{2012, 9, 5};
// Written out rather than built with entryPath, so the tests also pin the folder and file names
// the store uses on disk.
const std::string kSept5File = "2012/09-september/2012-09-05.txt";

// A diary folder at `dir` holding the entry of kSept5 with `bytes`, its
// folders made as the store makes them; returns the folder as the store
// takes it.
std::string diaryWithSept5(const TempDir& dir, const std::string& bytes)
{
    ::mkdir((dir / "2012").c_str(), 0755);
    ::mkdir((dir / "2012/09-september").c_str(), 0755);
    writeBytes(dir / kSept5File, bytes);
    // The store glues the year straight onto the folder text, so the slash has to be there
    // already: without it a folder "d" would lead to "d2012/09-september".
    return dir.path() + "/";
}

// The text of the FileError an action raises, or "no error".
constexpr auto errorOf = pagewren::testing::messageOf<FileError>;

// A CR counts as lone unless the very next character is an LF. In "\r\r\n" the first CR is
// followed by another CR and gains an LF, while the second already has one, which gives
// "\r\n\r\n". An LF before a CR does not pair with it, so "\n\r" becomes "\n\r\n".
TEST(NormalizeLineBreaks, PutsAnLfAfterEveryLoneCr)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},           {"a\rb", "a\r\nb"},     {"a\r", "a\r\n"},
        {"\r", "\r\n"},     {"a\r\nb", "a\r\nb"},   {"a\nb", "a\nb"},
        {"\n\r", "\n\r\n"}, {"\r\r\n", "\r\n\r\n"}, {"a\r\rb\r\n\rc", "a\r\n\r\nb\r\n\r\nc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeLineBreaks(c.text), c.expected);
}

TEST(NormalizeLineBreaks, RepairsALoneCrWhereverItStands)
{
    // Every position of a short text, at its start and end and inside, with
    // CR LF pairs left alone wherever they stand.
    for (std::size_t at = 0; at < 42; ++at) {
        // For each position the CR is tried as the last character, as the last but one, and inside
        // a text of 42. With the CR at 5 the lengths are 6, 7 and 42.
        for (std::size_t length : {at + 1, at + 2, std::size_t{42}}) {
            std::string lone(length, 'x');
            lone[at] = '\r';
            std::string repaired = lone;
            repaired.insert(at + 1, "\n");
            // The same text with an LF directly behind the CR. When the CR is the last character
            // there is nothing to overwrite, so the LF is appended and the text grows by one.
            std::string pair = lone;
            if (at + 1 < length)
                pair[at + 1] = '\n';
            else
                pair += '\n';
            ASSERT_EQ(normalizeLineBreaks(lone), repaired) << "CR at " << at << " of " << length;
            // A complete pair has to come back unchanged, which catches a repair that adds a
            // second LF.
            ASSERT_EQ(normalizeLineBreaks(pair), pair) << "CR LF at " << at << " of " << length;
        }
    }
}

// A text in pieces gets the same repair as the text joined, wherever the
// pieces end: a CR at the end of one piece and an LF at the start of the
// next (or of the one after an empty piece) are a pair.
TEST(NormalizeLineBreaks, RepairsPiecesAsTheJoinedText)
{
    const std::string texts[] = {"",       "a\rb",          "\r",     "a\r\nb", "\n\r",
                                 "\r\r\n", "a\r\rb\r\n\rc", "x\r\n\r"};
    for (const std::string& text : texts) {
        for (std::size_t first = 0; first <= text.size(); ++first) {
            // Starting at the first cut lets both cuts fall on the same place, which makes the
            // piece between them empty as well.
            for (std::size_t second = first; second <= text.size(); ++second) {
                // The second piece is always empty. With "a\r\nb" cut at 2 and 2 the pieces are
                // "a\r", "", "" and "\nb", so the repair has to remember the CR across two empty
                // pieces to see that the LF belongs to it.
                const std::vector<std::string_view> pieces = {
                    std::string_view(text).substr(0, first), std::string_view(),
                    std::string_view(text).substr(first, second - first),
                    std::string_view(text).substr(second)};
                std::string joined;
                for (const std::string_view piece : withLoneCrsRepaired(pieces))
                    joined += piece;
                ASSERT_EQ(joined, normalizeLineBreaks(text))
                    << "split at " << first << " and " << second;
            }
        }
    }
}

TEST(DecodeUtf8Lossy, ReplacesEachInvalidSequenceAndDropsAnIncompleteEnd)
{
    const std::string ascii40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\xbfb" would be read as one escape, not as the byte BF and the letter b.
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"ascii", ascii40, ascii40},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"edges of the ranges",
         "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"byte-order mark kept", "\xef\xbb\xbfhi", "\xef\xbb\xbfhi"},
        {"lone continuation bytes",
         "a\x80\xbf"
         "b",
         "a??b"},
        {"never a lead byte", "\xc0\xaf\xc1\xbf\xf5\x80\xff", "???????"},
        {"overlong three bytes", "\xe0\x80\x80", "???"},
        {"surrogate", "\xed\xa0\x80", "???"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
        {"cut short before ASCII",
         "\xe2\x82"
         "A",
         "?A"},
        {"cut short before another lead", "\xf0\x9f\xc3\xa9", "?\xc3\xa9"},
        {"cut short at the very end", "A\xe2\x82", "A"},
        {"four bytes cut at the end", "A\xf0\x9f\x98", "A"},
        {"lead alone at the end", "A\xc3", "A"},
        {"invalid byte at the end stays", "A\xff", "A?"},
        {"invalid inside long ASCII runs", ascii40 + "\x80" + ascii40 + "\xc3\xa9" + ascii40,
         ascii40 + "?" + ascii40 + "\xc3\xa9" + ascii40},
        {"cut short before a line end", "x\xe2\x82\r\n", "x?\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeUtf8Lossy(c.bytes), c.expected) << c.name;
}

// Validity by decoding code points, independent of the byte-range tables
// the storage code uses.
bool validByCodePoints(const std::string& text)
{
    // The step is taken at the end of the body, by the length of the sequence just checked, so
    // each pass starts on what must be a lead byte.
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The length comes from the leading one bits of the first byte. A continuation byte, 80 to
        // BF, matches none of the patterns and gives 0, as do F8 and above. F5 to F7 still pass
        // here with length 4 and are caught later by the upper limit on the code point.
        const std::size_t length = lead < 0x80         ? 1
                                   : lead >> 5 == 0x6  ? 2
                                   : lead >> 4 == 0xE  ? 3
                                   : lead >> 3 == 0x1E ? 4
                                                       : 0;
        // Stops before the loop below could read past the end of the text; a sequence cut short
        // therefore counts as invalid.
        if (length == 0 || at + length > text.size())
            return false;
        // The shift leaves just the payload bits of the lead: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For E2 82 AC the point starts as 2, becomes 0x82 after the second byte
        // and 0x20AC after the third.
        std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            // A continuation byte has 10 as its two top bits; anything else breaks the sequence.
            if (next >> 6 != 0x2)
                return false;
            point = point << 6 | (next & 0x3Fu);
        }
        // The smallest code point that needs each length, indexed by the length, so entry 0 is
        // never used. A smaller value is an overlong form: C0 AF decodes to 0x2F, which is below
        // 0x80 and fits in one byte.
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        at += length;
    }
    return true;
}

TEST(DecodeUtf8Lossy, TheRepairAgreesWithCodePointDecoding)
{
    // Every lead byte with each second byte, at each position around the
    // machine words the ASCII runs are skipped in, and at the very end.
    std::string padding(40, 'a');
    // The offsets shift the sequence to either side of the multiples of 8, so that it starts
    // before, on and after a word boundary and also straddles one.
    for (std::size_t offset : {0u, 1u, 6u, 7u, 8u, 9u, 15u, 16u, 17u, 23u}) {
        for (int first = 0x80; first <= 0xFF; ++first) {
            for (int second = 0; second <= 0xFF; second += (second < 0x7F ? 0x3F : 1)) {
                // The tails complete a two, three or four byte sequence, leave it short, or break
                // it off with an ordinary letter.
                for (const char* third : {"", "\x80", "\x80\x80", "\xbf\xbf", "\x80x"}) {
                    std::string bytes = padding.substr(0, offset) + static_cast<char>(first) +
                                        static_cast<char>(second) + third;
                    // With the padding behind it a short sequence is replaced by "?"; at the very
                    // end it is dropped. Both change the text, so the comparison below holds for
                    // either form.
                    for (const std::string& text : {bytes, bytes + padding}) {
                        ASSERT_EQ(decodeUtf8Lossy(text) == text, validByCodePoints(text))
                            << "offset " << offset << " bytes " << std::hex << first << " "
                            << second << " then \"" << third << "\", size " << std::dec
                            << text.size();
                    }
                }
            }
        }
    }
    // Random mixes of ASCII, continuation and lead bytes.
    std::mt19937 random(20261215);
    // Mostly the bytes at the edges of the valid ranges, where a wrong bound in the decoder would
    // show. Plain ASCII and line breaks are mixed in so that sequences also get interrupted.
    const unsigned char alphabet[] = {'a',  '\r', '\n', 0x80, 0x8f, 0x90, 0x9f,
                                      0xa0, 0xbf, 0xc0, 0xc2, 0xdf, 0xe0, 0xe1,
                                      0xed, 0xef, 0xf0, 0xf3, 0xf4, 0xf5, 0xff};
    // Both bounds of the distribution are included, hence the one subtracted.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    std::uniform_int_distribution<std::size_t> length(0, 200);
    std::size_t validSeen = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string text(length(random), 'a');
        // About one character in four is redrawn and the rest stay "a". With more replacements
        // hardly any of the longer texts would be valid.
        for (char& c : text)
            if (random() % 4 == 0)
                c = static_cast<char>(alphabet[pick(random)]);
        const bool valid = validByCodePoints(text);
        validSeen += valid;
        const std::string repaired = decodeUtf8Lossy(text);
        // The output must be valid even when the input was not, and must equal the input exactly
        // when that was valid already. The first check alone would accept a decoder that returns
        // an empty text.
        ASSERT_TRUE(validByCodePoints(repaired)) << ::testing::PrintToString(text);
        ASSERT_EQ(repaired == text, valid) << ::testing::PrintToString(text);
    }
    // Guards the test itself: without enough valid texts, the check that valid input passes
    // unchanged would prove little.
    EXPECT_GT(validSeen, 1000u) << "the mix should hold valid texts too";
}

TEST(LoadEntry, ClearsThenLoadsTheTextWithoutTheFinalLineBreak)
{
    TempDir dir;
    const std::string folder = diaryWithSept5(dir, "first\r\nsecond\r\n");

    RecordingView view;
    view.editor = "unsaved text";
    // Left over from an earlier save, to show that a load removes an old confirmation along with
    // the old text.
    view.confirmation = "2012-09-04.txt saved";
    loadEntry(folder, kSept5, view);

    // The order matters: the view is emptied before the new text is set, so a load that fails
    // later cannot leave the previous day's text on screen.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"clear", "hide", "setLoadedText"}));
    EXPECT_EQ(view.editor, "first\r\nsecond");
    EXPECT_FALSE(view.confirmation);
}

TEST(LoadEntry, NoFileOrAFolderOfThatNameLeavesTheEditorEmpty)
{
    TempDir dir;
    const std::string folder = dir.path() + "/";
    // The first pass finds no folders at all. The second finds a directory where the entry file
    // should be, which is treated as no entry rather than as an error.
    for (bool folderNamedLikeEntry : {false, true}) {
        if (folderNamedLikeEntry) {
            ::mkdir((dir / "2012").c_str(), 0755);
            ::mkdir((dir / "2012/09-september").c_str(), 0755);
            ::mkdir((dir / kSept5File).c_str(), 0755);
        }
        RecordingView view;
        view.editor = "unsaved text";
        loadEntry(folder, kSept5, view);
        // No setLoadedText call is made, unlike for an entry file that exists but is empty of
        // text.
        EXPECT_EQ(view.calls, (std::vector<std::string>{"clear", "hide"}));
        EXPECT_EQ(view.editor, "");
    }
    // Loading creates nothing.
    EXPECT_EQ(testing::folderEntries(dir.path()), std::vector<std::string>{"2012"});
    RecordingView view;
    // Even a missing diary folder is no error for a load, and it must not be created by looking.
    loadEntry(dir / "absent/", kSept5, view);
    EXPECT_FALSE(testing::exists(dir / "absent"));
}

TEST(LoadAndSave, RoundTripsProgramWrittenFilesByteForByte)
{
    // A load takes off one final line break of any kind and a save adds CR LF. So "a\n\n" loads as
    // "a\n" and is saved as "a\n\r\n": the last LF is exchanged for CR LF and the inner one is
    // kept.
    const struct {
        const char* name;
        std::string file;
        std::string loaded;
        std::string savedAgain;
    } cases[] = {
        {"empty entry", "\r\n", "", "\r\n"},
        {"lines", "first\r\nsecond\r\n", "first\r\nsecond", "first\r\nsecond\r\n"},
        {"ends with an empty line", "a\r\n\r\n", "a\r\n", "a\r\n\r\n"},
        {"kept LF breaks", "a\nb\r\n", "a\nb", "a\nb\r\n"},
        {"byte-order mark", "\xef\xbb\xbfhi\r\n", "\xef\xbb\xbfhi", "\xef\xbb\xbfhi\r\n"},
        {"no final break", "a", "a", "a\r\n"},
        {"final LF", "a\nb\n", "a\nb", "a\nb\r\n"},
        {"final lone CR", "a\r", "a", "a\r\n"},
        {"only one final break is dropped", "a\n\n", "a\n", "a\n\r\n"},
        {"file of no bytes", "", "", "\r\n"},
        {"invalid UTF-8", "caf\xe9\r\n", "caf?", "caf?\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string folder = diaryWithSept5(dir, c.file);

        RecordingView view;
        loadEntry(folder, kSept5, view);
        EXPECT_EQ(view.editor, c.loaded) << c.name;
        // Saves straight from the view the load filled, so the editor text is the only thing
        // carried from one file to the next.
        saveEntry(folder, kSept5, view);
        EXPECT_EQ(readBytes(dir / kSept5File), c.savedAgain) << c.name;
        // The second round trip never changes the file.
        loadEntry(folder, kSept5, view);
        saveEntry(folder, kSept5, view);
        EXPECT_EQ(readBytes(dir / kSept5File), c.savedAgain) << c.name;
        // The entry must be alone in its folder, which shows that saving leaves no helper file
        // behind.
        EXPECT_EQ(testing::folderEntries(dir / "2012/09-september"),
                  std::vector<std::string>{"2012-09-05.txt"})
            << c.name;
    }
}

TEST(SaveEntry, WritesTheRepairedTextPlusCrLfAndConfirms)
{
    // The final CR LF is added on top of whatever the text ends with: "a\r" is first repaired to
    // "a\r\n" and then gets its own break, giving "a\r\n\r\n".
    const struct {
        std::string text;
        std::string file;
    } cases[] = {
        {"", "\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\r", "a\r\n\r\n"},
        {"a\r\nb\nc", "a\r\nb\nc\r\n"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        RecordingView view;
        view.editor = c.text;
        saveEntry(dir.path() + "/", kSept5, view);
        EXPECT_EQ(readBytes(dir / kSept5File), c.file);
        EXPECT_EQ(view.calls, std::vector<std::string>{"show"});
        EXPECT_EQ(view.confirmation, "2012-09-05.txt saved");
        // The repair applies to what is written, not to what the user sees.
        EXPECT_EQ(view.editor, c.text) << "the editor keeps its text";

        // The same text handed over in pieces, split at every place.
        for (std::size_t at = 0; at <= c.text.size(); ++at) {
            // A split between a CR and its LF is the critical one: repairing each piece by itself
            // would write an extra LF there.
            view.pieces = {c.text.substr(0, at), c.text.substr(at)};
            saveEntry(dir.path() + "/", kSept5, view);
            ASSERT_EQ(readBytes(dir / kSept5File), c.file) << "split at " << at;
        }
    }
}

TEST(SaveEntry, CreatesMissingFoldersOneLevelAtATime)
{
    TempDir dir;
    RecordingView view;
    view.editor = "x";

    // The diary folder itself is created when its parent exists.
    saveEntry(dir / "diary/", {2013, 1, 1}, view);
    EXPECT_EQ(readBytes(dir / "diary/2013/01-january/2013-01-01.txt"), "x\r\n");

    // The folder is used as given: without a final "/" the year is glued on.
    saveEntry(dir / "notes", {2013, 10, 2}, view);
    // The folder "notes" is created too, although the entry ends up beside it in "notes2013". The
    // month folder is expected exactly as spelled here.
    EXPECT_EQ(readBytes(dir / "notes2013/10-octobar/2013-10-02.txt"), "x\r\n");
    EXPECT_TRUE(testing::isDirectory(dir / "notes"));
    EXPECT_FALSE(testing::exists(dir / "notes/2013"));

    // An empty folder works relative to the working directory.
    char previous[4096];
    // The working directory belongs to the whole process, so it is remembered and put back before
    // the relative result is looked up by its full path.
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    saveEntry("", {999, 1, 1}, view);
    ASSERT_EQ(::chdir(previous), 0);
    // A year below 1000 is written without leading zeros.
    EXPECT_EQ(readBytes(dir / "999/01-january/999-01-01.txt"), "x\r\n");

    EXPECT_EQ(testing::folderEntries(dir.path()),
              (std::vector<std::string>{"999", "diary", "notes", "notes2013"}));
}

TEST(SaveEntry, UsesTheFullPathBeyond255Characters)
{
    TempDir dir;
    std::string folder = dir.path();
    for (int level = 0; level < 4; ++level) {
        // Each name has 100 characters, within the usual limit for a single name, while the four
        // together push the whole path past 400.
        folder += "/" + std::string(100, static_cast<char>('a' + level));
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    folder += "/";
    ASSERT_GT(entryPath(folder, kSept5).size(), 400u);

    RecordingView view;
    view.editor = "far away";
    saveEntry(folder, kSept5, view);
    EXPECT_EQ(readBytes(folder + kSept5File), "far away\r\n");
    loadEntry(folder, kSept5, view);
    EXPECT_EQ(view.editor, "far away");

    // A name the system refuses is reported, not shortened.
    view.confirmation.reset();
    // Here it is a single name of 300 characters that is too long, not the path as a whole.
    const std::string tooLong = dir / (std::string(300, 'n') + "/");
    EXPECT_EQ(errorOf([&] { saveEntry(tooLong, kSept5, view); }), "Invalid filename");
    EXPECT_FALSE(view.confirmation);
}

TEST(LoadAndSave, AFolderHoldingANulByteIsAnInvalidFilename)
{
    // Cut at the NUL, the folder would name the file "di": it must be
    // neither loaded as the entry nor replaced by one.
    TempDir dir;
    writeBytes(dir / "di", "not an entry");
    // The length is passed because a string built from the bare literal would itself end at the
    // NUL, and the store would never see one.
    const std::string folder = dir / std::string("di\0ary/", 6);

    RecordingView view;
    view.editor = "unsaved";
    EXPECT_EQ(errorOf([&] { loadEntry(folder, kSept5, view); }), "Invalid filename");
    // The editor has been emptied although the load failed, as with other load errors.
    EXPECT_EQ(view.editor, "");
    view.editor = "new text";
    EXPECT_EQ(errorOf([&] { saveEntry(folder, kSept5, view); }), "Invalid filename");
    // Cut at the NUL, this one would create the folder "made".
    EXPECT_EQ(errorOf([&] { saveEntry(dir / std::string("made\0here/", 10), kSept5, view); }),
              "Invalid filename");
    EXPECT_FALSE(view.confirmation);
    EXPECT_EQ(readBytes(dir / "di"), "not an entry");
    EXPECT_EQ(testing::folderEntries(dir.path()), std::vector<std::string>{"di"});
}

TEST(SaveEntry, FailuresKeepTheOldFileAndShowNothing)
{
    TempDir dir;
    const std::string folder = diaryWithSept5(dir, "old entry\r\n");
    ::mkdir((dir / "2012/09-september/2012-09-06.txt").c_str(), 0755);

    RecordingView view;
    view.editor = "new text";
    // Only the last level of the diary folder may be created. Here its parent "missing" does not
    // exist either, so the save gives up and creates nothing.
    EXPECT_EQ(errorOf([&] { saveEntry(dir / "missing/parent/", kSept5, view); }),
              "Invalid filename");
    // A directory occupies the place of this entry. A load takes that for no entry, but a save has
    // to refuse.
    EXPECT_EQ(errorOf([&] { saveEntry(folder, {2012, 9, 6}, view); }), "Access denied");
    // A save needs the file to itself, so even a reader's shared lock is enough to stop it.
    for (int lock : {LOCK_SH, LOCK_EX}) {
        testing::LockHolder holder(dir / kSept5File, lock);
        ASSERT_TRUE(holder.holding());
        const testing::ShortLockWait refusedSoon;
        EXPECT_EQ(errorOf([&] { saveEntry(folder, kSept5, view); }), "Access denied");
    }
    EXPECT_FALSE(view.confirmation);
    EXPECT_EQ(readBytes(dir / kSept5File), "old entry\r\n");
    // Neither a refused replacement nor a refused lock may leave a partly written file beside the
    // entries.
    EXPECT_EQ(testing::folderEntries(dir / "2012/09-september"),
              (std::vector<std::string>{"2012-09-05.txt", "2012-09-06.txt"}));
    EXPECT_FALSE(testing::exists(dir / "missing"));
}

TEST(SaveEntry, KeepsThePermissionBitsOfTheEntry)
{
    TempDir dir;
    RecordingView view;
    view.editor = "first";
    saveEntry(dir.path() + "/", kSept5, view);
    // A mode that differs from what a newly created file normally gets, so a save that put a fresh
    // file in place without copying the mode would be noticed.
    ASSERT_EQ(::chmod((dir / kSept5File).c_str(), 0600), 0);
    view.editor = "second";
    saveEntry(dir.path() + "/", kSept5, view);
    struct stat info {};
    ASSERT_EQ(::stat((dir / kSept5File).c_str(), &info), 0);
    // Masks off the file type, which st_mode holds together with the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(readBytes(dir / kSept5File), "second\r\n");
}

TEST(SaveEntry, AFullDiskPartWayThroughLosesNothing)
{
    std::string old;
    // The old entry grows to at least 10000 bytes of distinct lines, so a truncated or partly
    // overwritten file could not pass for the old one.
    for (int i = 0; old.size() < 10000; ++i)
        old += "line " + std::to_string(i) + " of the old entry\r\n";
    TempDir dir;
    const std::string folder = diaryWithSept5(dir, old);

    // The child may write only 64 KiB per file; the new text is 1 MB, so the
    // write stops part-way with EFBIG.
    const std::string message = testing::runInChild([&] {
        const testing::FileSizeLimit full(64 * 1024);
        RecordingView view;
        view.editor = std::string(1000 * 1000, 'n');
        std::string result = errorOf([&] { saveEntry(folder, kSept5, view); });
        // The view is lost with the child, so a wrongly shown confirmation is added to the
        // returned text, where the exact comparison below would reveal it.
        return view.confirmation ? result + " and confirmed" : result;
    });

    EXPECT_EQ(message, "Disk Full");
    EXPECT_EQ(readBytes(dir / kSept5File), old);
    EXPECT_EQ(testing::folderEntries(dir / "2012/09-september"),
              std::vector<std::string>{"2012-09-05.txt"});
}

TEST(SaveEntry, PermissionsRefuseUnlessTheEntryCanBeWrittenInPlace)
{
    // September: a writable folder holding a read-only entry. October: a
    // folder nobody may write to, holding an entry everybody may write to:
    // that entry is written in place, but no new entry can be made there.
    TempDir dir;
    const std::string folder = diaryWithSept5(dir, "read-only\r\n");
    ::mkdir((dir / "2012/10-octobar").c_str(), 0755);
    // The unprivileged user can create files in this folder, so the read-only mode of the entry
    // has to be what stops the save.
    ASSERT_TRUE(testing::giveToUnprivilegedUser(dir / "2012/09-september"));
    ASSERT_EQ(::chmod((dir / kSept5File).c_str(), 0444), 0);
    const std::string octoberFile = dir / "2012/10-octobar/2012-10-01.txt";
    writeBytes(octoberFile, "theirs\r\n");
    ASSERT_EQ(::chmod(octoberFile.c_str(), 0666), 0);
    // Closed last, because an ordinary user could not create the entry in a folder of mode 0555.
    ASSERT_EQ(::chmod((dir / "2012/10-octobar").c_str(), 0555), 0);

    // Root passes over permission bits, so the refusals can be seen only as another user.
    const auto child = testing::runUnprivileged([&] {
        RecordingView view;
        view.editor = "new";
        std::string september = errorOf([&] { saveEntry(folder, kSept5, view); });
        std::string october = errorOf([&] { saveEntry(folder, {2012, 10, 1}, view); });
        std::string newInOctober = errorOf([&] { saveEntry(folder, {2012, 10, 2}, view); });
        return september + "|" + october + "|" + newInOctober;
    });
    // Without the child there are no results to compare, so the test counts as skipped instead of
    // failed.
    if (!child.ran)
        GTEST_SKIP() << child.skipReason;
    EXPECT_EQ(child.output, "Access denied|no error|Access denied");
    EXPECT_EQ(readBytes(dir / kSept5File), "read-only\r\n");
    EXPECT_EQ(readBytes(octoberFile), "new\r\n");
    // The refused entry of October 2 left nothing behind, and neither did writing October 1 in
    // place.
    EXPECT_EQ(testing::folderEntries(dir / "2012/10-octobar"),
              std::vector<std::string>{"2012-10-01.txt"});
    EXPECT_EQ(testing::folderEntries(dir / "2012/09-september"),
              std::vector<std::string>{"2012-09-05.txt"});
}

TEST(LoadEntry, OtherReadersMayShareButAWriterOrNoPermissionRefuses)
{
    TempDir dir;
    const std::string folder = diaryWithSept5(dir, "entry\r\n");
    // The folder already ends in a slash, so joining the parts gives the same path that the
    // message quotes.
    const std::string expectedError = "Unable to open file \"" + folder + kSept5File + "\"";

    {
        // The block ends the shared lock before the exclusive one is requested below.
        testing::LockHolder reader(dir / kSept5File, LOCK_SH);
        ASSERT_TRUE(reader.holding());
        RecordingView view;
        loadEntry(folder, kSept5, view);
        EXPECT_EQ(view.editor, "entry");
    }
    {
        testing::LockHolder writer(dir / kSept5File, LOCK_EX);
        ASSERT_TRUE(writer.holding());
        RecordingView view;
        view.editor = "unsaved";
        view.confirmation = "2012-09-05.txt saved";
        EXPECT_EQ(errorOf([&] { loadEntry(folder, kSept5, view); }), expectedError);
        // The view is emptied before the file is opened, so a refusal leaves an empty editor and
        // no old confirmation.
        EXPECT_EQ(view.calls, (std::vector<std::string>{"clear", "hide"}));
        EXPECT_EQ(view.editor, "");
    }

    // Write permission for the owner only: nobody without special rights can read the file. The
    // lock checks above have already run if this part is skipped.
    ASSERT_EQ(::chmod((dir / kSept5File).c_str(), 0200), 0);
    const auto child = testing::runUnprivileged([&] {
        RecordingView view;
        return errorOf([&] { loadEntry(folder, kSept5, view); });
    });
    if (!child.ran)
        GTEST_SKIP() << child.skipReason;
    EXPECT_EQ(child.output, expectedError);
}

// Another program (a sync tool, an editor, a second machine) changed the
// entry after it was loaded: a save that names the version it saw leaves the
// other text alone and says so, every way the file can have changed. Told to
// go ahead with the version now on disk, it saves.
TEST(SaveEntry, AFileChangedSinceItWasLoadedIsNotReplaced)
{
    const struct {
        const char* change;
        std::function<void(const std::string& file)> act;
        // An optional, so it compares directly with readBytesIfPresent, which can also report that
        // the file is gone.
        std::optional<std::string> leaves; // the file's bytes after the refused save
    } cases[] = {
        {"rewritten in place",
         [](const std::string& file) { writeBytes(file, "their longer text\r\n"); },
         "their longer text\r\n"},
        {"rewritten with the same size and its time put back",
         [](const std::string& file) {
             struct stat before {};
             ::stat(file.c_str(), &before);
             writeBytes(file, "OLD\r\n");
             // The new bytes have the same length as "old\r\n", and here the access and
             // modification times go back as well. The system still moves the status change time
             // forward, so the change remains visible to a stamp that includes it.
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, file.c_str(), times, 0);
         },
         "OLD\r\n"},
        {"replaced by a rename",
         [](const std::string& file) {
             // The rename puts a different file under the same name, as programs do that write a
             // copy first and then swap it in.
             writeBytes(file + ".sync", "synced\r\n");
             ::rename((file + ".sync").c_str(), file.c_str());
         },
         "synced\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string folder = diaryWithSept5(dir, "old\r\n");
        RecordingView view;
        const fileio::FileStamp seen = loadEntry(folder, kSept5, view);
        ASSERT_TRUE(seen.exists);
        c.act(dir / kSept5File);

        view.editor = "mine";
        std::optional<fileio::FileStamp> now;
        try {
            saveEntry(folder, kSept5, view, seen);
        } catch (const fileio::ChangedOnDisk& changed) {
            // The exception carries the stamp of the version found on disk, which is what a caller
            // needs in order to save over it knowingly.
            now = changed.current();
        }
        // An empty value means that the save went through without an exception and replaced the
        // other program's text.
        ASSERT_TRUE(now.has_value()) << c.change;
        EXPECT_EQ(testing::readBytesIfPresent(dir / kSept5File), c.leaves) << c.change;
        EXPECT_FALSE(view.confirmation.has_value()) << c.change;

        // The stamp now matches the file, so the same save that was refused goes ahead.
        saveEntry(folder, kSept5, view, now);
        EXPECT_EQ(readBytes(dir / kSept5File), "mine\r\n") << c.change;
    }
}

// A day loaded without a file whose file another program created meanwhile
// is a change as well; a file removed meanwhile holds nothing to lose; the
// program's own saves never count as a change.
TEST(SaveEntry, OnlyOtherProgramsChangesCount)
{
    TempDir dir;
    const std::string folder = diaryWithSept5(dir, "old\r\n");
    RecordingView view;
    // A day without a file still gets a stamp, with exists false, so a file that turns up later
    // can be told apart from it.
    const fileio::FileStamp none = loadEntry(folder, {2012, 9, 6}, view);
    EXPECT_FALSE(none.exists);
    writeBytes(dir / "2012/09-september/2012-09-06.txt", "created elsewhere\r\n");
    view.editor = "mine";
    EXPECT_THROW(saveEntry(folder, {2012, 9, 6}, view, none), fileio::ChangedOnDisk);
    EXPECT_EQ(readBytes(dir / "2012/09-september/2012-09-06.txt"), "created elsewhere\r\n");

    fileio::FileStamp seen = loadEntry(folder, kSept5, view);
    ::unlink((dir / kSept5File).c_str());
    view.editor = "after a removal";
    // The stamp names a file that is gone. The save raises no error and creates the entry again.
    EXPECT_EQ(errorOf([&] { saveEntry(folder, kSept5, view, seen); }), "no error");
    EXPECT_EQ(readBytes(dir / kSept5File), "after a removal\r\n");

    // The save above made a new file and its stamp was not kept, so a fresh one is needed before
    // the next guarded save.
    seen = loadEntry(folder, kSept5, view);
    for (const char* text : {"first", "second", "third"}) {
        view.editor = text;
        // Each save returns the stamp of what it wrote, and that goes into the next one. Keeping
        // the stamp from the load would make the second save look like a change by another
        // program.
        seen = saveEntry(folder, kSept5, view, seen);
        EXPECT_EQ(readBytes(dir / kSept5File), std::string(text) + "\r\n");
        EXPECT_EQ(seen, fileio::stampOf(dir / kSept5File));
    }
    // Reading must not alter the stamp, or the first save after any load would be refused.
    EXPECT_EQ(loadEntry(folder, kSept5, view), seen) << "a load after a save sees the same version";
}

} // namespace
} // namespace pagewren
