#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace pagewren {

// The running diary's side of the rendezvous socket, on a thread of its own:
// a later start is answered within its request wait even while the window's
// thread is busy (loading or saving a large entry, a question on the screen).
// Accepts connections of this user only, reads one request line from each,
// and for a well-formed one first hands the start's activation token to
// `received` (called on the answerer's thread) and then answers "shown". A
// connection that says nothing gives way to newer ones: when all places are
// taken, the one that has waited longest is hung up on, so a flood of silent
// connections cannot keep a real start out. No Qt here.
class RequestAnswerer {
public:
    using Received = std::function<void(const std::string& token)>;

    // How long a connection may take to send its request.
    static constexpr std::chrono::milliseconds kRequestWait{1000};
    // Connections served at once; more wait in the kernel's queue.
    static constexpr std::size_t kMostConnections = 8;
    // Starts queued in the kernel beyond the connections being served, for
    // the listen() of the socket this serves.
    static constexpr int kPendingConnections = 16;

    // Serves `listenFd` (bound, listening, non-blocking; stays the caller's
    // and must outlive this) until destroyed.
    RequestAnswerer(int listenFd, Received received);
    // Stops the thread and hangs up on every connection.
    ~RequestAnswerer();
    RequestAnswerer(const RequestAnswerer&) = delete;
    RequestAnswerer& operator=(const RequestAnswerer&) = delete;

    // What a later start sends, with its token when it can travel, and the
    // running diary's whole answer.
    static std::string requestFor(const std::string& token);
    static constexpr char kShownAnswer[] = "shown\n";
    // Whether a request line is one of ours; its token ("" for none) then.
    static bool parseRequest(const std::string& line, std::string& token);
    // Whether `token` can travel in a request: printable ASCII without
    // spaces, at most kLongestToken bytes.
    static bool isPassableToken(const char* token);
    static constexpr std::size_t kLongestToken = 200;

private:
    void serve();

    int listenFd_;
    int wakeFd_ = -1;
    Received received_;
    std::thread thread_;
};

} // namespace pagewren
