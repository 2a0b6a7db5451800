#include "storage/entry_export.h"

#include "storage/entry_index.h"
#include "storage/entry_store.h"
#include "storage/file_error.h"
#include "storage/file_io.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pagewren {

namespace {

// The code point starting at `i`, and the index after it. The text is valid
// UTF-8 (entries are repaired when read); a stray byte counts as one.
char32_t decodeAt(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0) {
        length = 4;
        value = lead & 0x07u;
    } else if (lead >= 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
    }
    if (length == 1 || i + length > text.size()) {
        ++i;
        return lead;
    }
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    i += length;
    return value;
}

bool isWhiteSpace(char32_t c)
{
    if (c == U' ' || (c >= U'\t' && c <= U'\r'))
        return true;
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::uint32_t dayKey(EntryDate date)
{
    return (std::uint32_t{date.year} << 16) | (std::uint32_t{date.month} << 8) | date.day;
}

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// 0 for Monday. Counts days from 1 March of year 0 so that February, with
// its leap day, ends each counted year.
int weekdayOf(EntryDate date)
{
    const long year = date.month <= 2 ? long{date.year} - 1 : long{date.year};
    const long month = date.month <= 2 ? long{date.month} + 9 : long{date.month} - 3;
    const long days = 365 * year + year / 4 - year / 100 + year / 400 + (153 * month + 2) / 5 +
                      long{date.day} - 1;
    // 1 March of year 0 was a Wednesday.
    return static_cast<int>((days + 2) % 7);
}

std::string dayMonthYear(EntryDate date)
{
    std::string text = std::to_string(date.day);
    text += ' ';
    text += kMonthNames.at(static_cast<std::size_t>(date.month - 1));
    text += ' ';
    text += std::to_string(date.year);
    return text;
}

// Calls `line` for each line of `text`, whatever break ends it.
template <typename LineFunction>
void forEachLine(std::string_view text, LineFunction line)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        line(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    line(text.substr(start));
}

void appendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

// The words that start in `utf8`; `inWord` says whether the text before it
// ended inside a word, and says on return whether this one does.
std::size_t countWordsFrom(std::string_view utf8, bool& inWord)
{
    // The window counts the words of every loaded entry, so this runs over
    // each entry the user picks: the ASCII bytes of eight at a time are taken
    // at once, and only the other characters are decoded.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    constexpr std::uint64_t kLowBits = ~kHighBits;
    constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    std::size_t words = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (kLittleEndian && utf8.size() - i >= sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, utf8.data() + i, sizeof word);
            // The bytes before the first one of 0x80 and up.
            const std::uint64_t high = word & kHighBits;
            std::size_t asciiBytes = sizeof word;
            std::uint64_t ascii = ~std::uint64_t{0};
            if (high != 0) {
                asciiBytes = static_cast<std::size_t>(std::countr_zero(high)) / 8;
                ascii = (std::uint64_t{1} << (8 * asciiBytes)) - 1;
            }
            // The high bit of each of those bytes that is a space, or from TAB
            // to CR (9-13). Below 0x80 no sum carries into the next byte; a
            // carry out of a later byte only reaches bytes after it.
            const std::uint64_t notSpace = word ^ (kOnes * ' ');
            const std::uint64_t isSpace = ~(((notSpace & kLowBits) + kLowBits) | notSpace);
            const std::uint64_t fromTab = word + kOnes * (0x80 - '\t');
            const std::uint64_t pastCr = word + kOnes * (0x80 - '\r' - 1);
            const std::uint64_t blank = (isSpace | (fromTab & ~pastCr)) & kHighBits & ascii;
            const std::uint64_t nonBlank = ~blank & kHighBits & ascii;
            // A word starts at a non-blank byte after a blank one; the byte
            // before the first is the last one of the text before.
            const std::uint64_t blankBefore = (blank << 8) | (inWord ? 0 : 0x80);
            // One bit a byte, summed into the top byte by the multiplication
            // (std::popcount is a library call on the baseline processor).
            words += static_cast<std::size_t>((((nonBlank & blankBefore) >> 7) * kOnes) >> 56);
            i += asciiBytes;
            if (high == 0) {
                inWord = (nonBlank >> 63) != 0;
                continue;
            }
            if (asciiBytes > 0)
                inWord = ((nonBlank >> (8 * asciiBytes - 1)) & 1) != 0;
        }
        const bool blank = isWhiteSpace(decodeAt(utf8, i));
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

} // namespace

std::size_t countWords(std::string_view utf8)
{
    bool inWord = false;
    return countWordsFrom(utf8, inWord);
}

std::size_t countWords(const std::vector<std::string_view>& pieces)
{
    bool inWord = false;
    std::size_t words = 0;
    for (const std::string_view piece : pieces)
        words += countWordsFrom(piece, inWord);
    return words;
}

std::size_t countCharacters(std::string_view utf8)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = decodeAt(utf8, i);
        if (c != U'\r' && c != U'\n')
            ++characters;
    }
    return characters;
}

void addToTotals(TextTotals& totals, const DatedText& entry)
{
    ++totals.days;
    totals.words += countWords(entry.text);
    totals.characters += countCharacters(entry.text);
}

TextTotals totalsOf(const std::vector<DatedText>& entries)
{
    TextTotals totals;
    for (const DatedText& entry : entries)
        addToTotals(totals, entry);
    return totals;
}

std::string dateHeading(EntryDate date)
{
    std::string text(kWeekdayNames.at(static_cast<std::size_t>(weekdayOf(date))));
    text += ", ";
    text += dayMonthYear(date);
    return text;
}

std::string documentTitle(EntryDate from, EntryDate to)
{
    std::string title = "Diary, " + dayMonthYear(from);
    if (!(from == to))
        title += " to " + dayMonthYear(to);
    return title;
}

bool dateInRange(EntryDate date, EntryDate from, EntryDate to)
{
    return dayKey(from) <= dayKey(date) && dayKey(date) <= dayKey(to);
}

std::vector<EntryFile> entryFilesInRange(const std::string& folder, EntryDate from, EntryDate to)
{
    EntryListing listing = listEntries(folder);
    if (listing.unreadableFolders > 0)
        throw FileError("Some folders of the diary could not be read");
    std::vector<EntryFile> files;
    for (EntryFile& file : listing.entries) {
        if (dateInRange(file.date, from, to))
            files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const EntryFile& a, const EntryFile& b) {
        return dayKey(a.date) < dayKey(b.date);
    });
    return files;
}

bool readEachEntry(const std::vector<EntryFile>& files, const DayFunction& day,
                   const std::atomic<bool>* cancel, const Progress& progress,
                   const EntryReader& read)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        if (progress)
            progress(i, files.size());
        // A file removed since the listing is a day without an entry now.
        std::optional<std::string> text = read ? read(files[i].path) : readEntryText(files[i].path);
        if (text) {
            DatedText entry{files[i].date, std::move(*text)};
            day(entry);
        }
    }
    if (progress)
        progress(files.size(), files.size());
    return true;
}

std::optional<std::vector<DatedText>> gatherEntries(const std::string& folder, EntryDate from,
                                                    EntryDate to, const std::atomic<bool>* cancel,
                                                    const Progress& progress)
{
    const std::vector<EntryFile> files = entryFilesInRange(folder, from, to);
    std::vector<DatedText> entries;
    entries.reserve(files.size());
    if (!readEachEntry(
            files, [&entries](DatedText& entry) { entries.push_back(std::move(entry)); }, cancel,
            progress))
        return std::nullopt;
    return entries;
}

PlainTextWriter::PlainTextWriter(PieceSink out, DateHeading heading)
    : out_(std::move(out)), heading_(std::move(heading))
{
}

void PlainTextWriter::add(const DatedText& entry)
{
    std::string head;
    if (!first_)
        head += "\r\n";
    first_ = false;
    const std::string title = heading_(entry.date);
    head += title;
    head += "\r\n";
    head.append(countCharacters(title), '=');
    head += "\r\n\r\n";
    out_(head);
    forEachLine(entry.text, [this](std::string_view line) {
        out_(line);
        out_("\r\n");
    });
}

std::string plainTextDocument(const std::vector<DatedText>& entries, const DateHeading& heading)
{
    std::string out;
    PlainTextWriter writer([&out](std::string_view piece) { out += piece; }, heading);
    for (const DatedText& entry : entries)
        writer.add(entry);
    writer.finish();
    return out;
}

HtmlWriter::HtmlWriter(PieceSink out, std::string_view title, DateHeading heading,
                       std::string_view noEntries)
    : out_(std::move(out)), heading_(std::move(heading)), noEntries_(noEntries)
{
    buffer_ = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendEscaped(buffer_, title);
    buffer_ += "</title>\n<style>\n"
               "body { max-width: 42em; margin: 2em auto; padding: 0 1em; font-family: serif; }\n"
               "h2 { margin-top: 2em; font-size: 1.2em; }\n"
               "pre { white-space: pre-wrap; overflow-wrap: anywhere; font-family: inherit; }\n"
               "</style>\n</head>\n<body>\n<h1>";
    appendEscaped(buffer_, title);
    buffer_ += "</h1>\n";
    out_(buffer_);
    buffer_.clear();
}

void HtmlWriter::add(const DatedText& entry)
{
    empty_ = false;
    buffer_ += "<section>\n<h2>";
    appendEscaped(buffer_, heading_(entry.date));
    buffer_ += "</h2>\n<pre>";
    // Escaped a line at a time, so that a day's text is never held twice.
    bool first = true;
    forEachLine(entry.text, [this, &first](std::string_view line) {
        if (!first)
            buffer_ += '\n';
        first = false;
        appendEscaped(buffer_, line);
        if (buffer_.size() >= 1 << 16) {
            out_(buffer_);
            buffer_.clear();
        }
    });
    buffer_ += "</pre>\n</section>\n";
    out_(buffer_);
    buffer_.clear();
}

void HtmlWriter::finish()
{
    if (empty_) {
        buffer_ += "<p>";
        appendEscaped(buffer_, noEntries_);
        buffer_ += "</p>\n";
    }
    buffer_ += "</body>\n</html>\n";
    out_(buffer_);
    buffer_.clear();
}

std::string htmlDocument(const std::vector<DatedText>& entries, std::string_view title,
                         const DateHeading& heading, std::string_view noEntries)
{
    std::string out;
    HtmlWriter writer([&out](std::string_view piece) { out += piece; }, title, heading, noEntries);
    for (const DatedText& entry : entries)
        writer.add(entry);
    writer.finish();
    return out;
}

std::optional<std::size_t> exportEntries(const std::string& path,
                                         const std::vector<EntryFile>& files,
                                         const MakerFactory& make, const std::atomic<bool>* cancel,
                                         const Progress& progress, const EntryReader& read)
{
    std::size_t days = 0;
    bool cancelled = false;
    fileio::replaceFileWith(path, [&](const fileio::PieceWriter& write) {
        const std::unique_ptr<DocumentMaker> maker = make(write);
        cancelled = !readEachEntry(
            files,
            [&](DatedText& entry) {
                maker->add(entry);
                ++days;
            },
            cancel, progress, read);
        if (cancelled || days == 0)
            return false;
        maker->finish();
        // A cancel while the maker finished still leaves the file as it was.
        cancelled = cancel && cancel->load();
        return !cancelled;
    });
    if (cancelled)
        return std::nullopt;
    return days;
}

void writeDocument(const std::string& path, std::string_view document)
{
    fileio::replaceFile(path, {document});
}

} // namespace pagewren
