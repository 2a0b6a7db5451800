#pragma once

#include <string>
#include <vector>

namespace pagewren {

// The days of one month that have an entry, ascending, found with a single
// listing of the month's folder (see entryPath for the naming). A day counts
// when its file name is exactly the one loading opens and it is a regular
// file, a link to one included; a folder or anything else named like an
// entry is not an entry. A month folder that is missing or cannot be listed
// yields no days: the marks are a hint, never an error.
std::vector<int> entryDaysInMonth(const std::string& folder, int year, int month);

// The day of the month that `fileName` is the entry file of ("2012-09-05.txt"
// is day 5 of September 2012), or 0 when it names no real day of that month.
int entryDayOfFileName(const std::string& fileName, int year, int month);

// 28 to 31; 0 for a month outside 1-12.
int daysInMonth(int year, int month);

} // namespace pagewren
