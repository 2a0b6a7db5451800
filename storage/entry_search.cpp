#include "storage/entry_search.h"

#include "storage/case_fold.h"
#include "storage/entry_store.h"
#include "storage/file_io.h"
#include "storage/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

// Decodes the code point at `at` of valid UTF-8 and moves `at` past it.
char32_t decodeAt(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    return value;
}

unsigned char firstUtf8Byte(char32_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    if (c < 0x800)
        return static_cast<unsigned char>(0xC0 | (c >> 6));
    if (c < 0x10000)
        return static_cast<unsigned char>(0xE0 | (c >> 12));
    return static_cast<unsigned char>(0xF0 | (c >> 18));
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// How many bytes at the end of `bytes` start a character that only the next
// piece completes: repairing them now would turn a good character into "?".
std::size_t unfinishedTail(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if (byte < 0x80)
            return 0;
        if (byte >= 0xC0) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return length > back ? back : 0;
        }
    }
    return 0;
}

// The match at `matchStart` in `window` (valid UTF-8) with at most
// kHitContextBytes of its line on each side, cut between characters.
// `windowStartsMidLine`: text of the same line lies before the window;
// `atEnd`: nothing of the file lies after it.
EntryHit excerptAround(std::string_view window, std::size_t matchStart, std::size_t matchLength,
                       bool windowStartsMidLine, bool atEnd)
{
    EntryHit hit;
    std::size_t lineStart = matchStart;
    while (lineStart > 0 && !isLineBreak(window[lineStart - 1]))
        --lineStart;
    std::size_t from = lineStart;
    hit.cutBefore = lineStart == 0 && windowStartsMidLine;
    if (matchStart - lineStart > kHitContextBytes) {
        from = matchStart - kHitContextBytes;
        while (isContinuationByte(window[from]))
            ++from;
        hit.cutBefore = true;
    }

    const std::size_t matchEnd = matchStart + matchLength;
    const std::size_t limit = std::min(window.size(), matchEnd + kHitContextBytes);
    std::size_t to = matchEnd;
    while (to < limit && !isLineBreak(window[to]))
        ++to;
    if (to == window.size()) {
        hit.cutAfter = !atEnd;
    } else if (!isLineBreak(window[to])) {
        while (to > matchEnd && isContinuationByte(window[to]))
            --to;
        hit.cutAfter = true;
    }
    hit.line.assign(window.substr(from, to - from));
    hit.start = matchStart - from;
    hit.length = matchLength;
    return hit;
}

enum class FileScan { Matched, NoMatch, Cancelled, Unreadable };

// Reads an open entry piece by piece, holding the current piece and as much
// before it as a match across the boundary and its context can need.
// `raw` is the buffer a piece is read into, made once for the whole search.
FileScan scanEntryFile(int fd, const TextQuery& query, const std::atomic<bool>& cancel,
                       const SearchPacing& pacing, std::string& raw, EntryHit& hit)
{
    const std::size_t pieceBytes = raw.size();
    const std::size_t kept = kHitContextBytes + query.longestMatchBytes();
    std::string held;   // the start of a character the next piece completes
    std::string window; // valid UTF-8: the text still of use
    bool windowStartsMidLine = false;
    bool atEnd = false;

    std::string piece;
    std::size_t added = 0; // bytes the last piece added to the window
    auto readPiece = [&]() -> bool {
        ssize_t got = 0;
        do {
            got = ::read(fd, raw.data(), pieceBytes);
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return false;
        piece.swap(held);
        held.clear();
        piece.append(raw.data(), static_cast<std::size_t>(got));
        if (got == 0) {
            atEnd = true;
        } else {
            const std::size_t tail = unfinishedTail(piece);
            held.assign(piece, piece.size() - tail, tail);
            piece.resize(piece.size() - tail);
        }
        utf8::repairInPlace(piece);
        added = piece.size();
        if (window.empty())
            window.swap(piece);
        else
            window += piece;
        piece.clear();
        if (pacing.afterPiece)
            pacing.afterPiece();
        return true;
    };

    for (;;) {
        if (cancel.load(std::memory_order_relaxed))
            return FileScan::Cancelled;
        if (!readPiece())
            return FileScan::Unreadable;
        if (added == 0 && atEnd)
            return FileScan::NoMatch; // the window was searched before this read
        if (const std::optional<LineMatch> match = query.findIn(window)) {
            const std::size_t start =
                static_cast<std::size_t>(match->line.data() - window.data()) + match->start;
            const std::size_t length = match->length;
            // The context after the match may lie in the next piece.
            while (!atEnd && window.size() - (start + length) <= kHitContextBytes &&
                   std::find_if(window.begin() + static_cast<std::ptrdiff_t>(start + length),
                                window.end(), isLineBreak) == window.end()) {
                if (cancel.load(std::memory_order_relaxed))
                    return FileScan::Cancelled;
                if (!readPiece())
                    return FileScan::Unreadable;
            }
            hit = excerptAround(window, start, length, windowStartsMidLine, atEnd);
            return FileScan::Matched;
        }
        if (atEnd)
            return FileScan::NoMatch;
        if (window.size() > kept) {
            std::size_t cut = window.size() - kept;
            while (cut < window.size() && isContinuationByte(window[cut]))
                ++cut;
            windowStartsMidLine = !isLineBreak(window[cut - 1]);
            window.erase(0, cut);
        }
    }
}

} // namespace

TextQuery::TextQuery(std::string_view text)
{
    const std::string valid = decodeUtf8Lossy(text);
    for (std::size_t at = 0; at < valid.size();) {
        const char32_t c = decodeAt(valid, at);
        hasLineBreak_ = hasLineBreak_ || c == U'\n' || c == U'\r';
        folded_.push_back(casefold::fold(c));
    }
    if (folded_.empty())
        return;
    for (char32_t variant : casefold::caseVariants(folded_.front())) {
        const unsigned char byte = firstUtf8Byte(variant);
        if (!isFirstByte_[byte]) {
            isFirstByte_[byte] = true;
            firstBytes_.push_back(byte);
        }
    }
}

// The next place at or after `from` where a match could start, or npos. In
// valid UTF-8 such a byte only ever starts a character.
std::size_t TextQuery::nextCandidate(std::string_view text, std::size_t from) const
{
    const char* data = text.data();
    const std::size_t size = text.size();
    if (firstBytes_.size() == 1) {
        const void* found =
            from < size ? std::memchr(data + from, firstBytes_[0], size - from) : nullptr;
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data)
                     : std::string_view::npos;
    }
    for (std::size_t at = from; at < size; ++at) {
        if (isFirstByte_[static_cast<unsigned char>(data[at])])
            return at;
    }
    return std::string_view::npos;
}

// Where a match starting at `at` ends, if one does.
std::optional<std::size_t> TextQuery::matchEndAt(std::string_view text, std::size_t at) const
{
    for (char32_t wanted : folded_) {
        if (at >= text.size())
            return std::nullopt;
        if (casefold::fold(decodeAt(text, at)) != wanted)
            return std::nullopt;
    }
    return at;
}

std::optional<LineMatch> TextQuery::findIn(std::string_view text) const
{
    if (folded_.empty() || hasLineBreak_)
        return std::nullopt;
    for (std::size_t from = 0;;) {
        const std::size_t at = nextCandidate(text, from);
        if (at == std::string_view::npos)
            return std::nullopt;
        if (const std::optional<std::size_t> end = matchEndAt(text, at)) {
            std::size_t lineStart = at;
            while (lineStart > 0 && !isLineBreak(text[lineStart - 1]))
                --lineStart;
            std::size_t lineEnd = *end;
            while (lineEnd < text.size() && !isLineBreak(text[lineEnd]))
                ++lineEnd;
            return LineMatch{text.substr(lineStart, lineEnd - lineStart), at - lineStart,
                             *end - at};
        }
        from = at + 1;
    }
}

SearchTotals searchEntries(const std::string& folder, const TextQuery& query,
                           const std::atomic<bool>& cancel,
                           const std::function<void(EntryHit&&)>& onHit, const SearchPacing& pacing)
{
    SearchTotals totals;
    if (query.empty())
        return totals;
    const EntryListing listing = listEntries(folder);
    totals.unreadableFolders = listing.unreadableFolders;
    std::string raw(std::max<std::size_t>(pacing.pieceBytes, 64), '\0');
    // One file after another: reading is system calls, and measured on a busy
    // machine more threads only made it slower.
    for (const EntryFile& entry : listing.entries) {
        if (cancel.load(std::memory_order_relaxed)) {
            totals.cancelled = true;
            break;
        }
        // Opened as loading opens an entry: what loading skips is skipped,
        // what it refuses is counted.
        fileio::OpenResult file = fileio::openForReading(entry.path, fileio::Lock::Shared);
        if (file.error == ENOENT || file.error == ENOTDIR || file.error == ENAMETOOLONG)
            continue; // gone since the listing
        struct stat info {};
        if (file.error != 0 || ::fstat(file.fd.get(), &info) != 0) {
            ++totals.unreadableEntries;
            continue;
        }
        if (S_ISDIR(info.st_mode))
            continue;
        if (!S_ISREG(info.st_mode)) {
            ++totals.unreadableEntries;
            continue;
        }
        EntryHit hit;
        const FileScan scan = scanEntryFile(file.fd.get(), query, cancel, pacing, raw, hit);
        if (scan == FileScan::Cancelled) {
            totals.cancelled = true;
            break;
        }
        if (scan == FileScan::Unreadable) {
            ++totals.unreadableEntries;
            continue;
        }
        ++totals.entriesSearched;
        if (scan == FileScan::Matched) {
            ++totals.daysMatched;
            hit.date = entry.date;
            onHit(std::move(hit));
        }
    }
    return totals;
}

} // namespace pagewren
