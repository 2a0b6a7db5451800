/*
 * Finds the days of a month that have an entry by comparing each name in the month's folder with
 * the one spelling that year and month allow. entryDaysInMonth lists the folder once,
 * entryDayOfFileName turns a name into a day or 0, and isRegularFile then checks the type;
 * contents are not read.
 */
#include "storage/entry_marks.h"

#include "storage/entry_store.h"

#include <memory>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace pagewren {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Whether `name` in the open folder is a regular file, following links as
// loading does. Most file systems say so in the listing itself.
bool isRegularFile(DIR* dir, const dirent& item)
{
    if (item.d_type == DT_REG)
        return true;
    if (item.d_type != DT_LNK && item.d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    // Flag 0 makes fstatat follow the link; a dangling one fails here and is no entry.
    return ::fstatat(::dirfd(dir), item.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

} // namespace

int daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int entryDayOfFileName(const std::string& fileName, int year, int month)
{
    if (year < 0 || year > 65535 || month < 1 || month > 12)
        return 0;
    // Year as written (no leading zeros), two-digit month and day.
    std::string prefix = std::to_string(year);
    prefix += '-';
    prefix += static_cast<char>('0' + month / 10);
    prefix += static_cast<char>('0' + month % 10);
    prefix += '-';
    constexpr std::string_view kSuffix = ".txt";
    // The length test also keeps the two digit reads below inside the string: "2012-09-05.txt" is
    // 8 + 2 + 4 = 14 characters.
    if (fileName.size() != prefix.size() + 2 + kSuffix.size() || !fileName.starts_with(prefix) ||
        !fileName.ends_with(kSuffix))
        return 0;
    const char tens = fileName[prefix.size()];
    const char ones = fileName[prefix.size() + 1];
    if (!isDigit(tens) || !isDigit(ones))
        return 0;
    const int day = (tens - '0') * 10 + (ones - '0');
    // "2023-02-29.txt" is well formed but gives 0, as that February has 28 days.
    return day >= 1 && day <= daysInMonth(year, month) ? day : 0;
}

std::vector<int> entryDaysInMonth(const std::string& folder, int year, int month)
{
    std::vector<int> days;
    // Keeps monthFolderName, which throws for a month outside 1-12, from being reached with one.
    if (year < 0 || year > 65535 || month < 1 || month > 12)
        return days;
    const std::string monthFolder = folder + std::to_string(year) + "/" + monthFolderName(month);
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(monthFolder.c_str()));
    if (!dir)
        return days;
    bool seen[32] = {};
    while (const dirent* item = ::readdir(dir.get())) {
        const int day = entryDayOfFileName(item->d_name, year, month);
        // The type is checked last because it may cost a system call.
        if (day != 0 && !seen[day] && isRegularFile(dir.get(), *item)) {
            seen[day] = true;
        }
    }
    for (int day = 1; day <= 31; ++day) {
        if (seen[day])
            days.push_back(day);
    }
    return days;
}

} // namespace pagewren
