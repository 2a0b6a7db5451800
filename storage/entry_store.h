#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pagewren {

// A calendar day as the entry store sees it.
struct EntryDate {
    std::uint16_t year = 0;
    std::uint16_t month = 0; // 1-12
    std::uint16_t day = 0;   // 1-31
};

// What the entry store needs of the window that shows an entry. Texts are UTF-8.
class EntryView {
public:
    virtual ~EntryView() = default;
    virtual void clearText() = 0;
    // Always valid UTF-8 (a byte-order mark arrives as U+FEFF), holding the
    // file's line breaks as they are, minus the file's one final break.
    virtual void setLoadedText(const std::string& text) = 0;
    // The whole text; every break is saved as it stands except a lone CR,
    // which becomes CR LF.
    virtual std::string text() const = 0;
    virtual void hideSaveConfirmation() = 0;
    virtual void showSaveConfirmation(const std::string& message) = 0;
};

// "01-january" ... "12-december" (October's folder is spelt "10-octobar").
std::string monthFolderName(int month);

// folder + year + "/" + month folder + "/" + YYYY-MM-DD.txt, with nothing
// inserted after `folder`.
std::string entryPath(std::string_view folder, EntryDate date);

// Clears the view and hides the confirmation, then loads the entry file of
// `date` if one exists. The final line break of the file is left out of the
// text (a save puts it back), so a file this program wrote loads and saves
// byte for byte. Takes a shared lock while reading. A missing file or a folder
// of that name leaves the view empty. Throws FileError("Unable to open file
// \"path\"") when the file exists but cannot be read or another process holds
// it for writing.
void loadEntry(const std::string& folder, EntryDate date, EntryView& view);

// Creates the diary, year and month folders one level at a time as needed
// (failures there surface when the file is written), repairs lone CRs and
// writes the view's text plus CR LF to the entry file at its full path,
// replacing it atomically under an exclusive lock, then shows
// "YYYY-MM-DD.txt saved". On failure throws FileError ("Invalid filename" for
// a missing folder, "Access denied", "Disk Full", ...), shows nothing, and the
// old file is left byte for byte as it was.
void saveEntry(const std::string& folder, EntryDate date, EntryView& view);

// Puts an LF after every CR that is not already followed by one. A text
// without such a CR is returned as it came (moved, not copied).
std::string normalizeLineBreaks(std::string text);

// Decodes bytes as UTF-8 into valid UTF-8: each invalid sequence becomes "?",
// an incomplete sequence at the very end is dropped, a byte-order mark is kept.
std::string decodeUtf8Lossy(std::string_view bytes);

} // namespace pagewren
