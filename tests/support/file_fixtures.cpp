/*
 * Gives tests real files, real locks and real child processes to work against. Code that must
 * change its whole process, by dropping privileges or limiting file sizes, can run in a forked
 * child, whose text returns through a pipe behind a one-byte marker. The lock holder is also a
 * forked child, but it stays alive until its owner closes a second pipe. Both rely on end of file,
 * so each side has to close the pipe ends it does not use. The file size limit and the system call
 * filter act on the calling process itself.
 */
#include "tests/support/file_fixtures.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pagewren::testing {
namespace {

// A write may take only part of the text, so the loop goes on from what was accepted. A failure is
// not reported: the reader just gets a shorter text.
void writeAllTo(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
}

// Returns at end of file, which comes only when every copy of the pipe's write end is closed. A
// caller that kept its own copy open would wait here forever.
std::string readAllFrom(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Forks; the child runs `body` (after `prepare`, whose non-empty result is
// an error reported with the marker byte 1) and sends its text back.
std::string forkAndCollect(const std::function<std::string()>& prepare,
                           const std::function<std::string()>& body, bool& prepared)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string reply;
        try {
            const std::string problem = prepare();
            // A body returning "ok" sends "0ok", which the parent turns into prepared = true and
            // the text "ok".
            reply = problem.empty() ? "0" + body() : "1" + problem;
        } catch (const std::exception& error) {
            reply = std::string("0uncaught: ") + error.what();
        }
        // _exit() follows instead of a return, so the child runs none of the destructors it
        // inherited. A TempDir of the test would otherwise be deleted by the child while the
        // parent still uses it.
        writeAllTo(pipeFds[1], reply);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // Read before waiting for the child: a reply larger than the pipe's buffer would block the
    // child in write() while the parent sat in waitpid().
    std::string reply = readAllFrom(pipeFds[0]);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that gets to answer sends at least the marker, so an empty reply means it ended
    // early, for example killed by SIGXFSZ inside the body.
    if (reply.empty())
        throw std::runtime_error("child ended without an answer");
    prepared = reply[0] == '0';
    return reply.substr(1);
}

} // namespace

TempDir::TempDir()
{
    // mkdtemp() replaces the six X in place, so it needs a buffer it may write to, and the string
    // then holds the real path.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pagewren-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp() creates the folder with mode 0700, which the chmod() below opens to other users.
    path_ = pattern;
    ::chmod(path_.c_str(), 0755);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Put write permission back on anything a test locked down.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator enters a folder only on the next increment, so the mode is repaired just in
        // time to list it. Links are left out because chmod() follows them and would alter a
        // folder elsewhere.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            ::chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(const std::string& name) const
{
    return path_ + "/" + name;
}

std::string readBytes(const std::string& path)
{
    std::optional<std::string> bytes = readBytesIfPresent(path);
    if (!bytes)
        throw std::runtime_error("cannot read " + path);
    return *std::move(bytes);
}

std::optional<std::string> readBytesIfPresent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives an empty string, which differs from no value.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // A bare file name has an empty parent path, for which there is no folder to create.
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors that the stream's destructor would swallow, such as a full
    // disk. The same test catches a failed open or write, as the stream stays in its failed state.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path)
{
    // lstat() does not follow links, so a dangling link exists here, while isDirectory() follows a
    // link to its target.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Returns only after the child has tried to take the lock, so holding() is settled from the start.
// The child reports through one pipe and waits on the other.
LockHolder::LockHolder(const std::string& path, int lockOperation)
{
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // Opened in the child because a flock() lock belongs to the open file, and a descriptor
        // inherited from the parent would share it. The file must already exist.
        const int fd = ::open(path.c_str(), O_RDONLY);
        const char answer = fd >= 0 && ::flock(fd, lockOperation | LOCK_NB) == 0 ? 'y' : 'n';
        writeAllTo(ready[1], std::string(1, answer));
        ::close(ready[1]);
        char ignored;
        // Nothing is ever written to this pipe; the read ends when the parent's end closes, in the
        // destructor or because the parent died. Exiting then drops the lock.
        while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    releaseFd_ = release[1];
    holding_ = readAllFrom(ready[0]) == "y";
    ::close(ready[0]);
}

// Waiting for the child makes sure the lock is gone once the destructor returns.
LockHolder::~LockHolder()
{
    ::close(releaseFd_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

ChildResult runUnprivileged(const std::function<std::string()>& body)
{
    ChildResult result;
    auto drop = []() -> std::string {
        if (::geteuid() != 0)
            return {};
        // The order matters: groups and group id can be changed only while still root, so the user
        // id goes last.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return "running as root and cannot switch to user nobody (65534)";
        return {};
    };
    std::string text = forkAndCollect(drop, body, result.ran);
    if (result.ran)
        result.output = text;
    else
        result.skipReason = text;
    return result;
}

bool giveToUnprivilegedUser(const std::string& path)
{
    return ::geteuid() != 0 || ::chown(path.c_str(), kNobody, kNobody) == 0;
}

std::string runInChild(const std::function<std::string()>& body)
{
    bool prepared = false;
    return forkAndCollect([] { return std::string(); }, body, prepared);
}

void failSystemCallFromNowOn(long systemCall, int error)
{
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif
    const auto u16 = [](unsigned value) { return static_cast<std::uint16_t>(value); };
    const auto u32 = [](long value) { return static_cast<std::uint32_t>(value); };
    // Numbers differ between architectures, so the architecture is compared first: a match skips
    // one instruction to the number check, anything else falls into "allow". A matching number
    // falls into the errno return, any other skips it. The mask keeps the error within the low 16
    // bits, away from the action bits.
    sock_filter program[] = {
        {u16(BPF_LD | BPF_W | BPF_ABS), 0, 0, u32(offsetof(seccomp_data, arch))},
        {u16(BPF_JMP | BPF_JEQ | BPF_K), 1, 0, kArch},
        {u16(BPF_RET | BPF_K), 0, 0, SECCOMP_RET_ALLOW},
        {u16(BPF_LD | BPF_W | BPF_ABS), 0, 0, u32(offsetof(seccomp_data, nr))},
        {u16(BPF_JMP | BPF_JEQ | BPF_K), 0, 1, u32(systemCall)},
        {u16(BPF_RET | BPF_K), 0, 0, SECCOMP_RET_ERRNO | (u32(error) & SECCOMP_RET_DATA)},
        {u16(BPF_RET | BPF_K), 0, 0, SECCOMP_RET_ALLOW},
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    // Without no_new_privs the kernel refuses a filter from an unprivileged process.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        throw std::runtime_error("the system refuses a seccomp filter");
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes, Overstep overstep)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("getrlimit failed");
    previousLimit_ = limit.rlim_cur;
    // Only the soft limit moves, so the destructor can raise it again without privileges. Asking
    // for more than the hard limit makes setrlimit() fail.
    limit.rlim_cur = bytes;
    previousAction_ = std::signal(SIGXFSZ, overstep == Overstep::Fails ? SIG_IGN : SIG_DFL);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        // Undone by hand, since the destructor does not run for an object whose constructor
        // throws.
        std::signal(SIGXFSZ, previousAction_);
        throw std::runtime_error("setrlimit failed");
    }
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousLimit_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Restored after the limit is lifted, so a write in between cannot meet the old action with
    // the small limit still in force.
    std::signal(SIGXFSZ, previousAction_);
}

} // namespace pagewren::testing
