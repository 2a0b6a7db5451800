#pragma once

#include "app/request_answerer.h"

#include <QObject>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pagewren {

// The folder where this user's diaries find each other: one that only the
// user can create files in, so that nobody else can claim a diary's name.
struct RendezvousFolder {
    // Without a trailing slash; empty when no folder can be trusted.
    std::string path;
    // Why not, as a line for the user, when `path` is empty.
    std::string problem;
};

// `runtimeDir` ($XDG_RUNTIME_DIR) when it is set, absolute, a folder (not a
// link) of `user` that no one else may write to, and short enough for a
// socket's name. Otherwise `fallbackParent`/pagewren-<user>, created with
// mode 0700 when missing and used only when it is a folder (not a link) owned
// by `user` with mode 0700 exactly. When neither will do, no folder and the
// reason: the diary then runs without its one-diary-per-folder check (it says
// so) rather than not at all, since anyone could make a start in /tmp fail.
RendezvousFolder chooseRendezvousFolder(const char* runtimeDir, uid_t user,
                                        const std::string& fallbackParent = "/tmp");

// The name of the diary whose working directory is `folder`, from the
// folder's device and inode: every path to one folder (links, bind mounts,
// a renamed parent) names the same diary. Empty when `folder` cannot be
// examined.
std::string singleInstanceName(const std::string& folder);

// The token a desktop gave this start for bringing a window to the front
// (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11), or "" when it
// gave none or one that cannot be passed on. Read it before the application
// object exists: Qt's X11 platform takes DESKTOP_STARTUP_ID for itself.
std::string activationTokenFromEnvironment();

// One diary per working directory. The first start binds a socket named
// after the folder in the rendezvous folder (the bind is the claim, made
// under a lock file beside it, so that a socket left by a killed diary is
// replaced by exactly one later start) and answers later starts on a thread
// of its own (RequestAnswerer), so a diary busy loading or saving still
// answers; the request itself reaches the window through the event loop. A
// later start asks it to come forward and ends before it reads or writes any
// file of the diary. Both ends check the other's user with the kernel's
// record of it. Lives on the user-interface thread.
class SingleInstance : public QObject {
public:
    // How long a later start waits for the running diary: long enough for
    // one that is still loading a large entry.
    static constexpr std::chrono::milliseconds kDefaultAnswerWait{15000};
    // How long the running diary gives a connection to send its request.
    static constexpr std::chrono::milliseconds kRequestWait = RequestAnswerer::kRequestWait;
    // Connections served at once; more wait in the kernel's queue.
    static constexpr std::size_t kMostConnections = RequestAnswerer::kMostConnections;

    enum class Claim {
        First,   // this start is the diary: it holds the name now
        Running, // a diary of this user holds the name: ask it to come forward
        Alone,   // no trustworthy rendezvous: run without the check (problem() says why)
        Held,    // another start held the rendezvous past the wait: end (problem() says who)
    };
    enum class Answer {
        Shown,    // the running diary came forward
        NoAnswer, // it holds the name but did not answer within the wait
        Gone,     // it ended meanwhile: claim again
    };

    SingleInstance(RendezvousFolder folder, std::string name,
                   std::chrono::milliseconds answerWait = kDefaultAnswerWait);
    // The rendezvous of this process: $XDG_RUNTIME_DIR or /tmp, and the
    // current working directory.
    static std::unique_ptr<SingleInstance> forThisProcess();
    // Stops answering and removes the socket file, when it is still ours.
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the name, or finds who holds it. Waits at most the answer wait
    // for another start in the middle of its own claim. Once First, the
    // application object must exist: requests are answered from its loop.
    Claim claim();
    // A warning for the user or, after Alone, the reason: "" when all is well.
    const std::string& problem() const { return problem_; }
    // The socket's path ("" without a rendezvous folder).
    const std::string& socketPath() const { return socketPath_; }

    // After Running: asks that diary to come forward, passing on
    // `activationToken` (may be ""). Blocks up to the answer wait.
    Answer askRunningToShow(const std::string& activationToken);
    // The process that held the name when claim() found it running.
    pid_t runningProcess() const { return runningProcess_; }

    // Runs for every request of a later start, inside the event loop, through
    // the handler guard, with the token that start brought ("" for none).
    // The start was answered already. Until one is set, requests are
    // confirmed and ignored.
    void setShowRequestHandler(std::function<void(const std::string&)> handler);

private:
    enum class Locking { Locked, Failed, Held };
    Locking lockRendezvous(int& lockFd);
    Claim claimLocked();
    bool listenHere();
    void deliverRequest(const std::string& token);

    RendezvousFolder folder_;
    std::string name_;
    std::string socketPath_;
    std::string lockPath_;
    std::chrono::milliseconds answerWait_;
    std::string problem_;

    // The later start's side.
    int peerFd_ = -1;
    pid_t runningProcess_ = 0;

    // The running diary's side.
    int listenFd_ = -1;
    ino_t socketInode_ = 0;
    std::unique_ptr<RequestAnswerer> answerer_;
    std::function<void(const std::string&)> showRequested_;
};

// The start-up step of main: claims the diary's name and, when a diary of
// this folder already runs, asks it to come forward. Returns the exit status
// when this start must end (0: the running diary came forward; 1: it did not
// answer, or another start held the rendezvous, said on stderr) and nothing
// when this start is the diary. Warnings
// (a rendezvous that cannot be trusted) go to stderr.
std::optional<int> handOverToRunningDiary(SingleInstance& instance,
                                          const std::string& activationToken);

} // namespace pagewren
