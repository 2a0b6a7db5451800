#pragma once

// A private folder for the files one fuzzing process reads and writes,
// removed when the process exits normally. It lives in memory (/dev/shm)
// where there is one, because every save syncs to disk and the fuzzers save
// thousands of times a second.

#include <string>

namespace pagewren::fuzzing {

const std::string& scratchFolder();

// Replaces the file at `path` with `bytes`; aborts when that fails, since
// every later check would be meaningless.
void writeWholeFile(const std::string& path, const std::string& bytes);
std::string readWholeFile(const std::string& path);

} // namespace pagewren::fuzzing
