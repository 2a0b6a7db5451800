#pragma once

// Small values the diary remembers between runs beside the twelve-line
// settings file, each in a file of its own next to it, so that the settings
// file keeps exactly its twelve lines: one line of text, CR LF after it.
// Plain C++ and POSIX; no Qt. UI thread only, like the settings file.

#include <string>

namespace pagewren {

// The spelling language chosen in the editor's menu ("de_DE").
inline constexpr const char* kSpellingLanguageFileName = "PagewrenSpelling.txt";
// Whether the main window was maximised when it closed: "maximized" or "normal".
inline constexpr const char* kWindowStateFileName = "PagewrenWindowState.txt";

// The first line of the file at `path` (at most 256 bytes of it), without its
// line break; "" when there is no such file or it cannot be read: these are
// preferences, and a start goes on without them. Never throws.
std::string readSideValue(const std::string& path);

// Replaces the file at `path` with `value` and CR LF, atomically and for its
// owner alone (0600), as the settings file is written. Throws FileError with
// the system's reason on failure, leaving the earlier file as it was.
void writeSideValue(const std::string& path, const std::string& value);

} // namespace pagewren
