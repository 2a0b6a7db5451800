/*
 * Turns the errno of a failed file call into the short text the user sees, and throws that text as
 * a FileError.
 */
#include "storage/file_error.h"

#include <cerrno>
#include <cstdio>

namespace pagewren {

std::string fileErrorMessage(int errnoValue, FileOperation operation)
{
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
        return operation == FileOperation::Read ? "File not found" : "Invalid filename";
    case ENAMETOOLONG:
        return "Invalid filename";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    // Two case labels of equal value do not compile, so this one exists only where the numbers
    // differ.
    case EAGAIN:
#endif
        return "Access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Disk Full";
    default:
        break;
    }
    // Room for the longest int, 11 characters with its sign, and the NUL; %03d pads but never
    // cuts, so 1234 stays whole.
    char number[16];
    std::snprintf(number, sizeof number, "%03d", errnoValue);
    return std::string("Unknown Run-Time error : ") + number;
}

void throwFileError(int errnoValue, FileOperation operation)
{
    throw FileError(fileErrorMessage(errnoValue, operation));
}

} // namespace pagewren
