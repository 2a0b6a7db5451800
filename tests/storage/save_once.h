#pragma once

// What save_once writes, shared with the test that checks the files after it.

#include "storage/app_settings.h"
#include "storage/entry_path.h"

#include <string>

namespace pagewren::saveonce {

inline constexpr EntryDate kDay{2026, 12, 15};
inline constexpr const char* kBeginMarker = "/pagewren-save-begins-here";
inline constexpr const char* kEndMarker = "/pagewren-save-ends-here";

// Longer than the old text, so that a save in place has to grow the file.
inline const std::string kNewEntryText =
    "The new text of the day, long enough to need more room than the old one had.";

inline AppSettings newSettings()
{
    AppSettings settings = designedSettings();
    settings.DiaryFolder = "/home/someone/diary/";
    settings.FontSize = 14;
    return settings;
}

} // namespace pagewren::saveonce
