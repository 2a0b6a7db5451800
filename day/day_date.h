#pragma once

#include "storage/entry_path.h"

#include <QDate>

#include <cstdint>

namespace pagewren {

// The calendar's dates and the entry store's, converted in one place each
// way. `date` is a valid date of the years 1 to 65535, as every day the
// calendar offers is.
inline EntryDate toEntryDate(const QDate& date)
{
    return {static_cast<std::uint16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
            static_cast<std::uint16_t>(date.day())};
}

inline QDate toQDate(EntryDate date)
{
    return QDate(date.year, date.month, date.day);
}

} // namespace pagewren
