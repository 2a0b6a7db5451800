#include "storage/entry_search.h"

#include "storage/case_fold.h"
#include "storage/entry_store.h"
#include "storage/file_error.h"

#include <cstring>
#include <new>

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
                           const std::function<void(EntryHit&&)>& onHit)
{
    SearchTotals totals;
    if (query.empty())
        return totals;
    const EntryListing listing = listEntries(folder);
    totals.unreadableFolders = listing.unreadableFolders;
    // One file after another: reading is system calls, and measured on a busy
    // machine more threads only made it slower.
    for (const EntryFile& entry : listing.entries) {
        if (cancel.load(std::memory_order_relaxed)) {
            totals.cancelled = true;
            break;
        }
        std::optional<std::string> text;
        try {
            text = readEntryText(entry.path);
        } catch (const FileError&) {
            ++totals.unreadableEntries;
            continue;
        } catch (const std::bad_alloc&) {
            ++totals.unreadableEntries; // an entry too large to hold
            continue;
        }
        if (!text)
            continue; // gone since the listing
        ++totals.entriesSearched;
        if (const std::optional<LineMatch> match = query.findIn(*text)) {
            ++totals.daysMatched;
            onHit(EntryHit{entry.date, std::string(match->line), match->start, match->length});
        }
    }
    return totals;
}

} // namespace pagewren
