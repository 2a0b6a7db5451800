#include "storage/entry_search.h"

#include "storage/entry_store.h"
#include "storage/file_io.h"
#include "text/case_fold.h"
#include "text/utf8.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

namespace pagewren {
namespace {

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

std::size_t utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// About how often, per thousand bytes of diary prose, a byte starts a
// character: small letters as in English, capitals and digits rarely, and
// the lead bytes of other scripts often, since a script's letters share a
// few of them. Only used to pick the rarest character of a query to look for.
unsigned startFrequency(unsigned char byte)
{
    static constexpr unsigned char kSmallLetters[26] = {
        65, 12, 22, 34, 100, 18, 16, 48, 56, 1,  6, 32, 19, // a-m
        55, 60, 15, 1,  47,  50, 72, 22, 8,  19, 1, 16, 1,  // n-z
    };
    if (byte >= 'a' && byte <= 'z')
        return kSmallLetters[byte - 'a'];
    if (byte >= 'A' && byte <= 'Z')
        return 3;
    if (byte == ' ')
        return 170;
    if (byte >= 0xC0)
        return 40;
    return 8;
}

// The next place at or after a given one where one of up to four bytes
// stands in `text`. Each byte is looked for with memchr, which skips along
// many bytes at a time, and looked for again only once the search has
// passed the place found for it.
class ByteScan {
public:
    static constexpr std::size_t kMostBytes = 4;

    ByteScan(std::string_view text, const std::vector<unsigned char>& bytes)
        : text_(text), count_(bytes.size())
    {
        for (std::size_t i = 0; i < count_; ++i) {
            bytes_[i] = bytes[i];
            next_[i] = kNotLookedFor;
        }
    }

    std::size_t next(std::size_t from)
    {
        std::size_t nearest = std::string_view::npos;
        for (std::size_t i = 0; i < count_; ++i) {
            if (next_[i] == kNotLookedFor ||
                (next_[i] != std::string_view::npos && next_[i] < from))
                next_[i] = find(bytes_[i], from);
            nearest = std::min(nearest, next_[i]);
        }
        return nearest;
    }

private:
    static constexpr std::size_t kNotLookedFor = std::string_view::npos - 1;

    std::size_t find(unsigned char byte, std::size_t from) const
    {
        if (from >= text_.size())
            return std::string_view::npos;
        const void* found = std::memchr(text_.data() + from, byte, text_.size() - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data())
                     : std::string_view::npos;
    }

    std::string_view text_;
    std::size_t count_;
    unsigned char bytes_[kMostBytes] = {};
    std::size_t next_[kMostBytes] = {};
};

// How many bytes of the file on each side of a match make sure of
// kHitContextBytes of its repaired text: an invalid sequence of up to three
// bytes becomes one "?", and a cut at either end may lose a few more.
constexpr std::size_t kRawContextBytes = 4 * kHitContextBytes + 16;

// The match at `matchStart` in `window` (the file's bytes as read) with at
// most kHitContextBytes of its line on each side, repaired as loading
// repairs it and cut between characters. `windowStartsMidLine`: text of the
// same line lies before the window; `atEnd`: nothing of the file lies after
// it. Only these few hundred bytes are checked as UTF-8.
EntryHit excerptAround(std::string_view window, std::size_t matchStart, std::size_t matchLength,
                       bool windowStartsMidLine, bool atEnd)
{
    EntryHit hit;
    std::size_t from = matchStart;
    while (from > 0 && matchStart - from < kRawContextBytes && !isLineBreak(window[from - 1]))
        --from;
    const bool lineGoesOnBefore = from > 0 ? !isLineBreak(window[from - 1]) : windowStartsMidLine;
    if (from > 0 && lineGoesOnBefore)
        from = utf8::sequenceStart(window, from);
    std::string before = utf8::repairedPart(window, from, matchStart);
    hit.cutBefore = lineGoesOnBefore;
    if (before.size() > kHitContextBytes) {
        std::size_t cut = before.size() - kHitContextBytes;
        while (isContinuationByte(before[cut]))
            ++cut;
        before.erase(0, cut);
        hit.cutBefore = true;
    }

    const std::size_t matchEnd = matchStart + matchLength;
    std::size_t to = matchEnd;
    while (to < window.size() && to - matchEnd < kRawContextBytes && !isLineBreak(window[to]))
        ++to;
    std::string after = utf8::repairedPart(window, matchEnd, to);
    if (after.size() > kHitContextBytes) {
        std::size_t cut = kHitContextBytes;
        while (cut > 0 && isContinuationByte(after[cut]))
            --cut;
        after.resize(cut);
        hit.cutAfter = true;
    } else {
        // Fewer bytes than that were read only up to a line break or the
        // end of what is read.
        hit.cutAfter = to == window.size() && !atEnd;
    }

    const std::string match = utf8::repairedPart(window, matchStart, matchEnd);
    hit.start = before.size();
    hit.length = match.size();
    hit.line = std::move(before);
    hit.line += match;
    hit.line += after;
    return hit;
}

enum class FileScan { Matched, NoMatch, Cancelled, Unreadable, Folder };

// Where a search reads the entries: the bytes kept of the text before a
// piece, then the piece. Made once for the whole search; never filled
// before a read fills it.
class ReadBuffer {
public:
    ReadBuffer(std::size_t pieceBytes, std::size_t kept)
        : pieceBytes_(pieceBytes), kept_(kept),
          // Room for a piece after the context of a match on both sides.
          data_(std::make_unique_for_overwrite<char[]>(pieceBytes + kept + kRawContextBytes + 8))
    {
    }
    char* data() const { return data_.get(); }
    std::size_t pieceBytes() const { return pieceBytes_; }
    // What is kept of a piece without a match, for a match that the next
    // piece completes: the match and the context before it.
    std::size_t kept() const { return kept_; }

private:
    std::size_t pieceBytes_;
    std::size_t kept_;
    std::unique_ptr<char[]> data_;
};

// Reads an open entry piece by piece into `buffer`, holding the current
// piece and as much before it as a match across the boundary and its
// context can need. The bytes are searched as they are read; only a hit's
// own text is repaired. No more than `sizeSeen` bytes are read (the size the
// file had when it was opened): a file that keeps growing cannot hold the
// search.
FileScan scanEntryFile(int fd, std::size_t sizeSeen, const TextQuery& query,
                       const std::atomic<bool>& cancel, const SearchPacing& pacing,
                       const ReadBuffer& buffer, EntryHit& hit)
{
    char* const data = buffer.data();
    std::size_t size = 0; // bytes of the window: the text still of use
    bool windowStartsMidLine = false;
    bool atEnd = false;
    std::size_t left = sizeSeen; // bytes of the file still to read

    // Drops the window's bytes before `from`, or before the start of the
    // character that holds it, so that the window starts as a character does.
    auto dropBefore = [&](std::size_t from) {
        from = utf8::sequenceStart(std::string_view(data, size), from);
        if (from == 0)
            return;
        windowStartsMidLine = !isLineBreak(data[from - 1]);
        std::memmove(data, data + from, size - from);
        size -= from;
    };
    // Appends the next piece; returns 0 or the errno of the failed read.
    auto readPiece = [&]() -> int {
        ssize_t got = 0;
        if (left > 0) {
            do {
                got = ::read(fd, data + size, std::min(buffer.pieceBytes(), left));
            } while (got < 0 && errno == EINTR);
        }
        if (got < 0)
            return errno;
        size += static_cast<std::size_t>(got);
        left -= static_cast<std::size_t>(got);
        atEnd = got == 0 || left == 0;
        if (pacing.afterPiece)
            pacing.afterPiece();
        return 0;
    };
    const auto failed = [](int error) {
        // A folder named like the entry since it was listed is no entry.
        return error == EISDIR ? FileScan::Folder : FileScan::Unreadable;
    };

    for (;;) {
        if (cancel.load(std::memory_order_relaxed))
            return FileScan::Cancelled;
        const std::size_t searched = size;
        if (const int error = readPiece())
            return failed(error);
        if (atEnd && size == searched)
            return FileScan::NoMatch; // the window was searched before this read
        if (const std::optional<LineMatch> match = query.findIn(std::string_view(data, size))) {
            std::size_t start = static_cast<std::size_t>(match->line.data() - data) + match->start;
            const std::size_t length = match->length;
            // The context after the match may lie in the next piece.
            while (!atEnd && size - (start + length) <= kRawContextBytes &&
                   std::find_if(data + start + length, data + size, isLineBreak) == data + size) {
                if (cancel.load(std::memory_order_relaxed))
                    return FileScan::Cancelled;
                if (start > kRawContextBytes) {
                    const std::size_t before = size;
                    dropBefore(start - kRawContextBytes);
                    start -= before - size;
                }
                if (const int error = readPiece())
                    return failed(error);
            }
            hit = excerptAround(std::string_view(data, size), start, length, windowStartsMidLine,
                                atEnd);
            return FileScan::Matched;
        }
        if (atEnd)
            return FileScan::NoMatch;
        if (size > buffer.kept())
            dropBefore(size - buffer.kept());
    }
}

// The folder of the entries being searched, open while its entries are:
// the listing gives them month by month, and each is opened in it by its
// name instead of walking the diary's path once more for every file.
struct MonthFolder {
    std::string path;
    fileio::UniqueFd fd; // empty where the folder could not be opened
};

// Opens the entry by the rule loading keeps (fileio::openRegularFileIn): a
// link to a regular file is followed; a FIFO, device or socket is refused
// without waiting, and a folder gives EISDIR.
fileio::RegularFile openEntry(const std::string& path, MonthFolder& folder)
{
    const std::string_view folderPath = fileio::folderOf(path);
    if (folderPath != folder.path) {
        folder.path = folderPath;
        folder.fd = fileio::UniqueFd(
            ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_PATH));
    }
    if (!folder.fd || folderPath.empty())
        return fileio::openRegularFileIn(AT_FDCWD, path.c_str(), fileio::Lock::Shared);
    return fileio::openRegularFileIn(folder.fd.get(), path.c_str() + folderPath.size(),
                                     fileio::Lock::Shared);
}

} // namespace

TextQuery::TextQuery(std::string_view text)
{
    const std::string valid = decodeUtf8Lossy(text);
    for (std::size_t at = 0; at < valid.size();) {
        const utf8::Character c = utf8::characterAt(valid, at);
        at += c.length;
        hasLineBreak_ = hasLineBreak_ || c.value == U'\n' || c.value == U'\r';
        folded_.push_back(casefold::fold(c.value));
    }
    chooseAnchor();
}

void TextQuery::chooseAnchor()
{
    unsigned rarest = UINT_MAX;
    std::size_t offset = 0;
    for (char32_t c : folded_) {
        // "?" also stands for an invalid sequence of one to three bytes:
        // there is no one byte to look for, and no fixed place after it.
        if (c == U'?')
            break;
        const std::vector<char32_t> variants = casefold::caseVariants(c);
        std::vector<unsigned char> bytes;
        unsigned frequency = 0;
        for (char32_t variant : variants) {
            const unsigned char byte = firstUtf8Byte(variant);
            if (std::find(bytes.begin(), bytes.end(), byte) == bytes.end()) {
                bytes.push_back(byte);
                frequency += startFrequency(byte);
            }
        }
        if (frequency < rarest) {
            rarest = frequency;
            anchorOffset_ = offset;
            anchorBytes_ = std::move(bytes);
        }
        const std::size_t length = utf8Length(variants.front());
        if (!std::all_of(variants.begin(), variants.end(),
                         [&](char32_t variant) { return utf8Length(variant) == length; }))
            break;
        offset += length;
    }
    everyCharacterIsACandidate_ = anchorBytes_.empty();
    for (unsigned char byte : anchorBytes_)
        isAnchorByte_[byte] = true;
}

// Where a match starting at `at` (a sequence start) ends, if one does.
std::optional<std::size_t> TextQuery::matchEndAt(std::string_view text, std::size_t at) const
{
    for (char32_t wanted : folded_) {
        if (at >= text.size())
            return std::nullopt;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (casefold::fold(byte) != wanted)
                return std::nullopt;
            ++at;
            continue;
        }
        const utf8::Character c = utf8::characterAt(text, at);
        if (c.length == 0 || casefold::fold(c.value) != wanted)
            return std::nullopt;
        at += c.length;
    }
    return at;
}

std::optional<LineMatch> TextQuery::findIn(std::string_view text) const
{
    if (folded_.empty() || hasLineBreak_)
        return std::nullopt;
    const auto lineMatch = [&](std::size_t at, std::size_t end) {
        std::size_t lineStart = at;
        while (lineStart > 0 && !isLineBreak(text[lineStart - 1]))
            --lineStart;
        std::size_t lineEnd = end;
        while (lineEnd < text.size() && !isLineBreak(text[lineEnd]))
            ++lineEnd;
        return LineMatch{text.substr(lineStart, lineEnd - lineStart), at - lineStart, end - at};
    };

    if (everyCharacterIsACandidate_) {
        for (std::size_t at = 0; at < text.size();) {
            if (const std::optional<std::size_t> end = matchEndAt(text, at))
                return lineMatch(at, *end);
            const std::size_t length = utf8::characterAt(text, at).length;
            if (length == 0)
                break;
            at += length;
        }
        return std::nullopt;
    }

    // A byte of the anchor's variants only ever starts a character or an
    // invalid sequence, and a match never starts inside one; a place found
    // inside a character is simply no match.
    const auto matchAtAnchor = [&](std::size_t anchor) -> std::optional<LineMatch> {
        if (anchor < anchorOffset_)
            return std::nullopt;
        const std::size_t at = anchor - anchorOffset_;
        if (const std::optional<std::size_t> end = matchEndAt(text, at))
            return lineMatch(at, *end);
        return std::nullopt;
    };
    if (anchorBytes_.size() <= ByteScan::kMostBytes) {
        ByteScan scan(text, anchorBytes_);
        for (std::size_t anchor = scan.next(anchorOffset_); anchor != std::string_view::npos;
             anchor = scan.next(anchor + 1)) {
            if (std::optional<LineMatch> match = matchAtAnchor(anchor))
                return match;
        }
        return std::nullopt;
    }
    for (std::size_t anchor = anchorOffset_; anchor < text.size(); ++anchor) {
        if (isAnchorByte_[static_cast<unsigned char>(text[anchor])]) {
            if (std::optional<LineMatch> match = matchAtAnchor(anchor))
                return match;
        }
    }
    return std::nullopt;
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
    const ReadBuffer buffer(std::max<std::size_t>(pacing.pieceBytes, 64),
                            kRawContextBytes + query.longestMatchBytes());
    MonthFolder monthFolder;
    // The entries and their copies, newest day first, each day's entry
    // before its copies.
    struct Searched {
        EntryDate date;
        const std::string* path;
        const ConflictCopy* copy;
    };
    std::vector<Searched> files;
    files.reserve(listing.entries.size() + listing.copies.size());
    auto copy = listing.copies.begin();
    const auto laterDay = [](const EntryDate& a, const EntryDate& b) {
        return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
    };
    for (const EntryFile& entry : listing.entries) {
        for (; copy != listing.copies.end() && laterDay(copy->date, entry.date); ++copy)
            files.push_back({copy->date, &copy->path, &*copy});
        files.push_back({entry.date, &entry.path, nullptr});
        for (; copy != listing.copies.end() && copy->date == entry.date; ++copy)
            files.push_back({copy->date, &copy->path, &*copy});
    }
    for (; copy != listing.copies.end(); ++copy)
        files.push_back({copy->date, &copy->path, &*copy});

    std::optional<EntryDate> lastMatched;
    // One file after another: reading is system calls, and measured on a busy
    // machine more threads only made it slower.
    for (const Searched& entry : files) {
        if (cancel.load(std::memory_order_relaxed)) {
            totals.cancelled = true;
            break;
        }
        // Opened as loading opens an entry: what loading skips is skipped,
        // what it refuses is counted. The listing found a regular file (or a
        // link to one) here, but anything may have taken its name since: the
        // open descriptor is checked (a FIFO, device or socket is refused
        // without blocking), and the read stops at the size seen then.
        fileio::RegularFile file = openEntry(*entry.path, monthFolder);
        if (file.error == ENOENT || file.error == ENOTDIR || file.error == ENAMETOOLONG ||
            file.error == EISDIR)
            continue; // gone since the listing, or a folder named like it
        if (file.error != 0) {
            ++totals.unreadableEntries;
            continue;
        }
        EntryHit hit;
        const FileScan scan =
            scanEntryFile(file.fd.get(), static_cast<std::size_t>(file.stamp.size), query, cancel,
                          pacing, buffer, hit);
        if (scan == FileScan::Cancelled) {
            totals.cancelled = true;
            break;
        }
        if (scan == FileScan::Folder)
            continue;
        if (scan == FileScan::Unreadable) {
            ++totals.unreadableEntries;
            continue;
        }
        ++totals.entriesSearched;
        if (scan == FileScan::Matched) {
            if (lastMatched != entry.date)
                ++totals.daysMatched;
            lastMatched = entry.date;
            hit.date = entry.date;
            if (entry.copy)
                hit.copyName = entry.copy->path.substr(fileio::folderOf(entry.copy->path).size());
            onHit(std::move(hit));
        }
    }
    return totals;
}

} // namespace pagewren
