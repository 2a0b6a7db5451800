#include "storage/diary_move.h"

#include "storage/entry_index.h"
#include "storage/entry_path.h"
#include "storage/entry_versions.h"
#include "storage/file_error.h"
#include "storage/file_io.h"

#include <cerrno>
#include <optional>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

struct Step {
    std::string from;
    std::string to;
};

[[noreturn]] void fail(int error, const std::string& path)
{
    throw FileError(fileErrorMessage(error, FileOperation::Write) + " (" + path + ")");
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the move has made so far, undone in reverse when it fails.
class Undo {
public:
    ~Undo()
    {
        if (done_)
            return;
        for (auto file = files_.rbegin(); file != files_.rend(); ++file)
            ::unlink(file->c_str());
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
            ::rmdir(folder->c_str());
        for (const auto& [entry, draftStore] : drafts_)
            try {
                draftStore->remove(entry);
            } catch (const FileError&) {
                // Left pointing at the new place, where the entry is not: harmless.
            }
    }
    void madeFile(std::string path) { files_.push_back(std::move(path)); }
    void madeFolder(std::string path) { folders_.push_back(std::move(path)); }
    void madeDraft(std::string entry, const DraftStore* store)
    {
        drafts_.emplace_back(std::move(entry), store);
    }
    void keep() { done_ = true; }

private:
    std::vector<std::string> files_;
    std::vector<std::string> folders_;
    std::vector<std::pair<std::string, const DraftStore*>> drafts_;
    bool done_ = false;
};

// Makes the folders above `file` that are missing, for the owner alone.
void makeFoldersFor(const std::string& file, Undo& undo)
{
    const std::string folder(fileio::folderOf(file));
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        const int error = fileio::createPrivateFolder(part);
        if (error == 0)
            undo.madeFolder(part);
        else if (error != EEXIST)
            fail(error, part);
    }
}

// A copy for another file system: its bytes synced, its times kept, for the
// owner alone.
void copyFile(const std::string& from, const std::string& to, Undo& undo)
{
    const fileio::UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!source)
        throw FileError(fileErrorMessage(errno, FileOperation::Read) + " (" + from + ")");
    struct stat info {};
    if (::fstat(source.get(), &info) != 0)
        fail(errno, from);
    fileio::UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                   fileio::kPrivateFilePermissions));
    if (!target)
        fail(errno, to);
    undo.madeFile(to);
    if (::fchmod(target.get(), fileio::kPrivateFilePermissions) != 0)
        fail(errno, to);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(fileErrorMessage(errno, FileOperation::Read) + " (" + from + ")");
        if (got == 0)
            break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put =
                ::write(target.get(), buffer + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                fail(errno, to);
            written += put;
        }
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    // The copy is on the disk before the original goes.
    if (::futimens(target.get(), times) != 0 || ::fsync(target.get()) != 0)
        fail(errno, to);
    if (target.close() != 0)
        fail(errno, to);
}

// A hard link where both are on one file system (no byte written, the time
// kept with the file), else a copy.
void placeFile(const std::string& from, const std::string& to, Undo& undo)
{
    makeFoldersFor(to, undo);
    if (::link(from.c_str(), to.c_str()) == 0) {
        undo.madeFile(to);
        return;
    }
    const int error = errno;
    if (error != EXDEV && error != EPERM && error != EMLINK && error != EOPNOTSUPP)
        fail(error, to);
    copyFile(from, to, undo);
}

// A free version name of `date` in `to`'s versions, for a file saved at
// `stamp`, not among `taken`.
std::string freeVersionPath(const std::string& to, EntryDate date, const VersionStamp& stamp,
                            std::set<std::string>& taken)
{
    const std::string folder = versionFolderPath(to, date);
    for (unsigned number = 1;; ++number) {
        const std::string path = folder + versionFileName(stamp, number);
        if (!exists(path) && taken.insert(path).second)
            return path;
    }
}

// The day whose entry under `folder` is `path`, or nothing when `path` is
// not an entry path of that folder.
std::optional<EntryDate> dayOfEntryPath(const std::string& folder, const std::string& path)
{
    if (!path.starts_with(folder))
        return std::nullopt;
    const std::string_view rest = std::string_view(path).substr(folder.size());
    const std::size_t first = rest.find('/');
    const std::size_t second = first == std::string_view::npos ? first : rest.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::optional<EntryDate> date = entryDateOf(
        rest.substr(0, first), rest.substr(first + 1, second - first - 1), rest.substr(second + 1));
    if (date && entryPath(folder, *date) == path)
        return date;
    return std::nullopt;
}

} // namespace

bool diaryHasEntries(const std::string& folder)
{
    return !listEntries(folder).entries.empty();
}

MoveTotals moveDiary(const std::string& from, const std::string& to, const DraftStore& drafts,
                     const MoveProgress& progress)
{
    const EntryListing listing = listEntries(from);
    if (listing.unreadableFolders > 0)
        throw FileError("Access denied (a folder of " + from + " could not be read)");

    // The plan first: where each file goes.
    MoveTotals totals;
    std::vector<Step> steps;
    std::set<std::string> taken;
    for (const EntryFile& entry : listing.entries) {
        const std::string target = entryPath(to, entry.date);
        if (exists(target) || !taken.insert(target).second) {
            struct stat info {};
            if (::stat(entry.path.c_str(), &info) != 0)
                throw FileError(fileErrorMessage(errno) + " (" + entry.path + ")");
            steps.push_back({entry.path, freeVersionPath(to, entry.date,
                                                         localStamp(info.st_mtim.tv_sec), taken)});
            ++totals.keptAsVersions;
        } else {
            steps.push_back({entry.path, target});
            ++totals.entries;
        }
        for (const EntryVersion& version : listVersions(from, entry.date)) {
            std::string path = versionFolderPath(to, entry.date) + nameOf(version.path);
            if (exists(path) || !taken.insert(path).second)
                path = freeVersionPath(to, entry.date, version.savedAt, taken);
            steps.push_back({version.path, path});
            ++totals.versions;
        }
    }

    // Everything into place; any failure undoes all of it.
    Undo undo;
    std::size_t done = 0;
    for (const Step& step : steps) {
        placeFile(step.from, step.to, undo);
        if (progress)
            progress(++done, steps.size());
    }
    // Every draft of a day of the old diary follows it, whether or not the
    // day has an entry: text typed on a day never saved moves too.
    std::vector<std::string> oldDrafts;
    for (const DraftNote& note : drafts.list()) {
        const std::optional<EntryDate> date = dayOfEntryPath(from, note.entryPath);
        if (!date)
            continue;
        const std::string newPath = entryPath(to, *date);
        if (drafts.read(newPath))
            continue; // a draft already there stays the day's; this one stays too
        const std::optional<Draft> draft = drafts.read(note.entryPath);
        if (!draft)
            continue;
        // Typed over the old file: its stamp says nothing of the new one.
        drafts.write(newPath, draft->text, DraftOrigin{std::nullopt, draft->origin.cursor});
        undo.madeDraft(newPath, &drafts);
        oldDrafts.push_back(note.entryPath);
        ++totals.drafts;
    }
    undo.keep();

    // Then the originals go. What cannot be removed stays in both places.
    std::optional<std::string> leftOver;
    for (const Step& step : steps) {
        if (::unlink(step.from.c_str()) != 0 && !leftOver)
            leftOver = step.from;
    }
    for (const std::string& oldPath : oldDrafts) {
        try {
            drafts.remove(oldPath);
        } catch (const FileError&) {
            leftOver = leftOver.value_or(oldPath);
        }
    }
    // Emptied folders of the old diary go too; any that holds something else stays.
    for (const EntryFile& entry : listing.entries) {
        std::string folder = versionFolderPath(from, entry.date);
        for (int level = 0; level < 3; ++level) {
            ::rmdir(folder.c_str());
            folder = std::string(fileio::folderOf(folder.substr(0, folder.size() - 1)));
        }
        folder = std::string(fileio::folderOf(entry.path));
        for (int level = 0; level < 2; ++level) {
            ::rmdir(folder.c_str());
            folder = std::string(fileio::folderOf(folder.substr(0, folder.size() - 1)));
        }
    }
    ::rmdir((from + kVersionsFolderName).c_str());
    if (leftOver)
        throw FileError("Moved, but the old copy could not be removed (" + *leftOver + ")");
    return totals;
}

} // namespace pagewren
