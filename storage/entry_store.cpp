#include "storage/entry_store.h"

#include "storage/entry_versions.h"
#include "storage/file_error.h"
#include "storage/file_io.h"
#include "storage/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

// Whether the file at `path` holds exactly `first` then `second`. A save of
// unchanged text keeps no version of it: Ctrl+S out of habit must not fill a
// day's versions with copies of the entry. Reading the old bytes costs far
// less than the sync the save has just made.
bool fileHolds(const std::string& path, std::string_view first, std::string_view second)
{
    // The save's own descriptor is write-only.
    const fileio::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file)
        return false;
    const int fd = file.get();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) != first.size() + second.size())
        return false;
    const std::size_t total = first.size() + second.size();
    std::string chunk(std::min<std::size_t>(total, std::size_t{1} << 20), '\0');
    std::size_t at = 0;
    while (at < total) {
        const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(at));
        if (got <= 0)
            return false;
        const auto count = static_cast<std::size_t>(got);
        // The part of the chunk that stands for `first`, then the rest for `second`.
        const std::size_t inFirst = at < first.size() ? std::min(count, first.size() - at) : 0;
        if (inFirst > 0 && std::memcmp(chunk.data(), first.data() + at, inFirst) != 0)
            return false;
        if (count > inFirst &&
            std::memcmp(chunk.data() + inFirst, second.data() + (at + inFirst - first.size()),
                        count - inFirst) != 0)
            return false;
        at += count;
    }
    return true;
}

// Creates one folder level, for its owner alone; whether that worked shows
// when the file is written into it.
void createFolderIfMissing(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    (void)fileio::createPrivateFolder(path);
}

void dropFinalLineBreak(std::string& text)
{
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n') || text.ends_with('\r'))
        text.resize(text.size() - 1);
}

// A folder holding a NUL byte would be cut short there by every system call,
// and the entry of each day would be some other file.
void refuseUnusableFolder(std::string_view folder)
{
    if (!fileio::isUsablePath(folder))
        throw FileError("Invalid filename");
}

bool isLoneCarriageReturn(std::string_view text, std::size_t at)
{
    return text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n');
}

} // namespace

fileio::FileStamp loadEntry(const std::string& folder, EntryDate date, EntryView& view)
{
    view.clearText();
    view.hideSaveConfirmation();
    refuseUnusableFolder(folder);
    fileio::FileStamp stamp;
    if (std::optional<std::string> text = readEntryText(entryPath(folder, date), &stamp))
        view.setLoadedText(std::move(*text));
    return stamp;
}

std::optional<std::string> readEntryText(const std::string& path, fileio::FileStamp* stamp)
{
    return readEntryTextIn(AT_FDCWD, path, path, true, stamp);
}

std::optional<std::string> readEntryTextIn(int folderFd, const std::string& name,
                                           const std::string& shownPath, bool followLink,
                                           fileio::FileStamp* stamp)
{
    if (stamp)
        *stamp = {};
    const std::string failure = "Unable to open file \"" + shownPath + "\"";

    // The rule every read of a diary file keeps (see fileio::openRegularFileIn).
    fileio::RegularFile file =
        fileio::openRegularFileIn(folderFd, name.c_str(), fileio::Lock::Shared, followLink);
    if (file.error == ENOENT || file.error == ENOTDIR || file.error == ENAMETOOLONG ||
        file.error == EISDIR)
        return std::nullopt; // no entry for this day; a folder named like it is none
    if (file.error != 0)
        throw FileError(failure);

    std::string text;
    // readAll starts from the size just asked for: asking again would cost a
    // search one more system call for each of its thousands of entries.
    if (fileio::readAll(file.fd.get(), text, static_cast<std::size_t>(file.stamp.size)) != 0)
        throw FileError(failure);
    if (stamp)
        *stamp = fileio::stampOfOpenFile(file.fd.get());
    file.fd.close();

    utf8::repairInPlace(text);
    dropFinalLineBreak(text);
    return text;
}

fileio::FileStamp saveEntry(const std::string& folder, EntryDate date, EntryView& view,
                            const std::optional<fileio::FileStamp>& seen)
{
    refuseUnusableFolder(folder);
    createFolderIfMissing(folder);
    createFolderIfMissing(folder + std::to_string(date.year));
    createFolderIfMissing(monthFolderPath(folder, date));

    const std::string text = normalizeLineBreaks(view.text());

    bool replaced = false;
    bool notKept = false; // a text the save replaced is kept nowhere
    const fileio::FileStamp saved = fileio::replaceFile(
        entryPath(folder, date), {text, "\r\n"}, fileio::TemporaryKind::Unnamed, std::nullopt, seen,
        [&](const fileio::ReplacedFile& old) {
            if (fileHolds(old.path, text, "\r\n"))
                return;
            replaced = keepReplacedVersion(folder, date, old.path, old.fd, old.overwrittenInPlace);
            notKept = !replaced;
        });
    if (replaced)
        pruneVersions(folder, date, localStamp(std::time(nullptr)).date);
    view.showSaveConfirmation(entryFileName(date) +
                              std::string(notKept ? kSavedWithoutVersion : " saved"));
    return saved;
}

std::string normalizeLineBreaks(std::string text)
{
    // Every save runs over the whole text: it skips from CR to CR.
    const auto nextCr = [&](std::size_t from) {
        const void* found = from < text.size()
                                ? std::memchr(text.data() + from, '\r', text.size() - from)
                                : nullptr;
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                     : text.size();
    };
    std::size_t lone = 0;
    for (std::size_t at = nextCr(0); at < text.size(); at = nextCr(at + 1))
        lone += isLoneCarriageReturn(text, at);
    if (lone == 0)
        return text;

    std::string result;
    result.reserve(text.size() + lone);
    std::size_t copied = 0;
    for (std::size_t at = nextCr(0); at < text.size(); at = nextCr(at + 1)) {
        if (!isLoneCarriageReturn(text, at))
            continue;
        result.append(text, copied, at + 1 - copied);
        result += '\n';
        copied = at + 1;
    }
    result.append(text, copied);
    return result;
}

std::string decodeUtf8Lossy(std::string_view bytes)
{
    std::string text(bytes);
    utf8::repairInPlace(text);
    return text;
}

} // namespace pagewren
