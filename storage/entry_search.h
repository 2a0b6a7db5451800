#pragma once

// Finding text across all of a diary's entries, without an index: every
// entry file is read (as loading reads it) and searched. Plain C++; no Qt.

#include "storage/entry_index.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewren {

// Where a query was found in a text: the line holding it, without its line
// break, and the match's place in that line, in bytes.
struct LineMatch {
    std::string_view line;
    std::size_t start = 0;
    std::size_t length = 0;
};

// A search text, prepared once for many entries. Case is ignored for every
// pair of Unicode's simple case folding ("e"/"E", "é"/"É", "д"/"Д",
// "σ"/"ς"/"Σ"); nothing else is ignored: accents, spaces and line breaks
// count as they are. A match lies within one line, so a query holding a line
// break matches nothing.
class TextQuery {
public:
    // `text` is UTF-8; an invalid sequence counts as "?", as in loaded text.
    explicit TextQuery(std::string_view text);

    bool empty() const { return folded_.empty(); }
    // The most bytes a match can take: case variants differ in length.
    std::size_t longestMatchBytes() const { return folded_.size() * 4; }

    // The first match in `text`, or nothing; an empty query matches nothing.
    // `text` is read as loading reads a file, each invalid UTF-8 sequence as
    // "?", but without repairing it first: the match and its line are given
    // in the bytes of `text`, and a match of a query without "?" is made of
    // valid characters only. `text` must begin where a character (or an
    // invalid sequence) begins; a character cut off by its end matches
    // nothing.
    std::optional<LineMatch> findIn(std::string_view text) const;

private:
    std::optional<std::size_t> matchEndAt(std::string_view text, std::size_t at) const;
    void chooseAnchor();

    std::vector<char32_t> folded_;
    bool hasLineBreak_ = false;
    // Where a match may start is found by one character of the query, the
    // anchor: the first bytes of its case variants are looked for, and a
    // match would start anchorOffset_ bytes before. It is the rarest
    // character whose place in a match is a fixed number of bytes from the
    // start: every character before it has case variants of one length.
    std::size_t anchorOffset_ = 0;
    std::vector<unsigned char> anchorBytes_;
    bool isAnchorByte_[256] = {};
    // A query starting with "?" may start at any invalid sequence: every
    // character is looked at.
    bool everyCharacterIsACandidate_ = false;
};

// How much of a long line a hit carries on each side of its match, in bytes
// (less where a character would be cut). The window shows a few dozen
// characters of it; the rest lets it choose where to cut.
inline constexpr std::size_t kHitContextBytes = 200;

// One day whose entry holds the query: its first match, with at most
// kHitContextBytes of its line on each side, so that a hit in an entry with
// one line of megabytes costs no more to hand over than one in a short line.
struct EntryHit {
    EntryDate date;
    std::string line;       // the match and its part of the line, UTF-8, without the break
    std::size_t start = 0;  // the match's first byte in `line`
    std::size_t length = 0; // the match's length in bytes (may differ from the query's)
    bool cutBefore = false; // the line goes on before `line`
    bool cutAfter = false;  // the line goes on after `line`
    // Empty for the day's entry; for a copy a sync tool left beside it (see
    // conflict_copies.h), that copy's file name.
    std::string copyName;
};

struct SearchTotals {
    std::size_t entriesSearched = 0;
    std::size_t daysMatched = 0; // a day matched in its entry and a copy counts once
    // Entries that exist but could not be read (no permission, held for
    // writing by another program, ...), and folders of the tree that could
    // not be listed. Both are skipped.
    std::size_t unreadableEntries = 0;
    std::size_t unreadableFolders = 0;
    bool cancelled = false;
};

// How a search reads each file: in pieces of `pieceBytes` (at least 64), so
// that it holds about two pieces whatever the entries' sizes and notices a
// cancel between two pieces. `afterPiece`, when set, runs on the searching
// thread after each piece is read (a test cancels from there).
struct SearchPacing {
    std::size_t pieceBytes = std::size_t{256} * 1024;
    std::function<void()> afterPiece;
};

// Searches every entry under `folder` (see listEntries), newest first, one
// file after another, and calls `onHit` for each day that matches, in that
// order, as soon as it is found. A day's conflict copies are searched after
// its entry, and each that matches is a hit of its own, naming the copy. Reads each file as loading
// does (under a shared lock, invalid UTF-8 read as "?"), but piece by piece. Only regular files are
// read, by loading's own rule (fileio::openRegularFileIn): a link to one is followed, while a FIFO,
// device or socket that took an entry's name after the listing is refused without blocking and
// counted unreadable; and no file is read past the size it had when it was opened, so a file that
// keeps growing cannot hold the search. Checks `cancel` before every file and every piece and
// returns early once it is set. A file or folder that cannot be read is counted, never thrown.
// Writes nothing. Runs on the calling thread; `onHit` is called there too.
SearchTotals searchEntries(const std::string& folder, const TextQuery& query,
                           const std::atomic<bool>& cancel,
                           const std::function<void(EntryHit&&)>& onHit,
                           const SearchPacing& pacing = {});

} // namespace pagewren
