#include "storage/entry_store.h"

#include "storage/entry_versions.h"
#include "storage/file_error.h"
#include "storage/file_io.h"
#include "text/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

// Whether the file at `path` holds exactly the concatenation of `pieces`. A
// save of unchanged text keeps no version of it: Ctrl+S out of habit must not
// fill a day's versions with copies of the entry. Reading the old bytes costs
// far less than the sync the save has just made.
bool fileHolds(const std::string& path, std::span<const std::string_view> pieces)
{
    // The save's own descriptor is write-only.
    const fileio::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file)
        return false;
    const int fd = file.get();
    std::size_t total = 0;
    for (const std::string_view piece : pieces)
        total += piece.size();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) != total)
        return false;
    std::string chunk(std::min<std::size_t>(total, std::size_t{1} << 20), '\0');
    std::size_t at = 0;
    auto piece = pieces.begin();
    std::size_t inPiece = 0; // bytes of *piece already compared
    while (at < total) {
        // Never past the size compared: the file may have grown meanwhile.
        const ssize_t got =
            ::pread(fd, chunk.data(), std::min(chunk.size(), total - at), static_cast<off_t>(at));
        if (got <= 0)
            return false;
        const auto count = static_cast<std::size_t>(got);
        // The chunk against as many pieces as it reaches.
        for (std::size_t compared = 0; compared < count;) {
            while (inPiece == piece->size()) {
                ++piece;
                inPiece = 0;
            }
            const std::size_t length = std::min(count - compared, piece->size() - inPiece);
            if (std::memcmp(chunk.data() + compared, piece->data() + inPiece, length) != 0)
                return false;
            compared += length;
            inPiece += length;
        }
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

    // Written from the view's pieces as they are: joining a large entry first
    // would copy all of it once more.
    const SharedText text = view.textPieces();
    std::vector<std::string_view> pieces = withLoneCrsRepaired(text.runs());
    pieces.emplace_back("\r\n");

    bool replaced = false;
    bool notKept = false; // a text the save replaced is kept nowhere
    const fileio::FileStamp saved = fileio::replaceFile(
        entryPath(folder, date), pieces, fileio::TemporaryKind::Unnamed, std::nullopt, seen,
        [&](const fileio::ReplacedFile& old) {
            if (fileHolds(old.path, pieces))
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

std::vector<std::string_view> withLoneCrsRepaired(const std::vector<std::string_view>& pieces)
{
    static constexpr std::string_view kLf = "\n";
    std::vector<std::string_view> repaired;
    repaired.reserve(pieces.size() + 1);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const std::string_view piece = pieces[p];
        // Whether the byte after this piece is an LF.
        const auto lfFollows = [&] {
            for (std::size_t next = p + 1; next < pieces.size(); ++next)
                if (!pieces[next].empty())
                    return pieces[next].front() == '\n';
            return false;
        };
        std::size_t copied = 0;
        for (std::size_t at = piece.find('\r'); at != std::string_view::npos;
             at = piece.find('\r', at + 1)) {
            const bool lone = at + 1 < piece.size() ? piece[at + 1] != '\n' : !lfFollows();
            if (!lone)
                continue;
            repaired.push_back(piece.substr(copied, at + 1 - copied));
            repaired.push_back(kLf);
            copied = at + 1;
        }
        if (copied < piece.size())
            repaired.push_back(piece.substr(copied));
    }
    return repaired;
}

std::string decodeUtf8Lossy(std::string_view bytes)
{
    std::string text(bytes);
    utf8::repairInPlace(text);
    return text;
}

} // namespace pagewren
