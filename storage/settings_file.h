#pragma once

#include "storage/app_settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pagewren {

// The program calls everything here from its UI thread only; nothing here
// guards against calls from two threads at once.

inline constexpr const char* kSettingsFileName = "PagewrenSettings.txt";

// Where readSettings applies each value the moment it has been read.
// The main window is the real target.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;
    virtual void setWindowWidth(std::int32_t width) = 0;
    virtual void setWindowHeight(std::int32_t height) = 0;
    virtual void setWindowColor(ColorValue color) = 0;
    virtual void setEditorColor(ColorValue color) = 0;
    virtual void setEditorFontColor(ColorValue color) = 0;
    virtual void setEditorFontSize(std::int32_t points) = 0;
};

// What readSettings found at the path.
enum class SettingsFileState {
    Read,    // the file was there and every value was read and applied
    Missing, // nothing at all is at the path (a first start): nothing was touched
};

// Reads the twelve lines of the settings file at `path` into `settings`,
// calling the matching `target` operation as soon as each value is read.
// Lines end at LF, CR or CR LF; a 0x1A byte ends the file; missing lines read
// as empty. Only the first 64 KiB are read: anything past them (a huge file,
// a link to an endless device) is ignored, never held in memory. Returns
// Missing, touching nothing, only when the path names no directory entry at
// all; a link to nowhere is a file that cannot be opened. Every other failure
// throws FileError; values read before the failure stay stored and applied,
// later ones are untouched. Holds an exclusive lock on the file while
// reading; a conflicting lock gives "Access denied".
SettingsFileState readSettings(AppSettings& settings, SettingsTarget& target,
                               const std::string& path = kSettingsFileName);

// Writes `settings` to `path`: the two texts trimmed of codes 0-32, integers in
// plain decimal, CR LF after each line and one more CR LF at the end. The file
// is replaced atomically by fileio::replaceFile (see there: anything but a
// regular file is refused with "Access denied", and a folder that refuses new
// files gets the file written in place); on failure throws FileError and the
// previous file is left byte for byte as it was. Runs on the caller's thread.
void writeSettings(const AppSettings& settings, const std::string& path = kSettingsFileName);

// The tolerant conversion used for every number of the settings file and the
// font size list: optional blanks, sign and base prefix ($, x, 0x, %, &), then
// digits to the end of the line. Anything malformed or out of range gives 0.
std::int32_t parseSettingsInteger(std::string_view line);

// Removes every character of code 0 to 32 from both ends.
std::string trimControlAndSpace(std::string_view text);

} // namespace pagewren
