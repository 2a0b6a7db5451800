/*
 * Creates one folder on the first scratchFolder call and returns that same folder from then on.
 * The pointer to its name is shared with the exit handler that deletes it. The two file helpers
 * work on full paths and abort when a file cannot be opened.
 */
#include "tests/fuzz/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace pagewren::fuzzing {
namespace {

// Never destroyed, so the exit handler below can still use it.
std::string* folder = nullptr;

void removeFolder()
{
    // With an error_code a failed removal is reported here instead of thrown out of an exit
    // handler.
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
}

} // namespace

const std::string& scratchFolder()
{
    if (folder == nullptr) {
        const bool inMemory = ::access("/dev/shm", W_OK) == 0;
        std::string pattern = (inMemory ? std::filesystem::path("/dev/shm")
                                        : std::filesystem::temp_directory_path()) /
                              "pagewren-fuzz-XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern is the real path only after this call.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = new std::string(pattern);
        std::atexit(removeFolder);
    }
    return *folder;
}

void writeWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still shows in the check below.
    out.close();
    if (!out)
        std::abort();
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        std::abort();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace pagewren::fuzzing
