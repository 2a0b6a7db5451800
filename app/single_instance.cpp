#include "app/single_instance.h"

#include "ui/handler_guard.h"

#include <QMetaObject>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace pagewren {

namespace {

using Clock = std::chrono::steady_clock;

// Starts queued in the kernel beyond the connections being served.
constexpr int kPendingConnections = RequestAnswerer::kPendingConnections;
// Room a socket's name needs after its folder: "/pagewren-<dev>-<ino>.socket".
constexpr std::size_t kNameRoom = 1 + 9 + 16 + 1 + 16 + 7;
constexpr auto kRetryPause = std::chrono::milliseconds(10);

std::string errorText(int error)
{
    return std::strerror(error);
}

std::string octalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why `path` is not a folder only `user` can create files in; "" when it is.
std::string distrust(const std::string& path, uid_t user, mode_t requiredMode)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "cannot examine it: " + errorText(errno);
    if (S_ISLNK(st.st_mode))
        return "it is a symbolic link";
    if (!S_ISDIR(st.st_mode))
        return "it is not a folder";
    if (st.st_uid != user)
        return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    const bool modeFits =
        requiredMode != 0 ? (st.st_mode & 07777) == requiredMode : (st.st_mode & 077) == 0;
    if (!modeFits)
        return "its mode is " + octalMode(st.st_mode) + ", not 0700";
    return "";
}

bool fitsSocketName(const std::string& folder)
{
    return folder.size() + kNameRoom < sizeof(sockaddr_un::sun_path);
}

sockaddr_un addressOf(const std::string& path, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return address;
}

// The user and process at the other end, as the kernel recorded them when
// the connection was made: a socket file can be reached by anyone its
// folder lets in, so the name alone proves nothing.
bool peerOf(int fd, ucred& peer)
{
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer;
}

int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false when it passed.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd ready{fd, events, 0};
        const int n = ::poll(&ready, 1, remainingMs(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// "process <pid> (<name>)" for the process holding a whole-file lock on
// `fd`'s file, as the kernel lists it; "" when it cannot be told.
std::string lockHolderOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return "";
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr)
        return "";
    // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:56789 0 EOF"; a waiter's line has
    // "->" after the number.
    char line[256];
    long holder = 0;
    while (holder <= 0 && std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[16], mode[16], access[16];
        long pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::strstr(line, "->") == nullptr &&
            std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid,
                        &major, &minor, &inode) == 7 &&
            std::strcmp(kind, "FLOCK") == 0 && inode == st.st_ino && major == ::major(st.st_dev) &&
            minor == ::minor(st.st_dev))
            holder = pid;
    }
    std::fclose(locks);
    if (holder <= 0)
        return "";
    std::string name;
    if (std::FILE* comm = std::fopen(("/proc/" + std::to_string(holder) + "/comm").c_str(), "re")) {
        char text[64] = {};
        if (std::fgets(text, sizeof text, comm) != nullptr)
            name = text;
        std::fclose(comm);
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.pop_back();
    }
    return "process " + std::to_string(holder) + (name.empty() ? "" : " (" + name + ")");
}

} // namespace

RendezvousFolder chooseRendezvousFolder(const char* runtimeDir, uid_t user,
                                        const std::string& fallbackParent)
{
    if (runtimeDir != nullptr && runtimeDir[0] == '/' && fitsSocketName(runtimeDir) &&
        distrust(runtimeDir, user, 0).empty()) {
        std::string path = runtimeDir;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return {path, ""};
    }
    const std::string fallback = fallbackParent + "/pagewren-" + std::to_string(user);
    if (!fitsSocketName(fallback))
        return {"", "pagewren: cannot use " + fallback +
                        " to keep one diary per folder: its name is too long; this diary runs "
                        "without that check"};
    // A folder made here is ours; one found here is checked like any other,
    // since anyone may have made it first.
    if (::mkdir(fallback.c_str(), 0700) == 0)
        ::chmod(fallback.c_str(), 0700);
    const std::string why = distrust(fallback, user, 0700);
    if (!why.empty())
        return {"", "pagewren: cannot use " + fallback + " to keep one diary per folder: " + why +
                        "; this diary runs without that check"};
    return {fallback, ""};
}

std::string singleInstanceName(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return "";
    char name[64];
    std::snprintf(name, sizeof name, "pagewren-%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return name;
}

std::string activationTokenFromEnvironment()
{
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = std::getenv(variable);
        if (RequestAnswerer::isPassableToken(token))
            return token;
    }
    return "";
}

SingleInstance::SingleInstance(RendezvousFolder folder, std::string name,
                               std::chrono::milliseconds answerWait)
    : folder_(std::move(folder)), name_(std::move(name)), answerWait_(answerWait)
{
    if (!folder_.path.empty() && !name_.empty()) {
        socketPath_ = folder_.path + "/" + name_ + ".socket";
        lockPath_ = folder_.path + "/" + name_ + ".lock";
    }
}

std::unique_ptr<SingleInstance> SingleInstance::forThisProcess()
{
    return std::make_unique<SingleInstance>(
        chooseRendezvousFolder(std::getenv("XDG_RUNTIME_DIR"), ::geteuid()),
        singleInstanceName("."));
}

SingleInstance::~SingleInstance()
{
    answerer_.reset();
    closeDescriptor(peerFd_);
    if (listenFd_ >= 0) {
        // Removed only while it is still the one this diary bound: a later
        // start may have replaced a file it took for a leftover.
        struct stat st {};
        if (::lstat(socketPath_.c_str(), &st) == 0 && st.st_ino == socketInode_)
            ::unlink(socketPath_.c_str());
        closeDescriptor(listenFd_);
    }
}

SingleInstance::Locking SingleInstance::lockRendezvous(int& lockFd)
{
    // The lock file stays: removing it would let two starts lock two files.
    lockFd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        problem_ = "pagewren: cannot open " + lockPath_ + ": " + errorText(errno) +
                   "; this diary runs without the one-diary-per-folder check";
        return Locking::Failed;
    }
    const auto deadline = Clock::now() + answerWait_;
    while (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            problem_ = "pagewren: cannot lock " + lockPath_ + ": " + errorText(errno) +
                       "; this diary runs without the one-diary-per-folder check";
            closeDescriptor(lockFd);
            return Locking::Failed;
        }
        if (Clock::now() >= deadline) {
            // Whoever holds it may be claiming the name this very moment: a
            // diary started now could be the second one.
            const std::string holder = lockHolderOf(lockFd);
            problem_ = "pagewren: " + (holder.empty() ? std::string("another program") : holder) +
                       " has held " + lockPath_ + " for more than " +
                       std::to_string((answerWait_.count() + 999) / 1000) +
                       " s; not starting a second diary beside the one it may be starting";
            closeDescriptor(lockFd);
            return Locking::Held;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    return Locking::Locked;
}

SingleInstance::Claim SingleInstance::claim()
{
    closeDescriptor(peerFd_);
    runningProcess_ = 0;
    if (listenFd_ >= 0)
        return Claim::First;
    if (socketPath_.empty()) {
        problem_ = !folder_.problem.empty()
                       ? folder_.problem
                       : "pagewren: cannot examine the diary's folder; this diary runs without "
                         "the one-diary-per-folder check";
        return Claim::Alone;
    }
    int lockFd = -1;
    switch (lockRendezvous(lockFd)) {
    case Locking::Locked:
        break;
    case Locking::Failed:
        return Claim::Alone;
    case Locking::Held:
        return Claim::Held;
    }
    const Claim claimed = claimLocked();
    closeDescriptor(lockFd);
    return claimed;
}

SingleInstance::Claim SingleInstance::claimLocked()
{
    const auto deadline = Clock::now() + answerWait_;
    // Twice at most: the second bind follows the removal of a leftover.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (listenHere())
            return Claim::First;
        if (errno != EADDRINUSE) {
            problem_ = "pagewren: cannot make " + socketPath_ + ": " + errorText(errno) +
                       "; this diary runs without the one-diary-per-folder check";
            return Claim::Alone;
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            problem_ = "pagewren: cannot make a socket: " + errorText(errno) +
                       "; this diary runs without the one-diary-per-folder check";
            return Claim::Alone;
        }
        socklen_t length = 0;
        const sockaddr_un address = addressOf(socketPath_, length);
        int result = -1;
        // A full queue means a diary that listens but is busy: wait for room.
        while ((result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length)) != 0 &&
               (errno == EAGAIN || errno == EINTR) && Clock::now() < deadline)
            std::this_thread::sleep_for(kRetryPause);
        if (result == 0) {
            ucred peer{};
            if (peerOf(fd, peer) && peer.uid == ::geteuid()) {
                peerFd_ = fd;
                runningProcess_ = peer.pid;
                return Claim::Running;
            }
            // Only root can have put another user's socket in a folder of
            // ours; whatever it is, it is not this user's diary.
            problem_ = "pagewren: " + socketPath_ + " was held by another user (uid " +
                       std::to_string(peer.uid) + "); this diary replaced it";
        } else if (errno == EAGAIN) {
            ::close(fd);
            return Claim::Running; // it is there, and askRunningToShow says it did not answer
        } else if (errno != ECONNREFUSED && errno != ENOENT) {
            problem_ = "pagewren: cannot reach " + socketPath_ + ": " + errorText(errno) +
                       "; this diary runs without the one-diary-per-folder check";
            ::close(fd);
            return Claim::Alone;
        }
        ::close(fd);
        // Nobody listens: the leftover of a diary that ended without removing
        // it. Under the lock no other start can be replacing it at once.
        ::unlink(socketPath_.c_str());
    }
    problem_ = "pagewren: cannot take " + socketPath_ +
               "; this diary runs without the one-diary-per-folder check";
    return Claim::Alone;
}

bool SingleInstance::listenHere()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    socklen_t length = 0;
    const sockaddr_un address = addressOf(socketPath_, length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(fd, kPendingConnections) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    struct stat st {};
    if (::lstat(socketPath_.c_str(), &st) == 0)
        socketInode_ = st.st_ino;
    listenFd_ = fd;
    answerer_ = std::make_unique<RequestAnswerer>(
        fd, [this](const std::string& token) { deliverRequest(token); });
    return true;
}

SingleInstance::Answer SingleInstance::askRunningToShow(const std::string& activationToken)
{
    if (peerFd_ < 0)
        return Answer::NoAnswer;
    const auto deadline = Clock::now() + answerWait_;
    const std::string request = RequestAnswerer::requestFor(activationToken);

    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n =
            ::send(peerFd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            closeDescriptor(peerFd_);
            return Answer::Gone;
        }
        if (!waitFor(peerFd_, POLLOUT, deadline)) {
            closeDescriptor(peerFd_);
            return Answer::NoAnswer;
        }
    }

    std::string answer;
    char buffer[16];
    Answer result = Answer::NoAnswer;
    for (;;) {
        if (!waitFor(peerFd_, POLLIN, deadline))
            break;
        const ssize_t n = ::recv(peerFd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
            if (answer.find('\n') != std::string::npos ||
                answer.size() >= sizeof RequestAnswerer::kShownAnswer) {
                result = answer == RequestAnswerer::kShownAnswer ? Answer::Shown : Answer::NoAnswer;
                break;
            }
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Hung up without an answer: it ended, or dropped a request it could
        // not take as its owner's.
        result = answer.empty() ? Answer::Gone : Answer::NoAnswer;
        break;
    }
    closeDescriptor(peerFd_);
    return result;
}

void SingleInstance::setShowRequestHandler(std::function<void(const std::string&)> handler)
{
    showRequested_ = std::move(handler);
}

void SingleInstance::deliverRequest(const std::string& token)
{
    // On the answerer's thread: the window comes forward from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this, token] {
            if (showRequested_)
                guarded([this, &token] { showRequested_(token); });
        },
        Qt::QueuedConnection);
}

std::optional<int> handOverToRunningDiary(SingleInstance& instance,
                                          const std::string& activationToken)
{
    // A diary that ends while it is asked frees the name: claim it again.
    for (int round = 0; round < 3; ++round) {
        switch (instance.claim()) {
        case SingleInstance::Claim::First:
        case SingleInstance::Claim::Alone:
            if (!instance.problem().empty())
                std::fprintf(stderr, "%s\n", instance.problem().c_str());
            return std::nullopt;
        case SingleInstance::Claim::Held:
            std::fprintf(stderr, "%s\n", instance.problem().c_str());
            return 1;
        case SingleInstance::Claim::Running:
            break;
        }
        const pid_t running = instance.runningProcess();
        switch (instance.askRunningToShow(activationToken)) {
        case SingleInstance::Answer::Shown:
            return 0;
        case SingleInstance::Answer::Gone:
            continue;
        case SingleInstance::Answer::NoAnswer:
            std::fprintf(stderr,
                         "pagewren: the diary of this folder is already running%s but did not "
                         "answer in time; not starting a second one\n",
                         running > 0 ? (" (process " + std::to_string(running) + ")").c_str() : "");
            return 1;
        }
    }
    std::fprintf(stderr, "pagewren: the diary of this folder kept ending while this start asked "
                         "it to come forward; start it again\n");
    return 1;
}

} // namespace pagewren
