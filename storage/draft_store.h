#pragma once

// Unsaved text kept aside, one draft per entry, outside the diary's own tree:
// an entry file changes only when the user saves, and the words typed since
// are kept here until then. Plain C++ and POSIX; no Qt.
//
// A draft is a plain UTF-8 file in the drafts folder (by default "drafts/" in
// the working directory, beside the settings file), readable by its owner
// only (0600, in a folder of mode 0700 when the store makes it), written with
// the same atomic replace as entries. The drafts folder lives in the user's
// own working folder: a link there to a folder is followed, and an existing
// folder (or a link's folder) is used as it is, its mode never changed. Its
// first line names the entry it belongs to, so that a draft written for one
// diary folder never shows in another:
//
//   Pagewren unsaved text of: /home/me/diary/2026/12-december/2026-12-15.txt
//   <the editor's text, byte for byte, line breaks as the editor held them>
//
// Where its origin is known, the first line says it between "text" and "of":
// " against" and the eight numbers of the entry file's stamp the text was
// typed over (exists, device, inode, size, modified s and ns, changed s and
// ns), then " at" and the editor's cursor. Drafts without them still load.
//
// In the path, "\" is written "\\", LF "\n" and CR "\r", so the first line
// always ends at the first LF. The file is named after the entry
// ("2026-12-15.txt"); when another diary's draft of the same day has that
// name, the next free one of "2026-12-15 (2).txt", "2026-12-15 (3).txt"...
//
// Threading: every call runs on the caller's thread and returns when the disk
// work is done. The store keeps no state besides its folder name, so calls
// may come from any thread, but calls for the same entry must not overlap
// (DraftWriter below keeps its own writes apart from the caller's).

#include "storage/file_io.h"
#include "text/shared_text.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pagewren {

inline constexpr const char* kDraftFolder = "drafts/";
inline constexpr unsigned kDraftFilePermissions = 0600;
inline constexpr unsigned kDraftFolderPermissions = 0700;

// Where a draft's text came from; nothing for what is not known (drafts
// written before these were recorded).
struct DraftOrigin {
    std::optional<fileio::FileStamp> typedAgainst; // the entry file's version under the text
    std::optional<std::int64_t> cursor;            // the editor's cursor, in characters
    bool operator==(const DraftOrigin&) const = default;
};

struct Draft {
    std::string entryPath;  // the entry the text belongs to
    std::string text;       // valid UTF-8 (invalid bytes of a hand-edited file read as "?")
    std::int64_t writtenAt; // last write, seconds since the epoch
    DraftOrigin origin = {};
};

// One draft as listed: which entry, which file, when.
struct DraftNote {
    std::string entryPath;
    std::string fileName; // inside the drafts folder
    std::int64_t writtenAt;
};

class DraftStore {
public:
    // `folder` is used as entryPath uses the diary folder: names are appended
    // to it unchanged, so it ends with "/".
    explicit DraftStore(std::string folder = kDraftFolder);

    const std::string& folder() const { return folder_; }

    // Keeps `text` as the draft of `entryPath`, replacing its earlier draft.
    // Creates the drafts folder when missing, for its owner alone (0700
    // whatever the umask); an existing one keeps its mode, so a folder the
    // user made read-only (0500) refuses a new draft with "Access denied".
    // On failure throws FileError ("Access denied", "Disk Full", ...) and the
    // earlier draft, if any, stays byte for byte as it was.
    void write(const std::string& entryPath, std::string_view text,
               const DraftOrigin& origin = {}) const;
    // The same for a text in pieces, written without joining them.
    void write(const std::string& entryPath, const SharedText& text,
               const DraftOrigin& origin = {}) const;

    // The draft of `entryPath`, or nothing when it has none. Throws
    // FileError("Unable to open file \"path\"") when its file is there but
    // cannot be read.
    std::optional<Draft> read(const std::string& entryPath) const;

    // Removes the draft of `entryPath`; without one, does nothing. Throws
    // FileError when the file is there and cannot be removed.
    void remove(const std::string& entryPath) const;

    // Every draft in the folder, in no particular order. Files that are not
    // drafts, or cannot be read, are left out. Never throws.
    std::vector<DraftNote> list() const;

private:
    std::optional<std::string> fileOf(const std::string& entryPath) const;
    void writePieces(const std::string& entryPath, std::vector<std::string_view> pieces,
                     const DraftOrigin& origin) const;

    std::string folder_;
};

// Writes drafts on a thread of its own, so that the editor never waits for
// the disk. At most one write per entry is waiting: a newer text for the same
// entry replaces an older one that has not been written yet. `done` runs on
// the writer's thread after each write with the entry path and, on failure,
// the error's message (nothing on success); it must not call back into the
// writer.
//
// Threading: post, cancel and finish are for one owning thread; the
// destructor writes what is still waiting, then stops the thread.
class DraftWriter {
public:
    using Done = std::function<void(const std::string& entryPath,
                                    const std::optional<std::string>& failure)>;

    DraftWriter(DraftStore store, Done done);
    ~DraftWriter();
    DraftWriter(const DraftWriter&) = delete;
    DraftWriter& operator=(const DraftWriter&) = delete;

    void post(std::string entryPath, std::string text, DraftOrigin origin = {});
    // The same for a text in shared pieces; they are joined on the writer's
    // thread, so the caller only copies the list of pieces.
    void post(std::string entryPath, SharedText text, DraftOrigin origin = {});
    // Drops a waiting write of `entryPath` and returns once no write of it is
    // under way, so that the caller may read, write or remove it itself.
    void cancel(const std::string& entryPath);
    // Returns once every posted write is done.
    void finish();

private:
    struct Job {
        std::string entryPath;
        SharedText text;
        DraftOrigin origin;
    };
    void run();

    DraftStore store_;
    Done done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> waiting_;
    std::optional<std::string> writing_; // the entry path being written
    bool stopping_ = false;
    std::thread thread_; // last: starts once everything above exists
};

} // namespace pagewren
