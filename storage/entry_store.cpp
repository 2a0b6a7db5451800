#include "storage/entry_store.h"

#include "storage/file_error.h"
#include "storage/file_io.h"
#include "storage/utf8.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pagewren {
namespace {

std::string twoDigits(unsigned value)
{
    std::string text = std::to_string(value);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

std::string entryFileName(EntryDate date)
{
    return std::to_string(date.year) + "-" + twoDigits(date.month) + "-" + twoDigits(date.day) + ".txt";
}

// Creates one folder level; whether that worked shows when the file is
// written into it.
void createFolderIfMissing(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    (void)::mkdir(path.c_str(), 0777);
}

void dropFinalLineBreak(std::string& text)
{
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n') || text.ends_with('\r'))
        text.resize(text.size() - 1);
}

// The high bit of each byte of `word` that equals `byte`, and no other bit.
std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte)
{
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t x = word ^ (0x0101010101010101u * byte);
    return ~(((x & low7) + low7) | x | low7);
}

// Many bytes at a time: a diary of CR LF lines has a CR every few dozen
// bytes, too many for a search call per CR, and a save checks the whole text.
bool hasLoneCarriageReturn(std::string_view text)
{
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t at = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; at + 17 <= size; at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
        if (_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr))) != 0)
            return true;
    }
#endif
    for (; at + 9 <= size; at += 8) {
        std::uint64_t here;
        std::uint64_t next;
        std::memcpy(&here, data + at, sizeof here);
        std::memcpy(&next, data + at + 1, sizeof next);
        if (bytesEqual(here, '\r') & ~bytesEqual(next, '\n'))
            return true;
    }
    for (; at < size; ++at) {
        if (data[at] == '\r' && (at + 1 == size || data[at + 1] != '\n'))
            return true;
    }
    return false;
}

} // namespace

std::string monthFolderName(int month)
{
    static constexpr std::array<const char*, 12> kNames = {
        "01-january", "02-february", "03-march",     "04-april",   "05-may",      "06-june",
        "07-july",    "08-august",   "09-september", "10-octobar", "11-november", "12-december",
    };
    if (month < 1 || month > 12)
        throw std::out_of_range("month " + std::to_string(month) + " has no folder");
    return kNames[static_cast<std::size_t>(month - 1)];
}

std::string entryPath(std::string_view folder, EntryDate date)
{
    std::string path(folder);
    path += std::to_string(date.year);
    path += '/';
    path += monthFolderName(date.month);
    path += '/';
    path += entryFileName(date);
    return path;
}

void loadEntry(const std::string& folder, EntryDate date, EntryView& view)
{
    view.clearText();
    view.hideSaveConfirmation();
    const std::string path = entryPath(folder, date);
    const std::string failure = "Unable to open file \"" + path + "\"";

    fileio::OpenResult file = fileio::openForReading(path, fileio::Lock::Shared);
    if (file.error == ENOENT || file.error == ENOTDIR || file.error == ENAMETOOLONG)
        return; // no entry for this day
    if (file.error != 0)
        throw FileError(failure);

    struct stat info {};
    if (::fstat(file.fd.get(), &info) != 0)
        throw FileError(failure);
    if (S_ISDIR(info.st_mode))
        return; // a folder named like the entry is not an entry
    if (!S_ISREG(info.st_mode))
        throw FileError(failure);

    std::string text;
    if (fileio::readAll(file.fd.get(), text) != 0)
        throw FileError(failure);
    file.fd.close();

    utf8::repairInPlace(text);
    dropFinalLineBreak(text);
    view.setLoadedText(text);
}

void saveEntry(const std::string& folder, EntryDate date, EntryView& view)
{
    const std::string year = std::to_string(date.year);
    const std::string monthFolder = monthFolderName(date.month);
    createFolderIfMissing(folder);
    createFolderIfMissing(folder + year);
    createFolderIfMissing(folder + year + "/" + monthFolder);

    const std::string text = normalizeLineBreaks(view.text());

    fileio::replaceFile(entryPath(folder, date), {text, "\r\n"});
    view.showSaveConfirmation(entryFileName(date) + " saved");
}

std::string normalizeLineBreaks(std::string text)
{
    // A text without lone CRs, the usual case, goes back as it came.
    if (!hasLoneCarriageReturn(text))
        return text;
    std::size_t lone = 0;
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
        if (at + 1 == text.size() || text[at + 1] != '\n')
            ++lone;
    }
    std::string result;
    result.reserve(text.size() + lone);
    const std::string_view source = text;
    std::size_t copied = 0;
    for (std::size_t at = source.find('\r'); at != std::string_view::npos; at = source.find('\r', at + 1)) {
        if (at + 1 == source.size() || source[at + 1] != '\n') {
            result.append(source.substr(copied, at + 1 - copied));
            result += '\n';
            copied = at + 1;
        }
    }
    result.append(source.substr(copied));
    return result;
}

std::string decodeUtf8Lossy(std::string_view bytes)
{
    std::string text(bytes);
    utf8::repairInPlace(text);
    return text;
}

} // namespace pagewren
