#include "storage/draft_store.h"

#include "storage/file_error.h"
#include "storage/file_io.h"
#include "text/utf8.h"

#include <cerrno>
#include <exception>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

constexpr std::string_view kHeaderStart = "Pagewren unsaved text";
constexpr std::string_view kHeaderPathMark = " of: ";
// A header longer than this is no draft's: paths are far shorter.
constexpr std::size_t kLongestHeader = 64 * 1024;

std::string escapedPath(std::string_view path)
{
    std::string text;
    text.reserve(path.size());
    for (const char c : path) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else
            text += c;
    }
    return text;
}

std::optional<std::string> unescapedPath(std::string_view text)
{
    std::string path;
    path.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            path += text[at];
            continue;
        }
        if (++at == text.size())
            return std::nullopt;
        switch (text[at]) {
        case '\\':
            path += '\\';
            break;
        case 'n':
            path += '\n';
            break;
        case 'r':
            path += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return path;
}

std::string headerOf(std::string_view entryPath, const DraftOrigin& origin)
{
    std::string header(kHeaderStart);
    if (const std::optional<fileio::FileStamp>& stamp = origin.typedAgainst) {
        header += " against";
        for (const std::int64_t number :
             {std::int64_t{stamp->exists}, static_cast<std::int64_t>(stamp->device),
              static_cast<std::int64_t>(stamp->inode), stamp->size, stamp->modifiedSeconds,
              stamp->modifiedNanoseconds, stamp->changedSeconds, stamp->changedNanoseconds})
            header += " " + std::to_string(number);
    }
    if (origin.cursor)
        header += " at " + std::to_string(*origin.cursor);
    return header + std::string(kHeaderPathMark) + escapedPath(entryPath) + "\n";
}

struct Header {
    std::string entryPath;
    DraftOrigin origin;
};

// The next number of `words` (separated by single spaces), or nothing.
std::optional<std::int64_t> nextNumber(std::string_view& words)
{
    if (!words.starts_with(' '))
        return std::nullopt;
    words.remove_prefix(1);
    const bool negative = words.starts_with('-');
    if (negative)
        words.remove_prefix(1);
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; digits < words.size() && words[digits] >= '0' && words[digits] <= '9'; ++digits)
        value = value * 10 + static_cast<std::uint64_t>(words[digits] - '0');
    if (digits == 0 || digits > 19)
        return std::nullopt;
    words.remove_prefix(digits);
    const auto number = static_cast<std::int64_t>(value);
    return negative ? -number : number;
}

// The entry path and origin a draft's first line names, or nothing for a
// file that is no draft.
std::optional<Header> headerIn(std::string_view firstLine)
{
    if (!firstLine.starts_with(kHeaderStart))
        return std::nullopt;
    firstLine.remove_prefix(kHeaderStart.size());
    const std::size_t pathMark = firstLine.find(kHeaderPathMark);
    if (pathMark == std::string_view::npos)
        return std::nullopt;
    std::string_view words = firstLine.substr(0, pathMark);
    Header header;
    if (words.starts_with(" against")) {
        words.remove_prefix(8);
        std::int64_t numbers[8] = {};
        for (std::int64_t& number : numbers) {
            const std::optional<std::int64_t> read = nextNumber(words);
            if (!read)
                return std::nullopt;
            number = *read;
        }
        header.origin.typedAgainst = fileio::FileStamp{numbers[0] != 0,
                                                       static_cast<std::uint64_t>(numbers[1]),
                                                       static_cast<std::uint64_t>(numbers[2]),
                                                       numbers[3],
                                                       numbers[4],
                                                       numbers[5],
                                                       numbers[6],
                                                       numbers[7]};
    }
    if (words.starts_with(" at")) {
        words.remove_prefix(3);
        header.origin.cursor = nextNumber(words);
        if (!header.origin.cursor)
            return std::nullopt;
    }
    if (!words.empty())
        return std::nullopt;
    std::optional<std::string> path =
        unescapedPath(firstLine.substr(pathMark + kHeaderPathMark.size()));
    if (!path)
        return std::nullopt;
    header.entryPath = std::move(*path);
    return header;
}

std::optional<std::string> entryPathIn(std::string_view firstLine)
{
    std::optional<Header> header = headerIn(firstLine);
    if (!header)
        return std::nullopt;
    return std::move(header->entryPath);
}

// The first line of the file without its LF, read in small pieces: drafts
// can be large and only their first line is wanted.
std::optional<std::string> firstLineOf(const std::string& path)
{
    fileio::OpenResult file = fileio::openForReading(path, fileio::Lock::Shared);
    if (file.error != 0)
        return std::nullopt;
    std::string line;
    char buffer[4096];
    while (line.size() < kLongestHeader) {
        const ssize_t got = ::read(file.fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        const std::string_view piece(buffer, static_cast<std::size_t>(got));
        const std::size_t end = piece.find('\n');
        line.append(piece.substr(0, end));
        if (end != std::string_view::npos)
            return line;
    }
    return std::nullopt;
}

// "2026-12-15" for ".../2026-12-15.txt": what the user recognises.
std::string stemOf(std::string_view entryPath)
{
    std::string_view name = entryPath.substr(fileio::folderOf(entryPath).size());
    if (name.ends_with(".txt"))
        name.remove_suffix(4);
    return name.empty() ? std::string("entry") : std::string(name);
}

std::string candidateName(const std::string& stem, unsigned number)
{
    return number == 1 ? stem + ".txt" : stem + " (" + std::to_string(number) + ").txt";
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Makes the drafts folder when it is missing, for its owner alone whatever
// the umask. An existing folder, or a link to one, is used as it is: its mode
// is never changed (a folder of mode 0500 then refuses the write, which says
// so). Failures show when the draft is written into it.
void prepareFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    if (::mkdir(folder.c_str(), kDraftFolderPermissions) != 0)
        return;
    // The umask can only take bits away, but one that takes the owner's
    // would leave a folder nobody can use. Only the folder just made is
    // changed: opened without following a link (and without the trailing
    // "/", which would follow one).
    std::string made = folder;
    while (made.size() > 1 && made.back() == '/')
        made.pop_back();
    const fileio::UniqueFd created(
        ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (created && ::fstat(created.get(), &info) == 0 &&
        (info.st_mode & 07777) != kDraftFolderPermissions)
        (void)::fchmod(created.get(), kDraftFolderPermissions);
}

} // namespace

DraftStore::DraftStore(std::string folder) : folder_(std::move(folder)) {}

std::optional<std::string> DraftStore::fileOf(const std::string& entryPath) const
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder_.empty() ? "." : folder_.c_str()));
    if (!dir)
        return std::nullopt;
    const std::string stem = stemOf(entryPath);
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view name = item->d_name;
        // Only names made for this day are opened: "stem.txt", "stem (N).txt".
        if (!name.starts_with(stem) || !name.ends_with(".txt"))
            continue;
        const std::string path = folder_ + std::string(name);
        if (!isRegularFile(path))
            continue;
        const std::optional<std::string> line = firstLineOf(path);
        if (line && entryPathIn(*line) == entryPath)
            return std::string(name);
    }
    return std::nullopt;
}

void DraftStore::write(const std::string& entryPath, std::string_view text,
                       const DraftOrigin& origin) const
{
    writePieces(entryPath, {text}, origin);
}

// The text's runs go to the file as they are: joined first, a 10 MB draft
// would be copied once more, on a thread beside the one the user types on.
void DraftStore::write(const std::string& entryPath, const SharedText& text,
                       const DraftOrigin& origin) const
{
    writePieces(entryPath, text.runs(), origin);
}

void DraftStore::writePieces(const std::string& entryPath, std::vector<std::string_view> pieces,
                             const DraftOrigin& origin) const
{
    if (!fileio::isUsablePath(folder_))
        throw FileError("Invalid filename");
    prepareFolder(folder_);
    std::optional<std::string> name = fileOf(entryPath);
    if (!name) {
        const std::string stem = stemOf(entryPath);
        for (unsigned number = 1;; ++number) {
            std::string candidate = candidateName(stem, number);
            // Any name that cannot be looked at is free as far as this
            // store knows; the write then says what is wrong with it.
            struct stat info {};
            if (::lstat((folder_ + candidate).c_str(), &info) != 0) {
                name = std::move(candidate);
                break;
            }
        }
    }
    const std::string header = headerOf(entryPath, origin);
    pieces.insert(pieces.begin(), header);
    fileio::replaceFile(folder_ + *name, pieces, fileio::TemporaryKind::Unnamed,
                        kDraftFilePermissions);
}

std::optional<Draft> DraftStore::read(const std::string& entryPath) const
{
    const std::optional<std::string> name = fileOf(entryPath);
    if (!name)
        return std::nullopt;
    const std::string path = folder_ + *name;
    const std::string failure = "Unable to open file \"" + path + "\"";
    fileio::OpenResult file = fileio::openForReading(path, fileio::Lock::Shared);
    if (file.error == ENOENT)
        return std::nullopt; // removed since it was found
    if (file.error != 0)
        throw FileError(failure);
    struct stat info {};
    if (::fstat(file.fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw FileError(failure);
    std::string bytes;
    if (fileio::readAll(file.fd.get(), bytes, static_cast<std::size_t>(info.st_size)) != 0)
        throw FileError(failure);
    file.fd.close();

    const std::size_t lineEnd = bytes.find('\n');
    std::optional<Header> header;
    if (lineEnd != std::string::npos)
        header = headerIn(std::string_view(bytes).substr(0, lineEnd));
    if (!header || header->entryPath != entryPath)
        return std::nullopt; // replaced by something else since it was found
    bytes.erase(0, lineEnd + 1);
    utf8::repairInPlace(bytes);
    return Draft{entryPath, std::move(bytes), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                 header->origin};
}

void DraftStore::remove(const std::string& entryPath) const
{
    const std::optional<std::string> name = fileOf(entryPath);
    if (!name)
        return;
    if (::unlink((folder_ + *name).c_str()) != 0 && errno != ENOENT)
        throwFileError(errno, FileOperation::Write);
}

std::vector<DraftNote> DraftStore::list() const
{
    std::vector<DraftNote> notes;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder_.empty() ? "." : folder_.c_str()));
    if (!dir)
        return notes;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view name = item->d_name;
        // Hidden names are the replace's temporary files.
        if (name.starts_with('.') || !name.ends_with(".txt"))
            continue;
        const std::string path = folder_ + std::string(name);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const std::optional<std::string> line = firstLineOf(path);
        if (!line)
            continue;
        if (std::optional<std::string> entryPath = entryPathIn(*line))
            notes.push_back({std::move(*entryPath), std::string(name),
                             static_cast<std::int64_t>(info.st_mtim.tv_sec)});
    }
    return notes;
}

// ---- the writer thread ----

DraftWriter::DraftWriter(DraftStore store, Done done)
    : store_(std::move(store)), done_(std::move(done)), thread_([this] { run(); })
{
}

DraftWriter::~DraftWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DraftWriter::post(std::string entryPath, std::string text, DraftOrigin origin)
{
    post(std::move(entryPath), SharedText::of(std::move(text)), std::move(origin));
}

void DraftWriter::post(std::string entryPath, SharedText text, DraftOrigin origin)
{
    {
        const std::lock_guard lock(mutex_);
        bool replaced = false;
        for (Job& job : waiting_) {
            if (job.entryPath == entryPath) {
                job.text = std::move(text);
                job.origin = std::move(origin);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            waiting_.push_back({std::move(entryPath), std::move(text), std::move(origin)});
    }
    changed_.notify_all();
}

void DraftWriter::cancel(const std::string& entryPath)
{
    std::unique_lock lock(mutex_);
    std::erase_if(waiting_, [&](const Job& job) { return job.entryPath == entryPath; });
    changed_.wait(lock, [&] { return writing_ != entryPath; });
}

void DraftWriter::finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_.empty() && !writing_; });
}

void DraftWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // What is waiting is written even when stopping: the owner's
        // destructor must not drop typed text.
        if (waiting_.empty())
            return;
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = job.entryPath;
        lock.unlock();
        std::optional<std::string> failure;
        try {
            store_.write(job.entryPath, job.text, job.origin);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        job.text = SharedText(); // a 10 MB text is not kept while waiting
        if (done_)
            done_(job.entryPath, failure);
        lock.lock();
        writing_.reset();
        changed_.notify_all();
    }
}

} // namespace pagewren
