// One diary per user and folder: where the diaries meet, the folder's name,
// the hand-over from a later start to the running diary, and the cases where
// it must hold all the same: a leftover socket, a stranger, connections that
// never speak, a diary out of file descriptors, a first start still loading,
// two starts at once, the same folder under another path.
#include "app/single_instance.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/x_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using pagewren::RendezvousFolder;
using pagewren::SingleInstance;
using pagewren::testing::TempDir;
namespace fs = std::filesystem;

using Claim = SingleInstance::Claim;
using Answer = SingleInstance::Answer;

// Runs `work` on another thread while this thread's event loop answers
// sockets, as the running diary's loop would; returns once `work` is done.
template <typename Work>
void whileServing(Work work)
{
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    const QDeadlineTimer deadline(30000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    // A request is passed to the loop before its answer goes out.
    QCoreApplication::processEvents();
}

// Serves the event loop for `duration`.
void serveFor(std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration.count());
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int connectTo(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// What came back on `fd` before the other end closed or `wait` passed.
std::string readUntilClosed(int fd, std::chrono::milliseconds wait = 3000ms)
{
    std::string answer;
    pollfd ready{fd, POLLIN, 0};
    char buffer[64];
    while (::poll(&ready, 1, static_cast<int>(wait.count())) > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    return answer;
}

// Connects by hand (the way any program can), sends `request` and returns
// what came back. "refused" when nothing listens.
std::string rawExchange(const std::string& path, const std::string& request)
{
    const int fd = connectTo(path);
    if (fd < 0)
        return "refused";
    // The other end may already have hung up: no SIGPIPE for that.
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const std::string answer = readUntilClosed(fd);
    ::close(fd);
    return answer;
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A rendezvous folder of this user's own (mode 0700) and a diary folder,
// both removed afterwards with whatever the case left in them.
class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest()
    {
        fs::create_directory(rendezvous_ / "run");
        ::chmod((rendezvous_ / "run").c_str(), 0700);
        fs::create_directory(diaries_ / "diary");
    }

    RendezvousFolder folder() const { return {rendezvous_ / "run", ""}; }
    std::string diaryName() const { return pagewren::singleInstanceName(diaries_ / "diary"); }
    std::unique_ptr<SingleInstance> start(std::chrono::milliseconds wait = 3000ms) const
    {
        return std::make_unique<SingleInstance>(folder(), diaryName(), wait);
    }

    TempDir rendezvous_;
    TempDir diaries_;
};

TEST(RendezvousFolderChoice, OnlyAFolderOfThisUsersOwnThatNobodyElseMayWriteTo)
{
    TempDir dir;
    const uid_t me = ::geteuid();
    const auto made = [&](const std::string& name, mode_t mode) {
        fs::create_directory(dir / name);
        ::chmod((dir / name).c_str(), mode);
        return dir / name;
    };
    const std::string runtime = made("runtime", 0700);
    const std::string open = made("open", 0777);
    const std::string link = dir / "runtime-link";
    fs::create_directory_symlink(runtime, link);
    const std::string gone = dir / "gone";
    const std::string fallbackParent = made("tmp", 0777);
    const std::string fallback = fallbackParent + "/pagewren-" + std::to_string(me);

    struct Case {
        const char* what;
        const char* runtimeDir;
        std::string expected;
    };
    const Case cases[] = {
        {"the runtime folder", runtime.c_str(), runtime},
        {"unset: a folder of our own beside the other users'", nullptr, fallback},
        {"relative", "runtime", fallback},
        {"writable by others", open.c_str(), fallback},
        {"a link", link.c_str(), fallback},
        {"missing", gone.c_str(), fallback},
    };
    for (const Case& c : cases) {
        const RendezvousFolder chosen =
            pagewren::chooseRendezvousFolder(c.runtimeDir, me, fallbackParent);
        EXPECT_EQ(chosen.path, c.expected) << c.what << ": " << chosen.problem;
        EXPECT_EQ(modeOf(chosen.path), 0700u) << c.what;
    }

    // What another user may have put there first is not ours to use.
    struct Squat {
        const char* what;
        std::function<void()> prepare;
        const char* problem;
    };
    const Squat squats[] = {
        {"a link to a folder of ours", [&] { fs::create_directory_symlink(runtime, fallback); },
         "it is a symbolic link"},
        {"a folder anyone may write to", [&] { made("tmp/pagewren-" + std::to_string(me), 0777); },
         "its mode is 0777, not 0700"},
        {"a file", [&] { pagewren::testing::writeBytes(fallback, ""); }, "it is not a folder"},
    };
    for (const Squat& s : squats) {
        fs::remove_all(fallback);
        s.prepare();
        const RendezvousFolder chosen =
            pagewren::chooseRendezvousFolder(nullptr, me, fallbackParent);
        EXPECT_EQ(chosen.path, "") << s.what;
        EXPECT_EQ(chosen.problem, "pagewren: cannot use " + fallback +
                                      " to keep one diary per folder: " + s.problem +
                                      "; this diary runs without that check")
            << s.what;
    }
    fs::remove_all(fallback);
    if (me == 0) {
        // Root can make a folder for nobody where the diary of root would be.
        made("tmp/pagewren-0", 0700);
        ASSERT_EQ(::chown(fallback.c_str(), pagewren::testing::kNobody, 0), 0);
        EXPECT_NE(pagewren::chooseRendezvousFolder(nullptr, me, fallbackParent)
                      .problem.find("it belongs to another user (uid 65534)"),
                  std::string::npos);
    }
}

TEST(SingleInstanceName, TheFolderItselfWhateverPathLeadsThere)
{
    TempDir dir;
    fs::create_directory(dir / "diary");
    fs::create_directory(dir / "other");
    fs::create_directory_symlink(dir / "diary", dir / "link");
    const std::string name = pagewren::singleInstanceName(dir / "diary");
    ASSERT_NE(name, "");
    struct Case {
        const char* what;
        std::string folder;
        bool same;
    };
    const Case cases[] = {
        {"through a link", dir / "link", true},
        {"spelt with a trailing slash and a dot", dir / "diary/./", true},
        {"another folder", dir / "other", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pagewren::singleInstanceName(c.folder) == name, c.same) << c.what;
    EXPECT_EQ(pagewren::singleInstanceName(dir / "gone"), "");

    // A renamed folder is still the same diary.
    fs::rename(dir / "diary", dir / "renamed");
    EXPECT_EQ(pagewren::singleInstanceName(dir / "renamed"), name);
}

TEST_F(SingleInstanceTest, ALaterStartHandsItsTokenToTheRunningDiaryAndEnds)
{
    auto first = start();
    ASSERT_EQ(first->claim(), Claim::First) << first->problem();
    EXPECT_EQ(first->problem(), "");
    std::vector<std::string> tokens;
    first->setShowRequestHandler([&](const std::string& token) { tokens.push_back(token); });
    EXPECT_TRUE(fs::is_socket(first->socketPath()));

    struct Case {
        const char* what;
        std::string token;
        std::string arrives;
    };
    const Case cases[] = {
        {"a Wayland token", "kwin-4711_TIME12345", "kwin-4711_TIME12345"},
        {"no token", "", ""},
        {"a token with a space is not passed on", "a b", ""},
        {"nor one with a line break", "a\nshow", ""},
    };
    for (const Case& c : cases) {
        const auto later = start();
        Claim claimed{};
        Answer answer{};
        whileServing([&] {
            claimed = later->claim();
            answer = later->askRunningToShow(c.token);
        });
        EXPECT_EQ(claimed, Claim::Running) << c.what;
        EXPECT_EQ(later->runningProcess(), ::getpid()) << c.what;
        EXPECT_EQ(answer, Answer::Shown) << c.what;
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"kwin-4711_TIME12345", "", "", ""}));

    // Gone with the running diary: the next start is the first again.
    const std::string path = first->socketPath();
    first.reset();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(start()->claim(), Claim::First);
}

TEST_F(SingleInstanceTest, ASocketLeftByAKilledDiaryIsReplacedOnce)
{
    // A diary killed while running leaves its socket file, with nobody behind it.
    const std::string path = folder().path + "/" + diaryName() + ".socket";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::is_socket(path));
    const auto first = start();
    EXPECT_EQ(first->claim(), Claim::First) << first->problem();
    EXPECT_EQ(first->problem(), "");
    // The replacement is the running diary, not another leftover.
    const auto later = start();
    Claim claimed{};
    whileServing([&] { claimed = later->claim(); });
    EXPECT_EQ(claimed, Claim::Running);
}

TEST_F(SingleInstanceTest, ABusyDiaryAnswersAtOnceAndComesForwardWhenItsLoopRuns)
{
    // The running diary's event loop does not run meanwhile (this thread
    // serves nobody), as while it loads a large entry: the later start is
    // answered all the same, and the window comes forward afterwards.
    const auto busy = start();
    ASSERT_EQ(busy->claim(), Claim::First);
    std::vector<std::string> tokens;
    busy->setShowRequestHandler([&tokens](const std::string& token) { tokens.push_back(token); });
    const auto later = start(2000ms);
    ASSERT_EQ(later->claim(), Claim::Running);
    EXPECT_EQ(later->askRunningToShow("token-1"), Answer::Shown);
    EXPECT_TRUE(tokens.empty()) << "handled off the window's thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(tokens, std::vector<std::string>{"token-1"});
}

TEST_F(SingleInstanceTest, AHungDiaryIsNotJoinedByASecond)
{
    // A diary that holds the name but never accepts (stopped, or hung as a
    // whole): the later start gives up, and the start-up step ends it
    // instead of starting a second diary.
    const std::string path = folder().path + "/" + diaryName() + ".socket";
    const int hung = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(hung, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(hung, 4), 0);
    const auto later = start(500ms);
    ASSERT_EQ(later->claim(), Claim::Running);
    EXPECT_EQ(later->askRunningToShow(""), Answer::NoAnswer);
    const auto again = start(500ms);
    EXPECT_EQ(pagewren::handOverToRunningDiary(*again, ""), 1);
    ::close(hung);
}

TEST_F(SingleInstanceTest, AHeldRendezvousEndsTheStartAndSaysWhoHoldsIt)
{
    // Another start (here this process, through a file of its own) holds the
    // lock under which the name is claimed, past the wait: running a diary
    // now could make it the second one.
    const std::string lockPath = folder().path + "/" + diaryName() + ".lock";
    const int holder = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const auto later = start(300ms);
    EXPECT_EQ(later->claim(), Claim::Held);
    EXPECT_NE(later->problem().find("process " + std::to_string(::getpid()) + " ("),
              std::string::npos)
        << later->problem();
    EXPECT_NE(later->problem().find("not starting a second diary"), std::string::npos)
        << later->problem();
    const auto again = start(300ms);
    EXPECT_EQ(pagewren::handOverToRunningDiary(*again, ""), 1);
    ::close(holder);

    // Once it is let go, the next start is the diary.
    const auto free = start(300ms);
    EXPECT_EQ(free->claim(), Claim::First);
}

TEST_F(SingleInstanceTest, NoTrustedFolderRunsAloneAndSaysWhy)
{
    SingleInstance alone({"", "pagewren: cannot use /tmp/pagewren-1000: it is a link"},
                         diaryName());
    EXPECT_EQ(alone.claim(), Claim::Alone);
    EXPECT_EQ(alone.problem(), "pagewren: cannot use /tmp/pagewren-1000: it is a link");
    EXPECT_EQ(pagewren::handOverToRunningDiary(alone, ""), std::nullopt);
}

TEST_F(SingleInstanceTest, AnythingButTheRequestIsDroppedUnanswered)
{
    const auto first = start();
    ASSERT_EQ(first->claim(), Claim::First);
    int shown = 0;
    first->setShowRequestHandler([&shown](const std::string&) { ++shown; });

    for (const std::string& request :
         {std::string("open /etc/passwd\n"), std::string(300, 'x'), std::string("sho\n"),
          std::string("show \n"), std::string("show a b\n"), std::string("show\nshow\n"),
          std::string("show\x01\n"), std::string("show")}) {
        std::string answer;
        whileServing([&] { answer = rawExchange(first->socketPath(), request); });
        EXPECT_EQ(answer, "") << "answered \"" << request << "\"";
    }
    EXPECT_EQ(shown, 0);

    // The same bytes as a later start sends are what it answers.
    std::string answer;
    whileServing([&] { answer = rawExchange(first->socketPath(), "show\n"); });
    EXPECT_EQ(answer, "shown\n");
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, ConnectionsThatNeverSpeakDoNotSilenceTheDiary)
{
    const auto first = start();
    ASSERT_EQ(first->claim(), Claim::First);
    // More silent connections than it serves at once, and more than its queue.
    std::vector<int> silent;
    for (std::size_t i = 0; i < SingleInstance::kMostConnections + 12; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, first->socketPath().data(), first->socketPath().size());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            silent.push_back(fd);
        else
            ::close(fd);
    }
    ASSERT_GE(silent.size(), SingleInstance::kMostConnections);

    // And more keep coming while a real start asks, each left silent.
    std::atomic<bool> asked = false;
    std::vector<int> flood;
    std::thread flooder([&] {
        while (!asked) {
            const int fd = connectTo(first->socketPath());
            if (fd >= 0)
                flood.push_back(fd);
            std::this_thread::sleep_for(1ms);
        }
    });
    const auto later = start(10000ms);
    Answer answer{};
    whileServing([&] {
        if (later->claim() == Claim::Running)
            answer = later->askRunningToShow("");
        asked = true;
    });
    flooder.join();
    for (int fd : flood)
        ::close(fd);
    EXPECT_EQ(answer, Answer::Shown);
    serveFor(SingleInstance::kRequestWait + 500ms);
    // Each silent one was hung up on after its wait.
    for (int fd : silent) {
        pollfd ready{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&ready, 1, 0), 1);
        char byte = 0;
        EXPECT_EQ(::read(fd, &byte, 1), 0);
        ::close(fd);
    }
}

TEST_F(SingleInstanceTest, ADiaryOutOfFileDescriptorsStillAnswers)
{
    const auto first = start();
    ASSERT_EQ(first->claim(), Claim::First);
    int shown = 0;
    first->setShowRequestHandler([&shown](const std::string&) { ++shown; });

    // Two later starts connected, and the thread that asks for them made,
    // before this process runs out; then every descriptor under a lowered
    // limit is taken.
    const auto one = start(5000ms);
    const auto two = start(5000ms);
    ASSERT_EQ(one->claim(), Claim::Running);
    ASSERT_EQ(two->claim(), Claim::Running);
    std::atomic<bool> exhausted = false;
    std::atomic<bool> done = false;
    Answer firstAnswer{}, secondAnswer{};
    std::thread asker([&] {
        exhausted.wait(false);
        firstAnswer = one->askRunningToShow("");
        secondAnswer = two->askRunningToShow("");
        done = true;
    });

    // No assertion may leave before the asker is joined.
    rlimit limit{};
    const bool known = ::getrlimit(RLIMIT_NOFILE, &limit) == 0;
    const rlimit saved = limit;
    int highest = 0;
    for (int fd = 0; fd < 4096; ++fd)
        if (::fcntl(fd, F_GETFD) != -1)
            highest = fd;
    limit.rlim_cur = static_cast<rlim_t>(highest + 64);
    const bool lowered = known && ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    std::vector<int> filler;
    for (int fd; lowered && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filler.push_back(fd);
    const int openError = errno;

    exhausted = true;
    exhausted.notify_one();
    const QDeadlineTimer deadline(30000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    for (int fd : filler)
        ::close(fd);
    if (lowered)
        ::setrlimit(RLIMIT_NOFILE, &saved);
    asker.join();

    ASSERT_TRUE(lowered);
    EXPECT_EQ(openError, EMFILE);
    EXPECT_EQ(firstAnswer, Answer::Shown);
    EXPECT_EQ(secondAnswer, Answer::Shown);
    EXPECT_EQ(shown, 2);
}

// Another user may neither steer this user's diary nor pose as it. In the
// user's own folder only root could put a stranger's socket; in a folder
// open to all, anyone can.
TEST_F(SingleInstanceTest, AnotherUserIsNeitherObeyedNorBelieved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a child as user nobody";
    TempDir shared;
    ::chmod(shared.path().c_str(), 0777);
    const RendezvousFolder open{shared.path(), ""};

    // A stranger listens under the diary's name first and answers like a diary.
    const std::string path = shared.path() + "/" + diaryName() + ".socket";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::thread stranger([&] {
        pagewren::testing::runUnprivileged([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.data(), path.size());
            const bool listening =
                fd >= 0 &&
                ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd, 4) == 0;
            (void)!::write(ready[1], listening ? "y" : "n", 1);
            pollfd incoming{fd, POLLIN, 0};
            if (listening && ::poll(&incoming, 1, 5000) > 0) {
                const int client = ::accept(fd, nullptr, nullptr);
                char request[16];
                (void)!::read(client, request, sizeof request);
                (void)!::send(client, "shown\n", 6, MSG_NOSIGNAL);
                ::close(client);
            }
            return std::string();
        });
        (void)!::write(ready[1], "x", 1); // also when the child never ran
    });
    char listening = 'n';
    (void)!::read(ready[0], &listening, 1);
    {
        SingleInstance diary(open, diaryName(), 1000ms);
        EXPECT_EQ(listening, 'y') << "the stranger could not listen";
        EXPECT_EQ(diary.claim(), Claim::First) << "a stranger's socket was taken for a diary";
        EXPECT_NE(diary.problem().find("was held by another user (uid 65534)"), std::string::npos)
            << diary.problem();

        // Now the stranger knocks on the real diary's socket.
        ::chmod(diary.socketPath().c_str(), 0777);
        int shown = 0;
        diary.setShowRequestHandler([&shown](const std::string&) { ++shown; });
        pagewren::testing::ChildResult knock;
        whileServing([&] {
            knock = pagewren::testing::runUnprivileged(
                [&] { return rawExchange(diary.socketPath(), "show\n"); });
        });
        EXPECT_TRUE(knock.ran) << knock.skipReason;
        EXPECT_EQ(knock.output, "") << "a stranger's request was answered";
        EXPECT_EQ(shown, 0) << "a stranger's request showed the window";
    }
    stranger.join();
    ::close(ready[0]);
    ::close(ready[1]);
}

// ---- the real program ------------------------------------------------------------

// The program started in `folder` on the offscreen platform with its own
// rendezvous folder; stopped at the end of the case.
class ProgramStarts : public SingleInstanceTest {
protected:
    void launch(desktop::Process& process, const std::string& folder, const std::string& log)
    {
        process.start({PAGEWREN_PROGRAM},
                      {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + folder_run(),
                       "HOME=" + diaries_.path(), "PATH=/usr/bin:/bin"},
                      folder, diaries_ / log);
    }
    std::string folder_run() const { return rendezvous_ / "run"; }
    std::string logOf(const std::string& log) const
    {
        return pagewren::testing::readBytesIfPresent(diaries_ / log).value_or("");
    }
    bool waitForSocket(desktop::Process& first)
    {
        const std::string socket = folder_run() + "/" + diaryName() + ".socket";
        const QDeadlineTimer deadline(30000);
        while (!fs::exists(socket) && first.running() && !deadline.hasExpired())
            std::this_thread::sleep_for(5ms);
        return fs::exists(socket);
    }
};

TEST_F(ProgramStarts, ASecondStartWhileTheFirstLoadsALargeEntryEndsWithoutADiaryOfItsOwn)
{
    // Today's entry of 30 MB in the diary folder named by the settings.
    const std::string diary = diaries_ / "diary";
    const std::string settings = "normal\r\n709\r\n344\r\n65280\r\n10\r\n-2147483643\r\n28\r\n"
                                 "-2147483640\r\n30\r\n10\r\n0\r\n" +
                                 diary + "/\r\n\r\n";
    pagewren::testing::writeBytes(diary + "/PagewrenSettings.txt", settings);
    const std::string line(99, 'w');
    std::string entry;
    entry.reserve(30'000'000);
    while (entry.size() < 30'000'000)
        entry += line + "\r\n";
    pagewren::testing::writeBytes(pagewren::testing::entryPathOf(diary + "/", QDate::currentDate()),
                                  entry);

    // The second starts the moment the first opens its settings file: it is
    // still loading then.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, diary.c_str(), IN_OPEN), 0);
    desktop::Process first, second;
    launch(first, diary, "first.log");
    bool opened = false;
    alignas(inotify_event) char events[4096];
    pollfd ready{watch, POLLIN, 0};
    while (!opened && ::poll(&ready, 1, 30000) > 0) {
        const ssize_t length = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opened =
                opened || (event->len > 0 && std::string(event->name) == "PagewrenSettings.txt");
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    ASSERT_TRUE(opened) << first.describe() << ": " << logOf("first.log");
    launch(second, diary, "second.log");
    ASSERT_TRUE(second.waitExit(60s)) << "a second diary runs beside the first";
    EXPECT_EQ(second.exitCode(), 0) << second.describe() << ": " << logOf("second.log");
    EXPECT_TRUE(first.running()) << first.describe() << ": " << logOf("first.log");
    first.stop();
}

TEST_F(ProgramStarts, StartsAtOnceEndWithExactlyOneDiary)
{
    const std::string diary = diaries_ / "diary";
    std::vector<std::unique_ptr<desktop::Process>> starts;
    for (int i = 0; i < 4; ++i) {
        starts.push_back(std::make_unique<desktop::Process>());
        launch(*starts.back(), diary, "start" + std::to_string(i) + ".log");
    }
    // All but one end with 0 once the one left has answered them.
    int ended = 0;
    const QDeadlineTimer deadline(90000);
    while (ended < 3 && !deadline.hasExpired()) {
        ended = 0;
        for (auto& process : starts)
            ended += process->running() ? 0 : 1;
        std::this_thread::sleep_for(20ms);
    }
    int running = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i]->running()) {
            ++running;
            continue;
        }
        EXPECT_EQ(starts[i]->exitCode(), 0)
            << starts[i]->describe() << ": " << logOf("start" + std::to_string(i) + ".log");
    }
    EXPECT_EQ(running, 1);
    for (auto& process : starts)
        process->stop();
}

TEST_F(ProgramStarts, TheSameFolderThroughABindMountIsTheSameDiary)
{
    const std::string diary = diaries_ / "diary";
    const std::string mounted = diaries_ / "mounted";
    fs::create_directory(mounted);
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to bind-mount a folder";
    if (::mount(diary.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    EXPECT_EQ(pagewren::singleInstanceName(mounted), diaryName());

    desktop::Process first, second;
    launch(first, diary, "first.log");
    const bool socketMade = waitForSocket(first);
    launch(second, mounted, "second.log");
    const bool secondEnded = second.waitExit(60s);
    first.stop();
    second.stop();
    ::umount2(mounted.c_str(), MNT_DETACH);
    ASSERT_TRUE(socketMade) << first.describe() << ": " << logOf("first.log");
    ASSERT_TRUE(secondEnded) << "a second diary runs in the mounted folder";
    EXPECT_EQ(second.exitCode(), 0) << second.describe() << ": " << logOf("second.log");
}

} // namespace
