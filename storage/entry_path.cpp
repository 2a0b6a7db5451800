/*
 * Turns dates into paths and names back into dates, with one table of month names serving both
 * directions. entryPath joins monthFolderPath and entryFileName; entryDateOf goes back through
 * yearOfFolderName and monthOfFolderName, then requires the file name to agree with both folders.
 * Building refuses only a month outside 1-12 and does not check the day, while reading accepts
 * calendar days alone.
 */
#include "storage/entry_path.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace pagewren {
namespace {

// Indexed by month - 1. Changing a spelling here would cut both loading and listing off from
// folders already on disk.
constexpr std::array<const char*, 12> kMonthFolders = {
    "01-january", "02-february", "03-march",     "04-april",   "05-may",      "06-june",
    "07-july",    "08-august",   "09-september", "10-octobar", "11-november", "12-december",
};

// Pads but never shortens: 5 gives "05", 123 stays "123".
std::string twoDigits(unsigned value)
{
    std::string text = std::to_string(value);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

// The two digits at `at` as a number, or -1.
int twoDigitsAt(std::string_view text, std::size_t at)
{
    // No bounds check: callers first make sure that at + 1 lies within the text.
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return -1;
    return (high - '0') * 10 + (low - '0');
}

// Needs a month of 1-12, since it indexes the table directly; isCalendarDay tests the month before
// calling.
int daysInMonth(unsigned year, unsigned month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

bool isCalendarDay(EntryDate date)
{
    return date.year >= 1 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= daysInMonth(date.year, date.month);
}

std::string monthFolderName(int month)
{
    if (month < 1 || month > 12)
        throw std::out_of_range("month " + std::to_string(month) + " has no folder");
    return kMonthFolders[static_cast<std::size_t>(month - 1)];
}

std::string entryFileName(EntryDate date)
{
    return std::to_string(date.year) + "-" + twoDigits(date.month) + "-" + twoDigits(date.day) +
           ".txt";
}

std::string monthFolderPath(std::string_view folder, EntryDate date)
{
    std::string path(folder);
    path += std::to_string(date.year);
    path += '/';
    path += monthFolderName(date.month);
    return path;
}

std::string entryPath(std::string_view folder, EntryDate date)
{
    std::string path = monthFolderPath(folder, date);
    path += '/';
    path += entryFileName(date);
    return path;
}

YearFolderPlace yearFolderPlace(std::string_view folder)
{
    // The year goes right after the folder text, so the year folders sit
    // where that text's last "/" points, named by what follows it.
    const std::size_t slash = folder.rfind('/');
    // Without a slash the split is 0, so "diary" gives an empty parent and the prefix "diary".
    const std::size_t split = slash == std::string_view::npos ? 0 : slash + 1;
    return {std::string(folder.substr(0, split)), std::string(folder.substr(split))};
}

std::optional<std::uint16_t> yearOfFolderName(std::string_view name)
{
    // Five digits reach at most 99999, which leaves only the sixteen-bit limit to test below.
    // Refusing a leading zero also refuses year 0.
    if (name.empty() || name.size() > 5 || name.front() == '0')
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // from_chars stops at the first character that is no digit, so "2026a" parses as 2026 and is
    // caught only by comparing the end.
    if (error != std::errc() || end != name.data() + name.size() || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<int> monthOfFolderName(std::string_view name)
{
    if (name.size() < 4)
        return std::nullopt;
    const int month = twoDigitsAt(name, 0);
    // The range test must precede the table lookup. The number picks one row and the whole name
    // must match it, so "10-october" is refused.
    if (month < 1 || month > 12 || name != kMonthFolders[static_cast<std::size_t>(month - 1)])
        return std::nullopt;
    return month;
}

std::optional<EntryDate> entryDateOf(std::string_view yearFolder, std::string_view monthFolder,
                                     std::string_view fileName)
{
    const std::optional<std::uint16_t> year = yearOfFolderName(yearFolder);
    const std::optional<int> month = monthOfFolderName(monthFolder);
    if (!year || !month)
        return std::nullopt;
    // year "-" MM "-" DD ".txt"
    const std::size_t y = yearFolder.size();
    // With "2026" y is 4: length 14, dashes at 4 and 7, month at 5, day at 8, suffix at 10. The
    // length is tested first so that the later positions exist.
    if (fileName.size() != y + 10 || fileName.substr(0, y) != yearFolder || fileName[y] != '-' ||
        fileName[y + 3] != '-' || fileName.substr(y + 6) != ".txt")
        return std::nullopt;
    if (twoDigitsAt(fileName, y + 1) != *month)
        return std::nullopt;
    const int day = twoDigitsAt(fileName, y + 4);
    // Characters that are no digits give -1, turned into day 0, which isCalendarDay refuses just
    // as it does "00".
    const EntryDate date{*year, static_cast<std::uint16_t>(*month),
                         static_cast<std::uint16_t>(day < 0 ? 0 : day)};
    if (!isCalendarDay(date))
        return std::nullopt;
    return date;
}

} // namespace pagewren
