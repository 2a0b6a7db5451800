#pragma once

#include <stdexcept>
#include <string>

namespace pagewren {

// The one error the storage layer raises. The functions below keep no state
// and may run on any thread. what() is the text shown to the
// user ("File not found", "Access denied", ...), without a final period.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the failing call was reading an existing file or creating and
// writing one. A missing path means "File not found" to a reader but a
// missing folder, hence "Invalid filename", to a writer.
enum class FileOperation { Read, Write };

// Maps an errno value to the message the user sees. The whole table lives
// here:
//   ENOENT, ENOTDIR        "File not found" on Read, "Invalid filename" on Write
//   ENAMETOOLONG           "Invalid filename"
//   EACCES, EPERM, EROFS, EISDIR, ETXTBSY, EBUSY,
//   EWOULDBLOCK (a lock held by another process)   "Access denied"
//   ENOSPC, EDQUOT, EFBIG  "Disk Full"
//   anything else          "Unknown Run-Time error : NNN", the errno value
//                          in at least three digits (EIO gives 005)
std::string fileErrorMessage(int errnoValue, FileOperation operation = FileOperation::Read);

// Throws FileError(fileErrorMessage(errnoValue, operation)).
[[noreturn]] void throwFileError(int errnoValue, FileOperation operation = FileOperation::Read);

} // namespace pagewren
