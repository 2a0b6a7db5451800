#pragma once

// The two versions of an entry and of the settings that the crash test's
// saver alternates between. Both the saver and the test build them here, so
// the test knows every byte a finished save leaves on disk.

#include "storage/app_settings.h"
#include "storage/entry_store.h"

#include <string>

namespace pagewren::crashtest {

inline constexpr EntryDate kDay{2026, 10, 31};

// A few megabytes of text in CR LF lines; the two versions differ in every
// line and in length, so a torn file matches neither.
inline std::string entryText(int version)
{
    const std::size_t lines = version == 0 ? 48000 : 64000;
    std::string text;
    text.reserve(lines * 72);
    for (std::size_t i = 0; i < lines; ++i) {
        std::string line =
            "version " + std::to_string(version) + " line " + std::to_string(i) + " ";
        line.resize(60, static_cast<char>(version == 0 ? 'a' : 'b'));
        text += line;
        if (i + 1 != lines)
            text += "\r\n";
    }
    return text;
}

inline AppSettings settings(int version)
{
    AppSettings s = designedSettings();
    s.WindowWidth = version == 0 ? 709 : 1280;
    s.WindowHeight = version == 0 ? 344 : 720;
    s.DiaryFolder =
        version == 0 ? "/home/someone/diary/" : "/media/backup/a much longer diary folder/";
    return s;
}

} // namespace pagewren::crashtest
