#include "app/single_instance.h"

#include "ui/handler_guard.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// One request and one answer, each a single line. A request may carry the
// later start's activation token after one space.
constexpr char kShowRequest[] = "show";
constexpr char kShownAnswer[] = "shown\n";
constexpr std::size_t kLongestToken = 200;
constexpr std::size_t kLongestRequest = sizeof kShowRequest + kLongestToken + 1;
// Starts queued in the kernel beyond the connections being served.
constexpr int kPendingConnections = 8;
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

bool isPassableToken(const char* token)
{
    if (token == nullptr || *token == '\0')
        return false;
    const std::size_t length = std::strlen(token);
    if (length > kLongestToken)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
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

std::optional<std::string> tokenOfRequest(const std::string& line)
{
    const std::string show = kShowRequest;
    if (line == show)
        return std::string();
    if (line.size() <= show.size() + 1 || line.compare(0, show.size(), show) != 0 ||
        line[show.size()] != ' ')
        return std::nullopt;
    const std::string token = line.substr(show.size() + 1);
    if (!isPassableToken(token.c_str()))
        return std::nullopt;
    return token;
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
        if (isPassableToken(token))
            return token;
    }
    return "";
}

struct SingleInstance::Connection {
    QSocketNotifier* readable = nullptr;
    QTimer* timeout = nullptr;
    std::string received;
};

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
    listenNotifier_.reset();
    while (!connections_.empty())
        dropConnection(connections_.begin()->first);
    closeDescriptor(peerFd_);
    if (listenFd_ >= 0) {
        // Removed only while it is still the one this diary bound: a later
        // start may have replaced a file it took for a leftover.
        struct stat st {};
        if (::lstat(socketPath_.c_str(), &st) == 0 && st.st_ino == socketInode_)
            ::unlink(socketPath_.c_str());
        closeDescriptor(listenFd_);
    }
    closeDescriptor(spareFd_);
}

bool SingleInstance::lockRendezvous(int& lockFd)
{
    // The lock file stays: removing it would let two starts lock two files.
    lockFd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        problem_ = "pagewren: cannot open " + lockPath_ + ": " + errorText(errno) +
                   "; this diary runs without the one-diary-per-folder check";
        return false;
    }
    const auto deadline = Clock::now() + answerWait_;
    while (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
            problem_ = "pagewren: another start held " + lockPath_ +
                       " too long; this diary runs without the one-diary-per-folder check";
            closeDescriptor(lockFd);
            return false;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    return true;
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
    if (!lockRendezvous(lockFd))
        return Claim::Alone;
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
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    listenNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(listenNotifier_.get(), &QSocketNotifier::activated, this,
            &SingleInstance::acceptConnections);
    return true;
}

SingleInstance::Answer SingleInstance::askRunningToShow(const std::string& activationToken)
{
    if (peerFd_ < 0)
        return Answer::NoAnswer;
    const auto deadline = Clock::now() + answerWait_;
    std::string request = kShowRequest;
    if (isPassableToken(activationToken.c_str()))
        request += " " + activationToken;
    request += "\n";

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
            if (answer.find('\n') != std::string::npos || answer.size() >= sizeof kShownAnswer) {
                result = answer == kShownAnswer ? Answer::Shown : Answer::NoAnswer;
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

void SingleInstance::acceptConnections()
{
    while (connections_.size() < kMostConnections) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            const bool outOfDescriptors = errno == EMFILE || errno == ENFILE;
            if (outOfDescriptors && spareFd_ >= 0) {
                closeDescriptor(spareFd_);
                continue;
            }
            if (outOfDescriptors || errno == ENOBUFS || errno == ENOMEM) {
                // The request stays queued; trying again at once would only
                // spin the event loop.
                pausedForDescriptors_ = true;
                QTimer::singleShot(std::chrono::milliseconds(200), this,
                                   &SingleInstance::resumeListening);
            }
            break;
        }
        ucred peer{};
        if (!peerOf(fd, peer) || peer.uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection->readable, &QSocketNotifier::activated, this,
                [this, fd] { readRequest(fd); });
        // A start that connects and says nothing is not waited for.
        connection->timeout = new QTimer(this);
        connection->timeout->setSingleShot(true);
        connect(connection->timeout, &QTimer::timeout, this, [this, fd] { dropConnection(fd); });
        connection->timeout->start(kRequestWait);
        connections_.emplace(fd, std::move(connection));
    }
    updateListening();
}

void SingleInstance::readRequest(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    char buffer[kLongestRequest + 1];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            connection.received.append(buffer, static_cast<std::size_t>(n));
            if (connection.received.size() > kLongestRequest) {
                dropConnection(fd); // no request of ours is this long
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        dropConnection(fd); // hung up, or failed, before a whole request
        return;
    }
    const std::size_t end = connection.received.find('\n');
    if (end == std::string::npos)
        return;
    const std::optional<std::string> token =
        end + 1 == connection.received.size() ? tokenOfRequest(connection.received.substr(0, end))
                                              : std::nullopt;
    if (!token) {
        dropConnection(fd);
        return;
    }
    // The handler may run a nested event loop (an error report): nothing of
    // this connection may fire meanwhile.
    connection.readable->setEnabled(false);
    connection.timeout->stop();
    if (showRequested_)
        guarded([this, &token] { showRequested_(*token); });
    // Confirmed even when coming forward failed: the error went to this
    // diary's report, and a second diary would only compete with it.
    (void)!::send(fd, kShownAnswer, sizeof kShownAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    dropConnection(fd);
}

void SingleInstance::dropConnection(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    // Called from these objects' own signals: they go once the signal is done.
    found->second->readable->setEnabled(false);
    found->second->readable->deleteLater();
    found->second->timeout->stop();
    found->second->timeout->deleteLater();
    connections_.erase(found);
    ::close(fd);
    if (spareFd_ < 0)
        spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    updateListening();
}

void SingleInstance::updateListening()
{
    if (listenNotifier_)
        listenNotifier_->setEnabled(!pausedForDescriptors_ &&
                                    connections_.size() < kMostConnections);
}

void SingleInstance::resumeListening()
{
    pausedForDescriptors_ = false;
    if (spareFd_ < 0)
        spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    updateListening();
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
