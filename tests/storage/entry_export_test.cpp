/*
 * Checks how diary days become one document: words and characters are counted, days get headings,
 * and a range is written as plain text or HTML. The counting is tested on its own; most other
 * tests run on a small diary that the fixture writes afresh into a temporary folder. Two routes
 * meet there: gatherEntries reads a whole range into memory for plainTextDocument and
 * htmlDocument, while exportEntries takes the list from entryFilesInRange and feeds a
 * DocumentMaker day by day. The first route is checked against literal text and then serves as the
 * expected result for the second.
 */
#include "storage/entry_export.h"
#include "storage/entry_path.h"
#include "storage/entry_store.h"
#include "storage/file_error.h"

#include "tests/support/file_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/file.h>

namespace pagewren {
namespace {

using testing::TempDir;
using testing::writeBytes;

TEST(WordCount, WordsAreRunsOfNonSpaceAndCharactersLeaveBreaksOut)
{
    struct Case {
        const char* text;
        std::size_t words;
        std::size_t characters;
    };
    // Characters are code points, not bytes, and only CR and LF are left out: the blank text has
    // four spaces and a TAB, so 5, and the four emoji-and-blank characters count 4. Punctuation
    // standing alone is a word, so "..." makes the third one in its row.
    const Case cases[] = {
        {"", 0, 0},
        {"   \t\r\n ", 0, 5},
        {"one", 1, 3},
        {"  two  words ", 2, 13},
        {"well-known 12:30 ...", 3, 20},
        {"line\r\nbreak\rkinds\nall", 4, 17},
        {"Привет, мир", 2, 11},
        // A no-break space and an ideographic space part words as a blank does.
        {"a\u00A0b\u3000c", 3, 5},
        {"🙂🙂 🙂", 2, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countWords(c.text), c.words) << c.text;
        EXPECT_EQ(countCharacters(c.text), c.characters) << c.text;
    }
}

// ASCII is counted eight bytes at a time: words and blanks of every kind
// land on each place of such a group and across groups, beside control
// characters on both sides of the TAB-CR range, and with the odd non-ASCII
// letter or blank in between. Checked against a count one byte at a time.
TEST(WordCount, CountsTheSameWhereverWordsMeetTheGroupsOfEightBytes)
{
    const std::string_view blanks(" \t\n\v\f\r");
    const std::string pieces[] = {"a",  "Z",  "0",  "\x08", "\x0E", "\x1F",     "!",       " ",
                                  "\t", "\n", "\v", "\f",   "\r",   "\xC3\xA9", "\xC2\xA0"};
    // The reference count: a word is counted at its first byte, when a non-blank follows a blank
    // or the start. For "a", a no-break space and "b", the "a" gives 1, the space ends the word,
    // and "b" gives 2.
    const auto byteByByte = [&](const std::string& text) {
        std::size_t words = 0;
        bool inWord = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            bool blank = blanks.find(text[i]) != std::string_view::npos;
            if (text.compare(i, 2, "\xC2\xA0") == 0) { // the no-break space
                blank = true;
                // Steps over the second byte of the no-break space, which would otherwise be taken
                // for a non-blank and start a word of its own.
                ++i;
            }
            words += !blank && !inWord ? 1 : 0;
            inWord = !blank;
        }
        return words;
    };
    // The fixed seed repeats the same texts on every run with the same standard library, so the
    // round number in a failure message is enough to find the text again.
    std::mt19937 random(20261217);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        std::vector<std::size_t> boundaries; // between two characters
        for (int n = std::uniform_int_distribution<int>(0, 40)(random); n > 0; --n) {
            text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) -
                                                                             1)(random)];
            // Noted after each whole piece, so a split at one of these places never cuts a
            // two-byte character in half.
            boundaries.push_back(text.size());
        }
        ASSERT_EQ(countWords(text), byteByByte(text)) << "round " << round;
        // The same text in two pieces, a word perhaps going on into the second.
        const std::size_t at = boundaries.empty()
                                   ? 0
                                   : boundaries[std::uniform_int_distribution<std::size_t>(
                                         0, boundaries.size() - 1)(random)];
        const std::string_view whole(text);
        // A word that goes on over the split must still count once: "a" and "Z" split between them
        // give 1, not 2. The last boundary is the end of the text, so the second piece may also be
        // empty.
        ASSERT_EQ(countWords(std::vector<std::string_view>{whole.substr(0, at), whole.substr(at)}),
                  byteByByte(text))
            << "round " << round << ", split at " << at;
    }
}

TEST(DateHeading, NamesTheWeekdayAcrossLeapRulesAndTitlesTheRange)
{
    struct Case {
        EntryDate date;
        const char* heading;
    };
    // The February dates exist only in leap years: 2024 by the rule of four, 2000 by the rule of
    // four hundred. 1900 was no leap year, so a calculation that gave it a 29 February would be a
    // day off on 1 March.
    const Case cases[] = {
        {{2026, 10, 5}, "Monday, 5 October 2026"},     {{2026, 1, 1}, "Thursday, 1 January 2026"},
        {{2024, 2, 29}, "Thursday, 29 February 2024"}, {{2000, 2, 29}, "Tuesday, 29 February 2000"},
        {{1900, 3, 1}, "Thursday, 1 March 1900"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateHeading(c.date), c.heading);
    EXPECT_EQ(documentTitle({2026, 1, 1}, {2026, 12, 31}),
              "Diary, 1 January 2026 to 31 December 2026");
    // A range of a single day names that day once, without "to".
    EXPECT_EQ(documentTitle({2026, 10, 5}, {2026, 10, 5}), "Diary, 5 October 2026");
}

// A small diary: markup characters, Cyrillic and emoji, every break kind,
// and days on both sides of the range.
class ExportDiary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The final "/" belongs to the folder string, because paths are made by appending to it as
        // it stands.
        folder_ = dir_.path() + "/diary/";
        // The days are written out of date order, so the order the tests expect has to come from
        // the gathering. The last two lie one day outside 31 December 2025 to 31 December 2026,
        // the range most tests use, which shows a bound that is off by one.
        entry({2026, 10, 5}, "a < b & \"c\" 'd' > e\r\nsecond line\r\n");
        entry({2026, 1, 1}, "Привет, мир 🙂\r\n\r\nafter an empty line\r\n");
        entry({2025, 12, 31}, "lf\nlone cr\rcrlf\r\nend");
        entry({2025, 12, 30}, "before the range\r\n");
        entry({2027, 1, 1}, "after the range\r\n");
    }

    void entry(EntryDate date, const std::string& bytes)
    {
        writeBytes(entryPath(folder_, date), bytes);
    }

    std::vector<DatedText> gather(EntryDate from, EntryDate to)
    {
        // No value would mean a cancelled run, which cannot happen here as no cancel flag is
        // passed. The check is an EXPECT because ASSERT macros cannot be used in a function that
        // returns a value; the empty list then lets the calling test go on to its own checks.
        std::optional<std::vector<DatedText>> entries = gatherEntries(folder_, from, to);
        EXPECT_TRUE(entries.has_value());
        return entries.value_or(std::vector<DatedText>{});
    }

    TempDir dir_;
    std::string folder_;
};

TEST_F(ExportDiary, GathersTheRangeInDateOrderAndCountsIt)
{
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    const auto entries = gatherEntries(
        folder_, {2025, 12, 31}, {2026, 12, 31}, nullptr,
        [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); });
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].date, (EntryDate{2025, 12, 31}));
    EXPECT_EQ((*entries)[1].date, (EntryDate{2026, 1, 1}));
    EXPECT_EQ((*entries)[2].date, (EntryDate{2026, 10, 5}));
    // The final break of the file is not part of the text.
    EXPECT_EQ((*entries)[2].text, "a < b & \"c\" 'd' > e\r\nsecond line");
    // The first report comes with nothing done yet, so the total is known before any day is
    // counted as read.
    EXPECT_EQ(progress.front(), std::make_pair(std::size_t{0}, std::size_t{3}));
    EXPECT_EQ(progress.back(), std::make_pair(std::size_t{3}, std::size_t{3}));

    const TextTotals totals = totalsOf(*entries);
    EXPECT_EQ(totals.days, 3u);
    // One term for each day, in date order. The 31 December text "lf", "lone cr", "crlf", "end"
    // has 5 words and 2 + 7 + 4 + 3 = 16 characters; its breaks add nothing, whichever kind they
    // are.
    EXPECT_EQ(totals.words, 5u + 7u + 10u);
    EXPECT_EQ(totals.characters, 16u + 32u + 30u);
}

TEST_F(ExportDiary, PlainTextHasHeadingsAndOnlyCrLfBreaks)
{
    // The underline is as long as its heading, 27 signs for "Wednesday, 31 December 2025". An
    // empty line stands between days but not after the last, and each text ends in one CR LF, also
    // the one whose file has no final break.
    const std::string expected = "Wednesday, 31 December 2025\r\n"
                                 "===========================\r\n"
                                 "\r\n"
                                 "lf\r\nlone cr\r\ncrlf\r\nend\r\n"
                                 "\r\n"
                                 "Thursday, 1 January 2026\r\n"
                                 "========================\r\n"
                                 "\r\n"
                                 "Привет, мир 🙂\r\n\r\nafter an empty line\r\n"
                                 "\r\n"
                                 "Monday, 5 October 2026\r\n"
                                 "======================\r\n"
                                 "\r\n"
                                 "a < b & \"c\" 'd' > e\r\nsecond line\r\n";
    EXPECT_EQ(plainTextDocument(gather({2025, 12, 31}, {2026, 12, 31})), expected);
}

TEST_F(ExportDiary, HtmlEscapesMarkupAndKeepsLines)
{
    // The title is escaped in both places it appears. Inside pre each break, CR LF included,
    // becomes a single LF, so the empty line in the January text stays exactly one empty line.
    const std::string expected =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Diary &lt;&amp;&gt;</title>\n<style>\n"
        "body { max-width: 42em; margin: 2em auto; padding: 0 1em; font-family: serif; }\n"
        "h2 { margin-top: 2em; font-size: 1.2em; }\n"
        "pre { white-space: pre-wrap; overflow-wrap: anywhere; font-family: inherit; }\n"
        "</style>\n</head>\n<body>\n<h1>Diary &lt;&amp;&gt;</h1>\n"
        "<section>\n<h2>Wednesday, 31 December 2025</h2>\n"
        "<pre>lf\nlone cr\ncrlf\nend</pre>\n</section>\n"
        "<section>\n<h2>Thursday, 1 January 2026</h2>\n"
        "<pre>Привет, мир 🙂\n\nafter an empty line</pre>\n</section>\n"
        "<section>\n<h2>Monday, 5 October 2026</h2>\n"
        "<pre>a &lt; b &amp; &quot;c&quot; &#39;d&#39; &gt; e\nsecond line</pre>\n</section>\n"
        "</body>\n</html>\n";
    EXPECT_EQ(htmlDocument(gather({2025, 12, 31}, {2026, 12, 31}), "Diary <&>"), expected);
}

TEST_F(ExportDiary, AnEmptyRangeGivesAnEmptyTextAndAPageThatSaysSo)
{
    // The range falls between the entries of 1 January and 5 October, so the diary has days on
    // both sides of it and none inside.
    const auto entries = gather({2026, 2, 1}, {2026, 9, 30});
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(plainTextDocument(entries), "");
    const std::string html = htmlDocument(entries, "Diary");
    EXPECT_NE(html.find("<body>\n<h1>Diary</h1>\n<p>No entries.</p>\n</body>"), std::string::npos);
    // A diary folder that does not exist yet holds nothing to export.
    EXPECT_TRUE(gatherEntries(dir_ / "none", {2000, 1, 1}, {2100, 1, 1})->empty());
}

TEST_F(ExportDiary, CancelStopsBeforeTheNextRead)
{
    std::atomic<bool> cancel{false};
    std::size_t reads = 0;
    const auto entries = gatherEntries(folder_, {2000, 1, 1}, {2100, 1, 1}, &cancel,
                                       [&](std::size_t done, std::size_t) {
                                           reads = done;
                                           if (done == 2)
                                               cancel = true;
                                       });
    // Setting the flag in the report for the second day gives no value at all, not the two days
    // already gathered. All five days are in the range, so a run that went on would have reported
    // a third.
    EXPECT_FALSE(entries.has_value());
    EXPECT_EQ(reads, 2u);
}

TEST_F(ExportDiary, AnUnreadableEntryStopsTheExportWithItsName)
{
    const std::string locked = entryPath(folder_, {2026, 1, 1});
    // The exclusive lock is what makes this entry unreadable. Whether it is held is checked first,
    // since without it the read would succeed and the missing error would point to the wrong
    // cause.
    testing::LockHolder writer(locked, LOCK_EX);
    ASSERT_TRUE(writer.holding());
    EXPECT_EQ(testing::messageOf<FileError>([&] {
                  gatherEntries(folder_, {2026, 1, 1}, {2026, 1, 31});
              }),
              "Unable to open file \"" + locked + "\"");
}

TEST_F(ExportDiary, WritesTheDocumentWholeOrNotAtAll)
{
    const std::string target = dir_ / "book.txt";
    writeDocument(target, "first");
    writeDocument(target, "second, longer");
    EXPECT_EQ(testing::readBytes(target), "second, longer");
    // Only the document and the fixture's diary folder may be there, so neither of the two writes
    // left a temporary file behind.
    EXPECT_EQ(testing::folderEntries(dir_.path()), (std::vector<std::string>{"book.txt", "diary"}));
    EXPECT_EQ(testing::messageOf<FileError>([&] { writeDocument(dir_ / "no/such.txt", "x"); }),
              "Invalid filename");
}

// A maker that passes everything on to the one it wraps and tells how many
// days it was given and what it wrote so far.
class WatchedMaker final : public DocumentMaker {
public:
    // Takes the maker out of the caller's pointer, which is empty afterwards. The counter is kept
    // by reference and must outlive this object.
    WatchedMaker(std::unique_ptr<DocumentMaker>& inner, std::size_t& added) : added_(added)
    {
        inner_ = std::move(inner);
    }
    void add(const DatedText& entry) override
    {
        inner_->add(entry);
        // Counted only after the wrapped maker has returned, so a day on which it throws is not
        // counted as added.
        ++added_;
    }
    void finish() override { inner_->finish(); }

private:
    std::unique_ptr<DocumentMaker> inner_;
    std::size_t& added_;
};

// Each day is read only once the day before is in the document: an export
// that gathered the range first, or a maker that kept the days until the
// end, fails here. The file is the same as the document made whole.
TEST_F(ExportDiary, ExportReadsADayOnlyOnceTheDayBeforeIsWritten)
{
    // Lies between the January and October entries, so it comes third of the four files in date
    // order.
    entry({2026, 3, 1}, "the fourth day\r\n");
    const auto files = entryFilesInRange(folder_, {2025, 12, 31}, {2026, 12, 31});
    ASSERT_EQ(files.size(), 4u);
    const auto whole = gather({2025, 12, 31}, {2026, 12, 31});

    struct Case {
        const char* name;
        std::function<std::unique_ptr<DocumentMaker>(const PieceSink&)> make;
        std::string expected;
    };
    const Case cases[] = {
        {"text", [](const PieceSink& out) { return std::make_unique<PlainTextWriter>(out); },
         plainTextDocument(whole)},
        {"html", [](const PieceSink& out) { return std::make_unique<HtmlWriter>(out, "Diary"); },
         htmlDocument(whole, "Diary")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir_ / (std::string("book.") + c.name);
        // These three start afresh for each case; the lambdas below share them by reference, which
        // ties what was read to what was handed on.
        std::string written; // what the maker handed on so far
        std::size_t added = 0;
        std::size_t reads = 0;
        const auto make = [&](const PieceSink& out) -> std::unique_ptr<DocumentMaker> {
            // Copies each piece into written before passing it to the real output. The sink is
            // called when days are added, after make has returned, so it keeps its own copy of
            // out.
            auto inner = c.make([&written, out](std::string_view piece) {
                written += piece;
                out(piece);
            });
            return std::make_unique<WatchedMaker>(inner, added);
        };
        // Called by exportEntries in place of the usual reading, so the checks run just before
        // each file is opened. At the third read, reads is still 2 and two days must have been
        // added.
        const auto read = [&](const std::string& path) {
            // The days read before are all in the document, each line of them.
            EXPECT_EQ(added, reads);
            for (std::size_t day = 0; day < reads; ++day) {
                std::size_t start = 0;
                const std::string& text = whole[day].text;
                // Runs up to and including the end of the text, so a last line without a break is
                // looked at too. CR LF yields an extra empty line between its two characters,
                // which is harmless because an empty string is always found.
                while (start <= text.size()) {
                    std::size_t end = text.find_first_of("\r\n", start);
                    if (end == std::string::npos)
                        end = text.size();
                    const std::string line = text.substr(start, end - start);
                    // Lines with markup characters are passed over: the HTML holds them escaped,
                    // so searching for the raw line would fail there.
                    if (line.find_first_of("<&>\"'") == std::string::npos) {
                        EXPECT_NE(written.find(line), std::string::npos)
                            << "day " << day << " when reading day " << reads;
                    }
                    start = end + 1;
                }
            }
            // Raised only after the checks, which need the number of days read before this one.
            ++reads;
            return readEntryText(path);
        };
        const auto days = exportEntries(target, files, make, nullptr, {}, read);
        ASSERT_TRUE(days.has_value());
        EXPECT_EQ(*days, 4u);
        EXPECT_EQ(reads, 4u);
        // Writing day by day must give the same bytes as the document made from the whole range at
        // once.
        EXPECT_EQ(testing::readBytes(target), c.expected);
    }
}

// Cancelled, failed or left with nothing to write, an export leaves the file
// it would replace as it was and no temporary file beside it.
TEST_F(ExportDiary, AnExportThatDoesNotFinishLeavesTheTargetAsItWas)
{
    // A folder of its own, so that the listing further down shows the target and anything left
    // beside it, and nothing else.
    const std::string exports = dir_ / "exports";
    const std::string target = exports + "/book.txt";
    writeBytes(target, "the export before");
    const auto files = entryFilesInRange(folder_, {2025, 12, 31}, {2026, 12, 31});
    const auto text = [](const PieceSink& out) { return std::make_unique<PlainTextWriter>(out); };

    std::atomic<bool> cancel{false};
    const auto cancelled =
        exportEntries(target, files, text, &cancel, [&](std::size_t done, std::size_t) {
            // Stops after two of the three days, when part of the document has already been made.
            if (done == 2)
                cancel = true;
        });
    EXPECT_FALSE(cancelled.has_value());

    // Every file of the range removed since it was listed: nothing to write.
    const std::vector<EntryFile> gone = {{{2026, 2, 2}, entryPath(folder_, {2026, 2, 2})}};
    // Zero days is a finished run, unlike the missing value after a cancel, yet the old file must
    // still not be replaced by an empty one. A listed file that is gone is passed over, whereas a
    // locked one is an error.
    EXPECT_EQ(exportEntries(target, gone, text), std::optional<std::size_t>(0));

    const std::string locked = entryPath(folder_, {2026, 1, 1});
    {
        testing::LockHolder writer(locked, LOCK_EX);
        ASSERT_TRUE(writer.holding());
        // The locked day is the second of the three, so the failure comes after the first has been
        // read. The block ends the lock again, which the successful export at the end relies on.
        EXPECT_EQ(testing::messageOf<FileError>([&] { exportEntries(target, files, text); }),
                  "Unable to open file \"" + locked + "\"");
    }
    // Checked once for all three unfinished runs above: the cancelled, the empty and the failed
    // one.
    EXPECT_EQ(testing::readBytes(target), "the export before");
    EXPECT_EQ(testing::folderEntries(exports), std::vector<std::string>{"book.txt"});

    EXPECT_EQ(
        testing::messageOf<FileError>([&] { exportEntries(dir_ / "no/such.txt", files, text); }),
        "Invalid filename");
    // With the lock gone, the same list and target now go through, so the earlier runs left
    // nothing behind that blocks a later export.
    EXPECT_EQ(exportEntries(target, files, text), std::optional<std::size_t>(3));
    EXPECT_EQ(testing::readBytes(target),
              plainTextDocument(gather({2025, 12, 31}, {2026, 12, 31})));
}

} // namespace
} // namespace pagewren
