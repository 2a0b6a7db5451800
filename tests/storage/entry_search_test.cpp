/*
 * Exercises listing, matching and searching of diary entries, mostly on real files in a temporary
 * folder. The DiaryTree fixture lays out five entries that count among many near misses, and its
 * tests check which days are listed, found, skipped or left out after cancelling. Whole searches
 * mostly run through searchAll, which gathers the hits that searchEntries hands to its callback.
 * The SearchHit tests vary the size of the pieces a file is read in, since a hit must not depend
 * on where one piece ends and the next begins.
 */
#include "storage/entry_index.h"
#include "storage/entry_search.h"
#include "storage/entry_store.h"

#include "tests/support/file_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::TempDir;
using testing::writeBytes;

std::string text(EntryDate date)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u-%02u-%02u", date.year, date.month, date.day);
    return buffer;
}

// A diary with entries and everything that only looks like one.
class DiaryTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = dir_.path() + "/diary/";
        entry("2026/10-octobar/2026-10-05.txt", "October under its own spelling\r\n");
        entry("2026/10-october/2026-10-06.txt", "a folder the program never writes\r\n");
        entry("2026/02-february/2026-02-28.txt", "last of February\r\n");
        entry("2026/02-february/2026-02-30.txt", "no such day\r\n");
        entry("2026/03-march/2026-03-02.txt", "March\r\n");
        entry("2026/03-march/notes.txt", "a stray file\r\n");
        entry("2026/03-march/2026-03-01.txt/inside.txt", "a folder named like an entry\r\n");
        entry("2026/photos/2026-03-03.txt", "other content of a year folder\r\n");
        entry("2026/readme.txt", "other content of a year folder\r\n");
        entry("2026/2026-03-04.txt", "an entry in the wrong place\r\n");
        entry("2025/12-december/2025-12-31.txt", "New Year's Eve\r\n");
        entry("2025/12-december/2024-12-30.txt", "a year that differs from its folder\r\n");
        entry("02025/12-december/02025-12-30.txt", "a year with a leading zero\r\n");
        writeBytes(dir_ / "elsewhere.txt", "reached through a link\r\n");
        ::mkdir((folder_ + "2025/01-january").c_str(), 0755);
        // A relative link is resolved from the folder that holds it: three steps up from
        // diary/2025/01-january lead to the folder around the diary. A link to a readable file
        // counts as the entry of its day.
        EXPECT_EQ(::symlink("../../../elsewhere.txt",
                            (folder_ + "2025/01-january/2025-01-02.txt").c_str()),
                  0);
        // symlink succeeds even when its target is missing, so 2025-01-03 is a name that leads to
        // no file; the listing must leave it out.
        EXPECT_EQ(
            ::symlink("../../../missing.txt", (folder_ + "2025/01-january/2025-01-03.txt").c_str()),
            0);
    }

    void entry(const std::string& relative, const std::string& bytes)
    {
        writeBytes(folder_ + relative, bytes);
    }

    // Keeps the order of the listing, so comparing with an expected vector checks the order as
    // well as the days.
    static std::vector<std::string> datesOf(const EntryListing& listing)
    {
        std::vector<std::string> dates;
        for (const EntryFile& file : listing.entries)
            dates.push_back(text(file.date));
        return dates;
    }

    // GoogleTest makes a new fixture object for each test, so rewritten entries and changed
    // permissions stay within one test.
    TempDir dir_;
    std::string folder_;
};

TEST_F(DiaryTree, ListsOnlyWhatLoadingWouldLoadNewestFirst)
{
    const EntryListing listing = listEntries(folder_);
    const std::vector<std::string> expected{"2026-10-05", "2026-03-02", "2026-02-28", "2025-12-31",
                                            "2025-01-02"};
    EXPECT_EQ(datesOf(listing), expected);
    EXPECT_EQ(listing.unreadableFolders, 0u);
    for (const EntryFile& file : listing.entries) {
        // The listed path must equal the one built from its day, and reading it ties the listing
        // to what loading accepts.
        EXPECT_EQ(file.path, entryPath(folder_, file.date));
        EXPECT_TRUE(readEntryText(file.path).has_value()) << file.path;
    }
}

TEST_F(DiaryTree, FolderTextIsUsedWithoutAnAddedSlashAndAMissingFolderIsEmpty)
{
    // The folder text without its "/": saving writes ".../diary2026/...".
    entry("../diary2027/01-january/2027-01-01.txt", "beside the folder\r\n");
    // Without the slash the year folders are looked for as "diary2026" beside "diary", so none of
    // the fixture's own days may show up.
    const std::string withoutSlash = folder_.substr(0, folder_.size() - 1);
    EXPECT_EQ(datesOf(listEntries(withoutSlash)), std::vector<std::string>{"2027-01-01"});

    const EntryListing missing = listEntries(dir_.path() + "/not-yet/");
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_EQ(missing.unreadableFolders, 0u);
}

TEST(TextQuery, IgnoresCaseForUnicodePairsWithinOneLine)
{
    struct Case {
        const char* text;
        const char* query;
        const char* line; // nullptr: no match
        // A byte offset from the start of the line, not of the text: for "line" in the row with
        // "second LINE here" it is 7.
        std::size_t start;
        // Bytes matched in the text, which can differ from the query's: "5 k" has 3 bytes, but
        // matches 5 when the text holds the three-byte Kelvin sign.
        std::size_t length;
    };
    // The first match is the one reported, and a failed start must not hide the next: "aab" fails
    // at 0 in "aaab" on the third letter and fits at 1. A lone carriage return ends a line too,
    // and a query that is empty or holds a line break finds nothing.
    const Case cases[] = {
        {"Met Anna at the cafe", "anna", "Met Anna at the cafe", 4, 4},
        {"MET ANNA", "Met anna", "MET ANNA", 0, 8},
        {"Caf\xC3\xA9 au lait", "CAF\xC3\x89", "Caf\xC3\xA9 au lait", 0, 5}, // é / É
        {"\xC3\x84rger \xC3\xBC"
         "ber \xC3\x96l",
         "\xC3\xA4RGER",
         "\xC3\x84rger \xC3\xBC"
         "ber \xC3\x96l",
         0, 6},
        {"Cafe", "caf\xC3\xA9", nullptr, 0, 0}, // accents count
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\x9C\xD0\xB8\xD1\x80",
         "\xD0\xBC\xD0\xB8\xD1\x80", // "мир" in "Привет, Мир"
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\x9C\xD0\xB8\xD1\x80", 14, 6},
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", // ΟΔΟΣ / οδος
         "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", 0, 8},
        {"at 5 \xE2\x84\xAA today", "5 k", "at 5 \xE2\x84\xAA today", 3, 5}, // Kelvin sign
        {"STRA\xE1\xBA\x9E"
         "E",
         "stra\xC3\x9F"
         "e",
         "STRA\xE1\xBA\x9E"
         "E",
         0, 8}, // capital sharp s
        {"hello\r\nworld", "hello world", nullptr, 0, 0},
        {"hello\r\nworld", "hello\r\nworld", nullptr, 0, 0},
        {"hello\nworld", "o\nw", nullptr, 0, 0},
        {"first\r\nsecond LINE here\r\nthird", "line", "second LINE here", 7, 4},
        {"first\rsecond\nthird", "SECOND", "second", 0, 6},
        {"x anna\nANNA y", "ANNA", "x anna", 2, 4},
        {"anna", "annabel", nullptr, 0, 0},
        {"anything", "", nullptr, 0, 0},
        {"aaab", "aab", "aaab", 1, 3},
    };
    for (const Case& c : cases) {
        const std::optional<LineMatch> match = TextQuery(c.query).findIn(c.text);
        SCOPED_TRACE(std::string("text \"") + c.text + "\", query \"" + c.query + "\"");
        if (!c.line) {
            // GoogleTest evaluates the streamed text only when the check fails, which is when
            // there is a match to show.
            EXPECT_FALSE(match.has_value()) << "found in \"" << std::string(match->line) << "\"";
            continue;
        }
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(std::string(match->line), c.line);
        EXPECT_EQ(match->start, c.start);
        EXPECT_EQ(match->length, c.length);
    }
}

// Runs a search with a cancel flag that stays false and returns the hits in the order in which the
// callback got them. The totals are handed out only if a pointer is given.
std::vector<EntryHit> searchAll(const std::string& folder, const std::string& query,
                                SearchTotals* totals = nullptr, const SearchPacing& pacing = {})
{
    std::vector<EntryHit> hits;
    const std::atomic<bool> cancel{false};
    const SearchTotals result = searchEntries(
        folder, TextQuery(query), cancel, [&](EntryHit&& hit) { hits.push_back(hit); }, pacing);
    if (totals)
        *totals = result;
    return hits;
}

TEST_F(DiaryTree, SearchFindsEachMatchingDayNewestFirstAndOnlyInEntries)
{
    // The literal is split after the FF byte because a hex escape takes in all hex digits that
    // follow, and the f of "fox" is one.
    entry("2026/03-march/2026-03-02.txt", "March\r\nnothing, then\r\nthe \xFF"
                                          "fox jumped\r\n");
    SearchTotals totals;
    const std::vector<EntryHit> hits = searchAll(folder_, "O", &totals);
    std::vector<std::string> found;
    for (const EntryHit& hit : hits)
        found.push_back(text(hit.date) + " " + hit.line.substr(hit.start, hit.length) + " in \"" +
                        hit.line + "\"");
    // One hit a day, for its first matching line: 2026-03-02 also has an o in "fox", one line
    // further down. "New Year's Eve" has none, hence five entries searched and four days matched.
    const std::vector<std::string> expected{
        "2026-10-05 O in \"October under its own spelling\"",
        "2026-03-02 o in \"nothing, then\"",
        "2026-02-28 o in \"last of February\"",
        "2025-01-02 o in \"reached through a link\"",
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(totals.entriesSearched, 5u);
    EXPECT_EQ(totals.daysMatched, 4u);
    EXPECT_EQ(totals.unreadableEntries, 0u);
    EXPECT_FALSE(totals.cancelled);

    // Read as loading reads: an invalid byte is "?".
    const std::vector<EntryHit> decoded = searchAll(folder_, "?FOX");
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].line, "the ?fox jumped");
}

TEST_F(DiaryTree, UnreadableEntriesAndFoldersAreSkippedAndCounted)
{
    // Another program holds an entry for writing: the shared lock is refused.
    const std::string held = folder_ + "2026/10-octobar/2026-10-05.txt";
    // Holds the exclusive lock until the test ends, so this entry stays unreadable in both
    // searches below.
    testing::LockHolder writer(held, LOCK_EX);
    ASSERT_TRUE(writer.holding());
    SearchTotals totals;
    std::vector<EntryHit> hits = searchAll(folder_, "e", &totals);
    // An e is in 2026-02-28, 2025-12-31 and 2025-01-02. "March" has none, and the held entry would
    // have been the fourth hit.
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(totals.unreadableEntries, 1u);
    EXPECT_EQ(totals.unreadableFolders, 0u);

    // Without permission to a file and to a month folder.
    ::chmod((folder_ + "2026/03-march/2026-03-02.txt").c_str(), 0);
    ::chmod((folder_ + "2025/12-december").c_str(), 0);
    // Root passes permission checks, so this search runs without privileges. The held entry and
    // the 2026-03-02 file make 2 unreadable entries; 12-december makes 1 folder, and the entry
    // inside it is not counted.
    const auto child = testing::runUnprivileged([&] {
        SearchTotals seen;
        const std::vector<EntryHit> found = searchAll(folder_, "e", &seen);
        return std::to_string(found.size()) + " hits, " + std::to_string(seen.unreadableEntries) +
               " entries, " + std::to_string(seen.unreadableFolders) + " folders unreadable";
    });
    ::chmod((folder_ + "2025/12-december").c_str(), 0755);
    // The month folder is open again before this early exit. The file can keep mode 0, since
    // deleting it needs rights on its folder only.
    if (!child.ran)
        GTEST_SKIP() << child.skipReason;
    // Left: 2026-02-28 and the linked 2025-01-02.
    EXPECT_EQ(child.output, "2 hits, 2 entries, 1 folders unreadable");
}

TEST_F(DiaryTree, CancellingStopsBeforeTheNextFile)
{
    std::atomic<bool> cancel{false};
    std::vector<std::string> found;
    const SearchTotals totals = searchEntries(folder_, TextQuery("e"), cancel, [&](EntryHit&& hit) {
        found.push_back(text(hit.date));
        // Set from inside the search, while the newest entry is being reported. That entry still
        // counts as searched; the four after it do not.
        cancel = true;
    });
    EXPECT_EQ(found, std::vector<std::string>{"2026-10-05"});
    EXPECT_TRUE(totals.cancelled);
    EXPECT_EQ(totals.entriesSearched, 1u);

    // The flag is still set from above, so this search has to stop before its first file and
    // report nothing.
    const SearchTotals before =
        searchEntries(folder_, TextQuery("e"), cancel, [&](EntryHit&&) { ADD_FAILURE(); });
    EXPECT_TRUE(before.cancelled);
    EXPECT_EQ(before.entriesSearched, 0u);
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A hit carries its match and at most kHitContextBytes of the line on each
// side, whole characters only, and is the same whatever the size of the
// pieces the file is read in (a match or a character across two pieces).
TEST(SearchHit, CarriesABoundedPartOfALongLineCutBetweenCharacters)
{
    const std::string euros = repeated("\u20AC", 1000); // 3 bytes each: 200 cuts one
    struct Case {
        const char* name;
        std::string line;          // the entry's line holding the match
        std::string query;         // matches "Needle" once
        std::size_t before, after; // bytes of the line kept on each side of the match
        bool cutBefore, cutAfter;
    };
    // In the euro case 200 bytes would end 2 bytes into a character, so 66 whole ones, 198 bytes,
    // are kept. A line with exactly 200 bytes on a side is complete and not marked as cut.
    const Case cases[] = {
        {"short line", "the Needle here", "needle", 4, 5, false, false},
        {"at the start", "Needle" + repeated("x", 5000), "NEEDLE", 0, 200, false, true},
        {"at the end", repeated("x", 5000) + "Needle", "needle", 200, 0, true, false},
        {"in the middle", repeated("x", 5000) + "Needle" + repeated("y", 5000), "needle", 200, 200,
         true, true},
        {"in three-byte characters", euros + "Needle" + euros, "needle", 198, 198, true, true},
        {"just within the bound", repeated("x", 200) + "Needle" + repeated("y", 200), "needle", 200,
         200, false, false},
    };
    for (const Case& c : cases) {
        // 64 and 1000 are not multiples of 3, so in the euro case pieces of these sizes come to
        // end inside a character; the expected hit stays the same.
        for (std::size_t pieceBytes :
             {std::size_t{64}, std::size_t{1000}, SearchPacing{}.pieceBytes}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(pieceBytes));
            TempDir dir;
            const std::string folder = dir.path() + "/";
            writeBytes(folder + "2026/03-march/2026-03-02.txt",
                       "line before\r\n" + c.line + "\r\nline after\r\n");
            SearchPacing pacing;
            pacing.pieceBytes = pieceBytes;
            const std::vector<EntryHit> hits = searchAll(folder, c.query, nullptr, pacing);
            ASSERT_EQ(hits.size(), 1u);
            const EntryHit& hit = hits[0];
            EXPECT_EQ(hit.line.substr(hit.start, hit.length), "Needle");
            // The start counts from the carried part: after 5000 x's it is 200, not 5000.
            EXPECT_EQ(hit.start, c.before);
            EXPECT_EQ(hit.line.size() - hit.start - hit.length, c.after);
            EXPECT_EQ(hit.cutBefore, c.cutBefore);
            EXPECT_EQ(hit.cutAfter, c.cutAfter);
            // Whole characters, each as it stands in the line.
            EXPECT_NE(c.line.find(hit.line), std::string::npos);
            // Decoding changes invalid UTF-8, so equal text shows that neither end was cut inside
            // a character.
            EXPECT_EQ(decodeUtf8Lossy(hit.line), hit.line);
        }
    }
}

// The search looks at an entry's bytes as they are and repairs only a hit's
// own text, but finds what a search of the repaired text finds: every
// invalid sequence is one "?", in the match and in its context, whatever the
// pieces the file is read in. Each entry is searched beside the same entry
// repaired by loading's rule.
TEST(SearchHit, InvalidBytesCountAsLoadingReadsThem)
{
    // Joined at random, these pieces also form sequences that none of them holds: C3 followed by
    // 80 is a valid two-byte character. The repaired copy is therefore made from the whole entry,
    // not piece by piece.
    const std::vector<std::string> pieces = {"a",
                                             "b",
                                             "K",
                                             "k",
                                             "\xE2\x84\xAA",
                                             "\xC3\xA9",
                                             "\xC3\x89",
                                             "?",
                                             " ",
                                             "\r\n",
                                             "\n",
                                             "\xFF",
                                             "\xC3",
                                             "\xE2\x82",
                                             "\xED\xA0\x80",
                                             "\x80",
                                             "\xF0\x90\x80",
                                             "\xC1\x81",
                                             "\xE0\x80\x80",
                                             "\xF4\x90\x80\x80"};
    // Octal escapes where a letter follows: "\303a" is C3 and "a".
    const std::vector<std::string> queries = {"ab", "BA",  "k",  "kA",  "\303\251a", "?",
                                              "??", "a?b", "?a", "a b", "\377a"};
    struct Entry {
        const char* bytes;
        const char* query;
        // The number of "?" depends on the broken bytes: E2 82 before y gives one, ED A0 80 gives
        // three.
        const char* line; // the hit's line; nullptr: no hit
    };
    // Cases a faulty reading gets wrong: an overlong "A" (C1 81) is no "a",
    // a lead byte without its continuation is "?" and the letter after it
    // still counts, and a sequence cut off by the end of the file is dropped.
    const Entry fixed[] = {
        {"b\xC1\x81 ba", "ba", "b?? ba"}, {"\303ab", "ab", "?ab"},
        {"\303ab", "?a", "?ab"},          {"x\xE2\x82y", "?y", "x?y"},
        {"ab\xE2\x82", "b?", nullptr},    {"\xED\xA0\x80k", "?\xE2\x84\xAA", "???k"}};
    // One diary for every case: the entry as given on the 2nd, repaired on the 1st.
    TempDir dir;
    const std::string folder = dir.path() + "/";
    const std::string rawPath = folder + "2026/03-march/2026-03-02.txt";
    const std::string repairedPath = folder + "2026/03-march/2026-03-01.txt";
    const auto hitsIn = [&](const std::string& bytes, const std::string& query,
                            std::size_t pieceBytes) {
        writeBytes(rawPath, bytes);
        writeBytes(repairedPath, decodeUtf8Lossy(bytes));
        SearchPacing pacing;
        pacing.pieceBytes = pieceBytes;
        std::optional<EntryHit> raw;
        std::optional<EntryHit> repaired;
        // A day gives at most one hit, so one optional per file is enough. The returned vector
        // lives through the loop, and its hits can be moved out.
        for (EntryHit& hit : searchAll(folder, query, nullptr, pacing))
            (hit.date.day == 2 ? raw : repaired) = std::move(hit);
        return std::pair(raw, repaired);
    };
    const auto expectSameHit = [&](const std::string& bytes, const std::string& query) {
        for (std::size_t pieceBytes :
             {std::size_t{64}, std::size_t{100}, SearchPacing{}.pieceBytes}) {
            SCOPED_TRACE("pieces of " + std::to_string(pieceBytes));
            const auto [raw, clean] = hitsIn(bytes, query, pieceBytes);
            // ASSERT leaves only this lambda, so the caller goes on after a failure.
            ASSERT_EQ(raw.has_value(), clean.has_value());
            if (!raw)
                continue;
            EXPECT_EQ(raw->line, clean->line);
            // Positions are those in the repaired line: "?y" in x, E2 82, y starts at 1 with
            // length 2, though it covers 3 bytes of the file.
            EXPECT_EQ(raw->start, clean->start);
            EXPECT_EQ(raw->length, clean->length);
            EXPECT_EQ(raw->cutBefore, clean->cutBefore);
            EXPECT_EQ(raw->cutAfter, clean->cutAfter);
        }
    };

    for (const Entry& e : fixed) {
        SCOPED_TRACE(std::string("entry \"") + e.bytes + "\", query \"" + e.query + "\"");
        // Checked against a line written by hand first: the comparison alone would pass if both
        // files were searched wrongly in the same way.
        const std::optional<EntryHit> hit =
            hitsIn(e.bytes, e.query, SearchPacing{}.pieceBytes).first;
        ASSERT_EQ(hit.has_value(), e.line != nullptr);
        if (hit) {
            EXPECT_EQ(hit->line, e.line);
        }
        expectSameHit(e.bytes, e.query);
    }

    // Random entries of those pieces, some with long lines around the
    // match, so that the context is cut among invalid bytes too.
    std::mt19937 random(20261217);
    // With the fixed seed a failing round comes back on the next run of the same build. The count
    // must be at least 1, since count - 1 would wrap around at 0.
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // About one round in three draws up to 1999 pieces, the others up to 39; a draw of 0 gives
        // an empty entry.
        const std::size_t length = pick(3) == 0 ? 2000 : 40;
        for (std::size_t i = pick(length); i > 0; --i)
            bytes += pieces[pick(pieces.size())];
        const std::string query = queries[pick(queries.size())];
        SCOPED_TRACE("round " + std::to_string(round) + ", query \"" + query + "\"");
        expectSameHit(bytes, query);
        // expectSameHit returns normally after a failure, so the loop has to look for one itself
        // and stops at the first bad round.
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST_F(DiaryTree, CancellingStopsWithinALongEntry)
{
    // 15 bytes a thousand times make 15000, over 230 pieces of 64. This newest entry is searched
    // first.
    entry("2026/10-octobar/2026-10-05.txt", repeated("no match here. ", 1000));
    std::atomic<bool> cancel{false};
    SearchPacing pacing;
    pacing.pieceBytes = 64;
    int pieces = 0;
    pacing.afterPiece = [&] {
        if (++pieces == 3)
            cancel = true;
    };
    const SearchTotals totals = searchEntries(
        folder_, TextQuery("absent"), cancel, [&](EntryHit&&) { ADD_FAILURE(); }, pacing);
    EXPECT_TRUE(totals.cancelled);
    EXPECT_EQ(pieces, 3);
    // An entry left half-way does not count as searched, unlike one whose hit was already
    // reported.
    EXPECT_EQ(totals.entriesSearched, 0u);
}

} // namespace
} // namespace pagewren
