#include "storage/entry_store.h"

#include "storage/file_error.h"
#include "storage/file_io.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>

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

bool eightAsciiBytes(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// The lossy decoding, done in place: the output is never longer than the
// input, and for the usual valid file nothing is moved at all.
void decodeUtf8LossyInPlace(std::string& text)
{
    char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t read = 0;
    std::size_t write = 0;
    auto keep = [&](std::size_t count) {
        if (write != read)
            std::memmove(data + write, data + read, count);
        write += count;
        read += count;
    };

    while (read < size) {
        const auto lead = static_cast<unsigned char>(data[read]);
        if (lead < 0x80) {
            std::size_t end = read + 1;
            while (end + 8 <= size && eightAsciiBytes(data + end))
                end += 8;
            while (end < size && static_cast<unsigned char>(data[end]) < 0x80)
                ++end;
            keep(end - read);
            continue;
        }

        // Well-formed sequences: the lead byte fixes the length and the range
        // of the second byte (no overlong forms, surrogates or values past
        // U+10FFFF); later bytes are 80-BF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if (lead == 0xED) {
            length = 3;
            high = 0x9F;
        } else if (lead >= 0xE1 && lead <= 0xEF) {
            length = 3;
        } else if (lead == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (lead == 0xF4) {
            length = 4;
            high = 0x8F;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = 4;
        }

        std::size_t valid = length == 0 ? 0 : 1;
        while (valid < length) {
            if (read + valid == size) {
                // A sequence cut off by the end of the file is dropped.
                text.resize(write);
                return;
            }
            const auto next = static_cast<unsigned char>(data[read + valid]);
            if (next < (valid == 1 ? low : 0x80) || next > (valid == 1 ? high : 0xBF))
                break;
            ++valid;
        }
        if (length != 0 && valid == length) {
            keep(length);
        } else {
            // One "?" for the lead byte and the continuation bytes that fit it.
            data[write++] = '?';
            read += valid == 0 ? 1 : valid;
        }
    }
    text.resize(write);
}

void dropFinalLineBreak(std::string& text)
{
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n') || text.ends_with('\r'))
        text.resize(text.size() - 1);
}

bool hasLoneCarriageReturn(std::string_view text)
{
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
        if (at + 1 == text.size() || text[at + 1] != '\n')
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

    decodeUtf8LossyInPlace(text);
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

    std::string text = view.text();
    if (hasLoneCarriageReturn(text))
        text = normalizeLineBreaks(text);

    fileio::replaceFile(entryPath(folder, date), {text, "\r\n"});
    view.showSaveConfirmation(entryFileName(date) + " saved");
}

std::string normalizeLineBreaks(std::string_view text)
{
    std::size_t lone = 0;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
        if (at + 1 == text.size() || text[at + 1] != '\n')
            ++lone;
    }
    std::string result;
    result.reserve(text.size() + lone);
    std::size_t copied = 0;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
        if (at + 1 == text.size() || text[at + 1] != '\n') {
            result.append(text.substr(copied, at + 1 - copied));
            result += '\n';
            copied = at + 1;
        }
    }
    result.append(text.substr(copied));
    return result;
}

std::string decodeUtf8Lossy(std::string_view bytes)
{
    std::string text(bytes);
    decodeUtf8LossyInPlace(text);
    return text;
}

} // namespace pagewren
