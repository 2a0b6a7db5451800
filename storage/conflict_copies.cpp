/*
 * Turns the names of sync tools' conflict copies into structured values and back, and finds such
 * copies in a month folder. A name loses its ".txt" and goes to one reader per tool; the result
 * counts only if building a name from it gives the same text again. The listing functions then
 * rebuild the plain entry name from the stem and have entryDateOf match it against the year and
 * month folders, so a copy's day comes from its stem and not from the time it was made. Files are
 * looked at only after their names have passed.
 */
#include "storage/conflict_copies.h"

#include "storage/entry_index.h"
#include "storage/file_error.h"
#include "storage/file_io.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>

#include <dirent.h>
#include <sys/stat.h>

namespace pagewren {
namespace {

constexpr std::string_view kSyncthingMark = ".sync-conflict-";
constexpr std::string_view kNextcloudMark = " (conflicted copy ";
constexpr std::string_view kDropboxMark = "'s conflicted copy ";
constexpr std::string_view kExtension = ".txt";
constexpr std::size_t kDeviceLength = 7;

// Takes plain digits only, so a sign or a space fails. On failure `value` may hold 0 or the digits
// read so far, and callers must not use it.
bool digitsAt(std::string_view text, std::size_t at, std::size_t count, unsigned& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// "YYYYMMDD" (compact) or "YYYY-MM-DD" into `stamp`'s date.
bool readDate(std::string_view text, bool compact, VersionStamp& stamp)
{
    unsigned year = 0, month = 0, day = 0;
    // `dash` shifts the offsets for the dashed form: "20261209" has its month at 4 and day at 6,
    // "2026-12-09" has them at 5 and 8 and is 10 characters long.
    const std::size_t dash = compact ? 0 : 1;
    if (text.size() != 8 + 2 * dash || !digitsAt(text, 0, 4, year) ||
        !digitsAt(text, 4 + dash, 2, month) || !digitsAt(text, 6 + 2 * dash, 2, day))
        return false;
    if (!compact && (text[4] != '-' || text[7] != '-'))
        return false;
    // The stamp is filled before the day is checked, so after a false return it can hold a date
    // that does not exist; the readers drop the whole copy then.
    stamp.date = {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                  static_cast<std::uint16_t>(day)};
    return year >= 1 && isCalendarDay(stamp.date);
}

// "HHMMSS" into `stamp`'s time.
bool readTime(std::string_view text, VersionStamp& stamp)
{
    // Second 60 is let through, as a leap second can carry it. `stamp` is changed only once all
    // three numbers have passed.
    unsigned hour = 0, minute = 0, second = 0;
    if (text.size() != 6 || !digitsAt(text, 0, 2, hour) || !digitsAt(text, 2, 2, minute) ||
        !digitsAt(text, 4, 2, second) || hour > 23 || minute > 59 || second > 60)
        return false;
    stamp.hour = static_cast<std::uint8_t>(hour);
    stamp.minute = static_cast<std::uint8_t>(minute);
    stamp.second = static_cast<std::uint8_t>(second);
    return true;
}

bool isDeviceLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7');
}

std::string twoDigits(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

// The zero padding matters: readDate accepts year 7 only as "0007", and the name must be rebuilt
// in that same spelling.
std::string dateText(const EntryDate& date, bool compact)
{
    char text[16];
    std::snprintf(text, sizeof text, compact ? "%04u%02u%02u" : "%04u-%02u-%02u",
                  static_cast<unsigned>(date.year), static_cast<unsigned>(date.month),
                  static_cast<unsigned>(date.day));
    return text;
}

std::string timeText(const VersionStamp& stamp)
{
    return twoDigits(stamp.hour) + twoDigits(stamp.minute) + twoDigits(stamp.second);
}

std::optional<ConflictCopyName> syncthingName(std::string_view name)
{
    // The last mark counts, so a name holding the mark twice keeps the first one in its stem. A
    // mark at 0 would leave an empty stem and is refused.
    const std::size_t mark = name.rfind(kSyncthingMark);
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;
    // For "20261209-101530-ABCDEFG" the length is 23, the dashes sit at 8 and 15, the time starts
    // at 9 and the device at 16. The length is tested first, which keeps those fixed positions in
    // range.
    const std::string_view rest = name.substr(mark + kSyncthingMark.size());
    // YYYYMMDD-HHMMSS-DEVICE
    if (rest.size() != 8 + 1 + 6 + 1 + kDeviceLength || rest[8] != '-' || rest[15] != '-')
        return std::nullopt;
    ConflictCopyName copy;
    copy.tool = ConflictTool::Syncthing;
    if (!readDate(rest.substr(0, 8), true, copy.madeAt) ||
        !readTime(rest.substr(9, 6), copy.madeAt))
        return std::nullopt;
    const std::string_view device = rest.substr(16);
    if (!std::all_of(device.begin(), device.end(), isDeviceLetter))
        return std::nullopt;
    copy.stem = name.substr(0, mark);
    copy.source = device;
    return copy;
}

std::optional<ConflictCopyName> nextcloudName(std::string_view name)
{
    if (!name.ends_with(')'))
        return std::nullopt;
    const std::size_t mark = name.rfind(kNextcloudMark);
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;
    // The mark ends in a space and the name in ")", so the bracket lies behind the mark and the
    // length cannot wrap below zero. The final 1 leaves that bracket out.
    const std::string_view rest =
        name.substr(mark + kNextcloudMark.size(), name.size() - mark - kNextcloudMark.size() - 1);
    // YYYY-MM-DD HHMMSS
    if (rest.size() != 10 + 1 + 6 || rest[10] != ' ')
        return std::nullopt;
    ConflictCopyName copy;
    copy.tool = ConflictTool::Nextcloud;
    if (!readDate(rest.substr(0, 10), false, copy.madeAt) ||
        !readTime(rest.substr(11), copy.madeAt))
        return std::nullopt;
    copy.stem = name.substr(0, mark);
    return copy;
}

std::optional<ConflictCopyName> dropboxName(std::string_view name)
{
    if (!name.ends_with(')'))
        return std::nullopt;
    // A mark at 0 needs no test here: the text before it is then empty, and the search for " ("
    // below fails.
    const std::size_t mark = name.rfind(kDropboxMark);
    if (mark == std::string_view::npos)
        return std::nullopt;
    const std::string_view date =
        name.substr(mark + kDropboxMark.size(), name.size() - mark - kDropboxMark.size() - 1);
    ConflictCopyName copy;
    copy.tool = ConflictTool::Dropbox;
    copy.hasTime = false;
    if (!readDate(date, false, copy.madeAt))
        return std::nullopt;
    // The who is everything from the first " (" on, which may hold brackets
    // of its own; an entry's name holds none.
    const std::size_t open = name.substr(0, mark).find(" (");
    // Refuses an empty stem and an empty who. In "2026-12-09 (PC (work)'s conflicted copy
    // 2026-12-10)" `open` is 10, so the stem is "2026-12-09" and the source "PC (work)".
    if (open == std::string_view::npos || open == 0 || open + 2 == mark)
        return std::nullopt;
    copy.stem = name.substr(0, open);
    copy.source = name.substr(open + 2, mark - open - 2);
    return copy;
}

// unique_ptr does not call its deleter on null, so a failed opendir never reaches closedir.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

bool isFile(DIR* dir, const char* name)
{
    // The name is looked up relative to the open folder. Flags of 0 follow a link, so a link to a
    // regular file counts and a dangling one does not.
    struct stat info {};
    return ::fstatat(::dirfd(dir), name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string conflictCopyFileName(const ConflictCopyName& name)
{
    switch (name.tool) {
    case ConflictTool::Syncthing:
        return name.stem + std::string(kSyncthingMark) + dateText(name.madeAt.date, true) + "-" +
               timeText(name.madeAt) + "-" + name.source + std::string(kExtension);
    case ConflictTool::Nextcloud:
        return name.stem + std::string(kNextcloudMark) + dateText(name.madeAt.date, false) + " " +
               timeText(name.madeAt) + ")" + std::string(kExtension);
    case ConflictTool::Dropbox:
        return name.stem + " (" + name.source + std::string(kDropboxMark) +
               dateText(name.madeAt.date, false) + ")" + std::string(kExtension);
    }
    // Reached only with a tool value outside the enum; the empty name matches no file name that
    // conflictCopyNameOf compares it with.
    return {};
}

std::optional<ConflictCopyName> conflictCopyNameOf(std::string_view fileName)
{
    if (!fileName.ends_with(kExtension) || fileName.find('/') != std::string_view::npos)
        return std::nullopt;
    const std::string_view name = fileName.substr(0, fileName.size() - kExtension.size());
    // The first reader that accepts the name decides; a later one runs only when those before it
    // gave nothing.
    std::optional<ConflictCopyName> copy = syncthingName(name);
    if (!copy)
        copy = nextcloudName(name);
    if (!copy)
        copy = dropboxName(name);
    // One spelling per copy: whatever reads back differently is not a row's.
    if (copy && conflictCopyFileName(*copy) != fileName)
        return std::nullopt;
    return copy;
}

std::optional<EntryDate> conflictCopyDateOf(std::string_view yearFolder,
                                            std::string_view monthFolder, std::string_view fileName)
{
    const std::optional<ConflictCopyName> copy = conflictCopyNameOf(fileName);
    if (!copy)
        return std::nullopt;
    // Only the stem is passed on, as an ordinary entry name: a copy of "2026-12-09" made on
    // 2026-12-11 belongs to the 9th.
    return entryDateOf(yearFolder, monthFolder, copy->stem + std::string(kExtension));
}

bool madeBefore(const ConflictCopy& a, const ConflictCopy& b)
{
    const VersionStamp& x = a.name.madeAt;
    const VersionStamp& y = b.name.madeAt;
    // Compares field by field from the year down. A copy without a time counts as 00:00:00 and so
    // comes before one made later that day; the path settles equal times, which keeps the order
    // the same on each listing.
    return std::tie(x.date.year, x.date.month, x.date.day, x.hour, x.minute, x.second, a.path) <
           std::tie(y.date.year, y.date.month, y.date.day, y.hour, y.minute, y.second, b.path);
}

std::vector<ConflictCopy> listConflictCopies(const std::string& folder, EntryDate date)
{
    std::vector<ConflictCopy> copies;
    if (!fileio::isUsablePath(folder))
        return copies;
    // The closing slash is needed because file names are appended directly to this path.
    const std::string monthPath = monthFolderPath(folder, date) + "/";
    const std::string yearText = std::to_string(date.year);
    const std::string monthName = monthFolderName(date.month);
    const Dir dir(::opendir(monthPath.c_str()));
    if (!dir)
        return copies;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::optional<ConflictCopyName> name = conflictCopyNameOf(item->d_name);
        // An empty result from entryDateOf also differs from `date`, so a stem that is no entry of
        // this month is skipped. The file check comes last, which spares a system call for
        // ordinary entries.
        if (!name ||
            entryDateOf(yearText, monthName, name->stem + std::string(kExtension)) != date ||
            !isFile(dir.get(), item->d_name))
            continue;
        copies.push_back({date, monthPath + item->d_name, *name});
    }
    // readdir promises no order, so the oldest-first order comes from this sort alone.
    std::sort(copies.begin(), copies.end(), madeBefore);
    return copies;
}

std::vector<int> conflictDaysInMonth(const std::string& folder, int year, int month)
{
    if (!fileio::isUsablePath(folder))
        return {};
    // The callback answers for one folder item at a time: its day if it is a copy and a regular
    // file, otherwise nothing.
    return daysInMonthFolder(folder, year, month,
                             [](const std::string& yearText, const std::string& monthName,
                                DIR* monthFolder, const dirent* item) -> std::optional<EntryDate> {
                                 const std::optional<EntryDate> date =
                                     conflictCopyDateOf(yearText, monthName, item->d_name);
                                 if (date && isFile(monthFolder, item->d_name))
                                     return date;
                                 return std::nullopt;
                             });
}

bool retireConflictCopy(const std::string& folder, const ConflictCopy& copy)
{
    // The day and path are used as given, without reading the name again, so `copy` should come
    // from listConflictCopies. Errors and the "already gone" result pass straight through to the
    // caller.
    return retireToVersions(folder, copy.date, copy.path);
}

} // namespace pagewren
