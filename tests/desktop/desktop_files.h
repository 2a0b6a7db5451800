#pragma once

// What the desktop cases on every platform share: the settings file as the
// program writes it, the entry files it saves to, and bounded waits on their
// bytes. Written out here rather than taken from the storage code, so that a
// wrong file name or format in the program shows up as a failing case.

#include "tests/support/file_fixtures.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace pagewren::desktop_files {

namespace fs = std::filesystem;
using ::desktop::waitFor;
using pagewren::testing::readBytesIfPresent;

// Shows CR and LF, so a failure message tells the break kinds apart.
inline std::string visible(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return "(no file)";
    std::string out = "\"";
    for (char c : *bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// A file the program has not touched since we wrote it carries this mtime,
// so a later save is visible even when it writes the same bytes.
constexpr std::time_t kOldTime = 946684800; // 2000-01-01

inline void makeOld(const fs::path& path)
{
    timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + path.string());
}

inline bool rewrittenSince(const fs::path& path, std::time_t when)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && st.st_mtim.tv_sec != when;
}

inline std::vector<fs::path> filesUnder(const fs::path& dir)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    return files;
}

// ---- the settings file --------------------------------------------------------

// The twelve values in file order; the defaults are the designed ones.
struct SettingsLines {
    std::string startMode = "normal";
    int width = 709;
    int height = 344;
    long formColor = 65280;
    int formColorIndex = 10;
    long memoColor = -2147483643; // clWindow
    int memoColorIndex = 28;
    long fontColor = -2147483640; // clWindowText
    int fontColorIndex = 30;
    int fontSize = 10;
    int fontSizeIndex = 0;
    std::string folder;

    // Twelve CR LF lines and the final empty line, as the program writes them.
    std::string bytes() const
    {
        std::ostringstream out;
        out << startMode << "\r\n"
            << width << "\r\n"
            << height << "\r\n"
            << formColor << "\r\n"
            << formColorIndex << "\r\n"
            << memoColor << "\r\n"
            << memoColorIndex << "\r\n"
            << fontColor << "\r\n"
            << fontColorIndex << "\r\n"
            << fontSize << "\r\n"
            << fontSizeIndex << "\r\n"
            << folder << "\r\n"
            << "\r\n";
        return out.str();
    }
};

// ---- dates and entry paths ------------------------------------------------------

struct Day {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const Day&) const = default;
};

// The local date, as the program's calendar takes it at start-up.
inline Day localToday()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

inline int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

inline std::string twoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Written out here rather than taken from the storage code, so that a wrong
// folder name in the program shows up as a missing file.
inline fs::path entryFile(const std::string& folder, Day d)
{
    static const char* const months[] = {
        "01-january", "02-february", "03-march",     "04-april",   "05-may",      "06-june",
        "07-july",    "08-august",   "09-september", "10-octobar", "11-november", "12-december"};
    const std::string year = std::to_string(d.year);
    return folder + year + "/" + months[d.month - 1] + "/" + year + "-" + twoDigits(d.month) + "-" +
           twoDigits(d.day) + ".txt";
}

inline const char* programPath()
{
    if (const char* override = std::getenv("PAGEWREN_DESKTOP_PROGRAM"))
        return override;
    return PAGEWREN_PROGRAM;
}

// ---- waits on bytes --------------------------------------------------------------

// Waits until the file holds exactly `expected`.
inline ::testing::AssertionResult waitForBytes(const fs::path& file, const std::string& expected)
{
    if (waitFor([&] { return readBytesIfPresent(file) == expected; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << " holds " << visible(readBytesIfPresent(file))
                                         << ", expected " << visible(expected);
}

// Waits until one of `files` holds exactly `expected`.
inline ::testing::AssertionResult waitForBytesInOneOf(const std::set<fs::path>& files,
                                                      const std::string& expected)
{
    bool ok = waitFor([&] {
        for (const auto& f : files)
            if (readBytesIfPresent(f) == expected)
                return true;
        return false;
    });
    if (ok)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure()
                   << "expected " << visible(expected) << " in one of:";
    for (const auto& f : files)
        failure << "\n  " << f << " holding " << visible(readBytesIfPresent(f));
    return failure;
}

} // namespace pagewren::desktop_files
