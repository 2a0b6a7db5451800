#include "storage/entry_store.h"

#include "storage/file_error.h"
#include "storage/file_io.h"
#include "storage/utf8.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace pagewren {
namespace {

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
    if (stamp)
        *stamp = {};
    const std::string failure = "Unable to open file \"" + path + "\"";

    fileio::OpenResult file = fileio::openForReading(path, fileio::Lock::Shared);
    if (file.error == ENOENT || file.error == ENOTDIR || file.error == ENAMETOOLONG)
        return std::nullopt; // no entry for this day
    if (file.error != 0)
        throw FileError(failure);

    struct stat info {};
    if (::fstat(file.fd.get(), &info) != 0)
        throw FileError(failure);
    if (S_ISDIR(info.st_mode))
        return std::nullopt; // a folder named like the entry is not an entry
    if (!S_ISREG(info.st_mode))
        throw FileError(failure);

    std::string text;
    // readAll starts from the size just asked for: asking again would cost a
    // search one more system call for each of its thousands of entries.
    if (fileio::readAll(file.fd.get(), text, static_cast<std::size_t>(info.st_size)) != 0)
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

    const fileio::FileStamp saved =
        fileio::replaceFile(entryPath(folder, date), {text, "\r\n"}, fileio::TemporaryKind::Unnamed,
                            std::nullopt, seen);
    view.showSaveConfirmation(entryFileName(date) + " saved");
    return saved;
}

std::string normalizeLineBreaks(std::string text)
{
    std::size_t lone = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        lone += isLoneCarriageReturn(text, at);
    if (lone == 0)
        return text;

    std::string result;
    result.reserve(text.size() + lone);
    for (std::size_t at = 0; at < text.size(); ++at) {
        result += text[at];
        if (isLoneCarriageReturn(text, at))
            result += '\n';
    }
    return result;
}

std::string decodeUtf8Lossy(std::string_view bytes)
{
    std::string text(bytes);
    utf8::repairInPlace(text);
    return text;
}

} // namespace pagewren
