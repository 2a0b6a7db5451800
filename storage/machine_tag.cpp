/*
 * Keeps a short random id in a small file and caches it in one process-wide, mutex-guarded record.
 * Setting the path only resets that record; the file is touched when a tag is asked for. One
 * getter merely reads, the other also creates the file when it yields no valid tag. Failures,
 * exceptions included, come back to those who ask as an empty string.
 */
#include "storage/machine_tag.h"

#include "storage/file_io.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace pagewren {
namespace {

constexpr std::string_view kTagLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// The tag file and what was read of it, for the whole process.
struct KeptTag {
    std::mutex lock;
    std::string path;
    std::string tag; // "" until read or made
};

KeptTag& keptTag()
{
    static KeptTag kept;
    return kept;
}

// The tag in the file's first line, or "".
std::string readTag(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO of this name from blocking the open.
    const fileio::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    std::string bytes;
    if (!file || fileio::readAll(file.get(), bytes, 64) != 0)
        return {};
    // "ab12cd\n" gives "ab12cd"; without a line end, npos makes substr take everything.
    const std::string tag = bytes.substr(0, bytes.find_first_of("\r\n"));
    return isMachineTag(tag) ? tag : std::string();
}

std::string randomTag()
{
    unsigned char random[kMachineTagLength] = {};
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted, so the rest is requested
    // until the array is full.
    while (got < sizeof random) {
        const ssize_t read = ::getrandom(random + got, sizeof random - got, 0);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return {};
        got += static_cast<std::size_t>(read);
    }
    std::string tag;
    // The remainder picks the letter: byte 37 gives 37 % 36 = 1, "b".
    for (unsigned char byte : random)
        tag += kTagLetters[byte % kTagLetters.size()];
    return tag;
}

} // namespace

bool isMachineTag(std::string_view tag)
{
    return tag.size() == kMachineTagLength && std::all_of(tag.begin(), tag.end(), [](char c) {
               return kTagLetters.find(c) != std::string_view::npos;
           });
}

std::string loadMachineTag(const std::string& path)
{
    try {
        if (std::string tag = readTag(path); !tag.empty())
            return tag;
        const std::string tag = randomTag();
        if (tag.empty())
            return {};
        // Made only where none is: a second diary starting at the same moment
        // finds the first one's tag instead of replacing it.
        const fileio::FileStamp none = fileio::stampOf(path);
        try {
            fileio::replaceFile(path, {tag, "\n"}, fileio::TemporaryKind::Unnamed, std::nullopt,
                                none);
        } catch (const fileio::ChangedOnDisk&) {
        }
        // Read back rather than returning `tag`, since after ChangedOnDisk the file may hold
        // another process's tag.
        return readTag(path);
    } catch (...) {
        return {};
    }
}

void setMachineTagFile(std::string path)
{
    KeptTag& kept = keptTag();
    const std::lock_guard<std::mutex> guard(kept.lock);
    kept.path = std::move(path);
    // Forgets the old path's tag, so the next request reads the new file.
    kept.tag.clear();
}

std::string machineTag()
{
    try {
        KeptTag& kept = keptTag();
        const std::lock_guard<std::mutex> guard(kept.lock);
        // An empty result is not remembered as final: each call tries the file again until it
        // holds a tag.
        if (kept.tag.empty() && !kept.path.empty())
            kept.tag = readTag(kept.path);
        return kept.tag;
    } catch (...) {
        return {};
    }
}

std::string machineTagForNewVersion()
{
    try {
        KeptTag& kept = keptTag();
        const std::lock_guard<std::mutex> guard(kept.lock);
        // The mutex stays held while the file is made, so threads of this process agree on one
        // tag.
        if (kept.tag.empty() && !kept.path.empty())
            kept.tag = loadMachineTag(kept.path);
        return kept.tag;
    } catch (...) {
        return {};
    }
}

} // namespace pagewren
