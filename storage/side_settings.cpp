/*
 * Reads a one-line value with a single read under a shared lock, and writes it back by replacing
 * the whole file.
 */
#include "storage/side_settings.h"

#include "storage/file_io.h"

#include <unistd.h>

namespace pagewren {

std::string readSideValue(const std::string& path)
{
    fileio::OpenResult opened = fileio::openForReading(path, fileio::Lock::Shared);
    if (!opened.fd)
        return {};
    char buffer[256];
    const ssize_t got = ::read(opened.fd.get(), buffer, sizeof buffer);
    if (got <= 0)
        return {};
    std::string value(buffer, static_cast<std::size_t>(got));
    // Cuts at the first CR or LF, so "de_DE\r\n" gives "de_DE"; without either, all bytes read are
    // kept.
    const std::size_t end = value.find_first_of("\r\n");
    if (end != std::string::npos)
        value.resize(end);
    return value;
}

void writeSideValue(const std::string& path, const std::string& value)
{
    fileio::replaceFile(path, {value, "\r\n"});
}

} // namespace pagewren
