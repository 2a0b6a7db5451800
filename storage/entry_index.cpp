#include "storage/entry_index.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace pagewren {
namespace {

// A year as the path rule writes it: decimal digits, no sign, no leading
// zero, within the range of EntryDate's year.
std::optional<std::uint16_t> yearOf(std::string_view text)
{
    if (text.empty() || text.size() > 5 || text.front() == '0')
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The month whose folder is spelt `name`, or 0.
int monthOfFolder(std::string_view name)
{
    if (name.size() < 4 || name[0] < '0' || name[0] > '1' || name[1] < '0' || name[1] > '9')
        return 0;
    const int month = (name[0] - '0') * 10 + (name[1] - '0');
    if (month < 1 || month > 12 || name != monthFolderName(month))
        return 0;
    return month;
}

int twoDigitsAt(std::string_view text, std::size_t at)
{
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return -1;
    return (high - '0') * 10 + (low - '0');
}

int daysInMonth(unsigned year, unsigned month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// What a folder entry is, following a symbolic link as opening it would.
enum class Kind { Folder, File, Other };

Kind kindOf(DIR* dir, const dirent* item)
{
    switch (item->d_type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_REG:
        return Kind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(::dirfd(dir), item->d_name, &info, 0) != 0)
            return Kind::Other; // a dangling link loads nothing
        if (S_ISDIR(info.st_mode))
            return Kind::Folder;
        return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
    }
    default:
        return Kind::Other;
    }
}

// Opens a folder of the tree; counts it when it is there but unreadable. A
// folder that vanished since it was listed is simply gone.
Dir openFolder(const std::string& path, std::size_t& unreadable)
{
    Dir dir(::opendir(path.empty() ? "." : path.c_str()));
    if (!dir && errno != ENOENT && errno != ENOTDIR)
        ++unreadable;
    return dir;
}

bool isDots(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool isCalendarDay(EntryDate date)
{
    return date.year >= 1 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= daysInMonth(date.year, date.month);
}

std::optional<EntryDate> entryDateOf(std::string_view yearFolder, std::string_view monthFolder,
                                     std::string_view fileName)
{
    const std::optional<std::uint16_t> year = yearOf(yearFolder);
    const int month = monthOfFolder(monthFolder);
    if (!year || month == 0)
        return std::nullopt;
    // year "-" MM "-" DD ".txt"
    const std::size_t y = yearFolder.size();
    if (fileName.size() != y + 10 || fileName.substr(0, y) != yearFolder || fileName[y] != '-' ||
        fileName[y + 3] != '-' || fileName.substr(y + 6) != ".txt")
        return std::nullopt;
    if (twoDigitsAt(fileName, y + 1) != month)
        return std::nullopt;
    const int day = twoDigitsAt(fileName, y + 4);
    const EntryDate date{*year, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day < 0 ? 0 : day)};
    if (!isCalendarDay(date))
        return std::nullopt;
    return date;
}

EntryListing listEntries(const std::string& folder)
{
    EntryListing listing;
    // entryPath puts the year right after the folder text: the year folders
    // live where the folder text's last "/" points, named by what follows it.
    const std::size_t slash = folder.rfind('/');
    const std::string base = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    const std::string_view prefix = std::string_view(folder).substr(base.size());

    Dir top = openFolder(base, listing.unreadableFolders);
    if (!top)
        return listing;
    while (const dirent* yearItem = ::readdir(top.get())) {
        const std::string_view name = yearItem->d_name;
        if (!name.starts_with(prefix) || isDots(yearItem->d_name))
            continue;
        const std::string_view yearText = name.substr(prefix.size());
        if (!yearOf(yearText) || kindOf(top.get(), yearItem) != Kind::Folder)
            continue;
        const std::string yearPath = folder + std::string(yearText);
        Dir yearDir = openFolder(yearPath, listing.unreadableFolders);
        if (!yearDir)
            continue;
        while (const dirent* monthItem = ::readdir(yearDir.get())) {
            const std::string_view monthName = monthItem->d_name;
            if (monthOfFolder(monthName) == 0 || kindOf(yearDir.get(), monthItem) != Kind::Folder)
                continue;
            const std::string monthPath = yearPath + "/" + std::string(monthName) + "/";
            Dir monthDir = openFolder(monthPath, listing.unreadableFolders);
            if (!monthDir)
                continue;
            while (const dirent* fileItem = ::readdir(monthDir.get())) {
                const std::optional<EntryDate> date = entryDateOf(yearText, monthName, fileItem->d_name);
                if (!date || kindOf(monthDir.get(), fileItem) != Kind::File)
                    continue;
                listing.entries.push_back({*date, monthPath + fileItem->d_name});
            }
        }
    }
    std::sort(listing.entries.begin(), listing.entries.end(), [](const EntryFile& a, const EntryFile& b) {
        return std::tie(a.date.year, a.date.month, a.date.day) > std::tie(b.date.year, b.date.month, b.date.day);
    });
    return listing;
}

std::vector<int> entryDaysInMonth(const std::string& folder, int year, int month)
{
    std::vector<int> days;
    if (year < 1 || year > 0xFFFF || month < 1 || month > 12)
        return days;
    const std::string yearText = std::to_string(year);
    const std::string monthName = monthFolderName(month);
    const Dir dir(::opendir((folder + yearText + "/" + monthName).c_str()));
    if (!dir)
        return days;
    bool seen[32] = {};
    while (const dirent* item = ::readdir(dir.get())) {
        const std::optional<EntryDate> date = entryDateOf(yearText, monthName, item->d_name);
        if (date && !seen[date->day] && kindOf(dir.get(), item) == Kind::File)
            seen[date->day] = true;
    }
    for (int day = 1; day <= 31; ++day) {
        if (seen[day])
            days.push_back(day);
    }
    return days;
}

} // namespace pagewren
