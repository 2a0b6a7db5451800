#pragma once

#include "storage/entry_path.h"
#include "storage/file_io.h"
#include "text/shared_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Threads: every call here runs on the caller's thread and returns when the
// disk work is done; the windows call it from the UI thread. None of these
// functions keeps state between calls, so normalizeLineBreaks,
// decodeUtf8Lossy and loadEntry may also run on a worker
// thread, as long as each EntryView is used by one thread at a time. Calls
// for the same entry file are kept apart only by the file locks: a load while
// a save holds the file gets "Unable to open file", a save while a load holds
// it waits for the load to finish (fileio::kLongestLockWaitMs at most, then
// "Access denied").

namespace pagewren {

// What the entry store needs of the window that shows an entry. Texts are UTF-8.
class EntryView {
public:
    virtual ~EntryView() = default;
    virtual void clearText() = 0;
    // Always valid UTF-8 (a byte-order mark arrives as U+FEFF), holding the
    // file's line breaks as they are, minus the file's one final break. The
    // view may keep the string itself.
    virtual void setLoadedText(std::string text) = 0;
    // The whole text; every break is saved as it stands except a lone CR,
    // which becomes CR LF.
    virtual std::string text() const = 0;
    // The same bytes in pieces, for a save that writes them without joining
    // them first; a view that keeps its text in pieces returns them as they are.
    virtual SharedText textPieces() const { return SharedText::of(text()); }
    virtual void hideSaveConfirmation() = 0;
    virtual void showSaveConfirmation(const std::string& message) = 0;
};

// Clears the view and hides the confirmation, then loads the entry file of
// `date` if one exists. The final line break of the file is left out of the
// text (a save puts it back), so a file this program wrote loads and saves
// byte for byte. Takes a shared lock while reading. A missing file or a folder
// of that name leaves the view empty. Throws FileError("Unable to open file
// \"path\"") when the file exists but cannot be read or another process holds
// it for writing, and FileError("Invalid filename") when `folder` holds a NUL
// byte.
// Returns the stamp of the file it read (`exists` false when there was none),
// for a later save to compare against.
fileio::FileStamp loadEntry(const std::string& folder, EntryDate date, EntryView& view);

// Reads the entry file at `path` as loadEntry does: under a shared lock,
// decoded with invalid bytes as "?", without the file's final line break.
// Returns nothing when there is no entry there (no such file, or a folder of
// that name). Throws FileError("Unable to open file \"path\"") when the file
// exists but cannot be read, is no regular file (a FIFO or device is refused
// without waiting; see fileio::openRegularFileIn), or another process holds
// it for writing. Safe to
// call from any thread. `stamp`, when given, receives the stamp of the file
// read (`exists` false when there was none).
std::optional<std::string> readEntryText(const std::string& path,
                                         fileio::FileStamp* stamp = nullptr);

// The same for the file `name` in the open folder `folderFd` (or AT_FDCWD),
// named `shownPath` in the error's message. With `followLink` false a link
// at `name` is not followed but refused ("Unable to open file"), as earlier
// versions are read (see readVersionText).
std::optional<std::string> readEntryTextIn(int folderFd, const std::string& name,
                                           const std::string& shownPath, bool followLink,
                                           fileio::FileStamp* stamp = nullptr);

// Creates the diary, year and month folders one level at a time as needed
// (failures there surface when the file is written), repairs lone CRs and
// writes the view's text plus CR LF to the entry file at its full path,
// replacing it atomically under an exclusive lock, then shows
// "YYYY-MM-DD.txt saved". An entry file it replaces is kept first as the
// day's newest earlier version, and the day's versions are thinned out by
// their retention rule (see entry_versions.h); neither ever fails the save.
// When the replaced text differed and could not be kept (a link, a file or a
// FIFO in the way under the versions folder, a full disk, ...), the
// confirmation says so instead: "YYYY-MM-DD.txt" + kSavedWithoutVersion.
// On failure throws FileError ("Invalid filename" for
// a missing folder or one holding a NUL byte, "Access denied" for anything
// but a regular file, "Disk Full", ...), shows nothing, and the old file is
// left byte for byte as it was. The replace itself is fileio::replaceFile's
// (see there, also for folders that refuse new files).
// With `seen` given (the stamp loadEntry returned, or one with `exists` false
// for a day the view holds no file of), a file that is no longer that version
// (another program wrote, replaced or created it) is left alone and
// fileio::ChangedOnDisk is thrown: a save never replaces text the user has
// not seen without being told to. Returns the stamp of the saved file.
inline constexpr std::string_view kSavedWithoutVersion =
    " saved; its earlier text could not be kept as a version";

fileio::FileStamp saveEntry(const std::string& folder, EntryDate date, EntryView& view,
                            const std::optional<fileio::FileStamp>& seen = std::nullopt);

// Puts an LF after every CR that is not already followed by one. A text
// without such a CR comes back as it went in, without being copied.
std::string normalizeLineBreaks(std::string text);

// The same repair for a text in pieces, without joining them: the pieces with
// an "\n" piece after every lone CR (a CR at the end of a piece is lone
// unless the next piece that holds anything starts with LF). The views point
// into `pieces`' bytes and a static "\n".
std::vector<std::string_view> withLoneCrsRepaired(const std::vector<std::string_view>& pieces);

// Decodes bytes as UTF-8 into valid UTF-8: each invalid sequence becomes "?",
// an incomplete sequence at the very end is dropped, a byte-order mark is kept.
std::string decodeUtf8Lossy(std::string_view bytes);

} // namespace pagewren
