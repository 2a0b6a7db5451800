#pragma once

#include <stdexcept>
#include <string>

namespace pagewren {

// The one error the storage layer raises. what() is the text shown to the
// user ("File not found", "Access denied", ...), without a final period.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Maps an errno value to the message the user sees:
// "File not found", "Access denied", "Invalid filename", "Disk Full",
// or "Unknown Run-Time error : NNN" for the rest.
std::string fileErrorMessage(int errnoValue);

// Throws FileError(fileErrorMessage(errnoValue)).
[[noreturn]] void throwFileError(int errnoValue);

} // namespace pagewren
