#include "app/request_answerer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <system_error>
#include <vector>

namespace pagewren {

namespace {

using Clock = std::chrono::steady_clock;

// One request and one answer, each a single line. A request may carry the
// later start's activation token after one space.
constexpr char kShowRequest[] = "show";
constexpr const char (&kShownAnswer)[sizeof RequestAnswerer::kShownAnswer] =
    RequestAnswerer::kShownAnswer;
constexpr std::size_t kLongestRequest = sizeof kShowRequest + RequestAnswerer::kLongestToken + 1;
// How long accepting pauses when the process is out of descriptors or memory.
constexpr auto kOutOfResourcesPause = std::chrono::milliseconds(200);

struct Connection {
    int fd = -1;
    Clock::time_point deadline;
    std::string received;
};

int msUntil(Clock::time_point when)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 60'000)) + 1 : 0;
}

bool fromThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

enum class Reading { Waiting, Request, Drop };

// Takes what `connection` has sent so far; a whole request leaves its token
// in `token`.
Reading readFrom(Connection& connection, std::string& token)
{
    char buffer[kLongestRequest + 1];
    for (;;) {
        const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            connection.received.append(buffer, static_cast<std::size_t>(n));
            if (connection.received.size() > kLongestRequest)
                return Reading::Drop; // no request of ours is this long
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        return Reading::Drop; // hung up, or failed, before a whole request
    }
    const std::size_t end = connection.received.find('\n');
    if (end == std::string::npos)
        return Reading::Waiting;
    if (end + 1 != connection.received.size() ||
        !RequestAnswerer::parseRequest(connection.received.substr(0, end), token))
        return Reading::Drop;
    return Reading::Request;
}

} // namespace

bool RequestAnswerer::isPassableToken(const char* token)
{
    if (token == nullptr || *token == '\0')
        return false;
    const std::size_t length = std::strlen(token);
    if (length > kLongestToken)
        return false;
    return std::all_of(token, token + length, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x21 && byte <= 0x7e;
    });
}

std::string RequestAnswerer::requestFor(const std::string& token)
{
    std::string request = kShowRequest;
    if (isPassableToken(token.c_str()))
        request += " " + token;
    return request + "\n";
}

bool RequestAnswerer::parseRequest(const std::string& line, std::string& token)
{
    const std::string show = kShowRequest;
    if (line == show) {
        token.clear();
        return true;
    }
    if (line.size() <= show.size() + 1 || line.compare(0, show.size(), show) != 0 ||
        line[show.size()] != ' ')
        return false;
    std::string carried = line.substr(show.size() + 1);
    if (!isPassableToken(carried.c_str()))
        return false;
    token = std::move(carried);
    return true;
}

RequestAnswerer::RequestAnswerer(int listenFd, Received received)
    : listenFd_(listenFd), received_(std::move(received))
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    thread_ = std::thread([this] { serve(); });
}

RequestAnswerer::~RequestAnswerer()
{
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ::close(wakeFd_);
}

void RequestAnswerer::serve()
{
    std::deque<Connection> connections;
    // Kept free so that a diary out of descriptors can still take a request.
    int spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Accepting waits until then; the past when it does not wait.
    Clock::time_point pausedUntil{};
    const auto hangUp = [&](std::deque<Connection>::iterator at) {
        ::close(at->fd);
        if (spareFd < 0)
            spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        return connections.erase(at);
    };

    std::vector<pollfd> watched;
    for (;;) {
        const bool paused = Clock::now() < pausedUntil;
        watched.clear();
        watched.push_back({wakeFd_, POLLIN, 0});
        watched.push_back({paused ? -1 : listenFd_, POLLIN, 0});
        Clock::time_point next = Clock::now() + std::chrono::seconds(60);
        for (const Connection& connection : connections) {
            watched.push_back({connection.fd, POLLIN, 0});
            next = std::min(next, connection.deadline);
        }
        if (paused)
            next = std::min(next, pausedUntil);
        const int ready = ::poll(watched.data(), watched.size(), msUntil(next));
        if (ready < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0)
            break;

        // Requests first: a start that spoke is answered before newer
        // connections can push it out.
        std::size_t index = 2;
        for (auto at = connections.begin(); at != connections.end(); ++index) {
            if (watched[index].revents == 0) {
                at = Clock::now() >= at->deadline ? hangUp(at) : at + 1;
                continue;
            }
            std::string token;
            const Reading reading = readFrom(*at, token);
            if (reading == Reading::Waiting) {
                ++at;
                continue;
            }
            if (reading == Reading::Request) {
                // Confirmed even when coming forward fails: the error goes to
                // this diary's report, and a second diary would only compete.
                received_(token);
                (void)!::send(at->fd, kShownAnswer, sizeof kShownAnswer - 1,
                              MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            at = hangUp(at);
        }

        if (watched[1].revents == 0)
            continue;
        // At most one round of places per turn, so that each accepted start
        // is read before newer ones can take its place.
        for (std::size_t accepted = 0; accepted < kMostConnections; ++accepted) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                const bool outOfDescriptors = errno == EMFILE || errno == ENFILE;
                if (outOfDescriptors && spareFd >= 0) {
                    ::close(spareFd);
                    spareFd = -1;
                    continue;
                }
                // The start stays queued; trying again at once would spin.
                if (outOfDescriptors || errno == ENOBUFS || errno == ENOMEM)
                    pausedUntil = Clock::now() + kOutOfResourcesPause;
                break;
            }
            if (!fromThisUser(fd)) {
                ::close(fd);
                continue;
            }
            if (connections.size() >= kMostConnections)
                hangUp(connections.begin()); // the one that has waited longest
            connections.push_back({fd, Clock::now() + kRequestWait, {}});
        }
    }
    for (const Connection& connection : connections)
        ::close(connection.fd);
    if (spareFd >= 0)
        ::close(spareFd);
}

} // namespace pagewren
