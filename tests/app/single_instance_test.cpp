// One diary per user and working directory: the socket's name, the hand-over
// from a second start to the first, and the cases where the second must start
// on its own (nobody there, a hung first start) or must not believe or obey a
// stranger.
#include "app/single_instance.h"

#include "tests/support/file_fixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using pagewren::SingleInstance;
using pagewren::singleInstanceKey;

// A key no other test (or running diary) uses.
QString freshKey()
{
    static QTemporaryDir dir;
    static int serial = 0;
    return singleInstanceKey(dir.path() + QStringLiteral("/case-%1").arg(++serial), ::geteuid());
}

// Runs `work` on another thread while this thread's event loop answers
// sockets, as the first diary's loop would; returns once `work` is done.
template <typename Work>
void whileServing(Work work)
{
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    const QDeadlineTimer deadline(20000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
}

// Connects to an abstract socket by hand (the way any process on the machine
// can), sends `request` and returns what came back before the other end
// closed or two seconds passed. "refused" when nothing listens.
std::string rawExchange(const std::string& key, const std::string& request)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "no socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, key.data(), key.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return "refused";
    }
    // The other end may already have hung up: no SIGPIPE for that.
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    pollfd ready{fd, POLLIN, 0};
    char buffer[64];
    while (::poll(&ready, 1, 2000) > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
}

TEST(SingleInstanceKey, OnePerUserAndResolvedFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString diary = dir.filePath("diary");
    const QString other = dir.filePath("other");
    ASSERT_TRUE(QDir().mkpath(diary));
    ASSERT_TRUE(QDir().mkpath(other));
    std::filesystem::create_directory_symlink(diary.toStdString(),
                                              dir.filePath("link").toStdString());

    const QString key = singleInstanceKey(diary, 1000);
    struct Case {
        const char* what;
        QString folder;
        uid_t user;
        bool same;
    };
    const Case cases[] = {
        {"the same folder through a link", dir.filePath("link"), 1000, true},
        {"the same folder spelt with a trailing slash and a dot", diary + "/./", 1000, true},
        {"another folder", other, 1000, false},
        {"another user", diary, 1001, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(singleInstanceKey(c.folder, c.user) == key, c.same) << c.what;

    // A folder gone since the start still has a stable name, and a very deep
    // folder a name short enough for a socket (107 bytes at most).
    const QString gone = dir.filePath("gone");
    EXPECT_EQ(singleInstanceKey(gone, 1000), singleInstanceKey(gone, 1000));
    EXPECT_NE(singleInstanceKey(gone, 1000), key);
    EXPECT_LE(singleInstanceKey(QStringLiteral("/deep").repeated(500), 4000000000u).size(), 107);
}

// A first start that holds a fresh key and counts the show requests it
// answers.
struct CountingFirstStart {
    CountingFirstStart() : key(freshKey()), instance(key)
    {
        claimed = instance.claim();
        instance.setShowRequestHandler([this] { ++shown; });
    }
    const QString key;
    SingleInstance instance;
    bool claimed = false;
    int shown = 0;
};

TEST(SingleInstance, SecondStartIsAnsweredAfterTheFirstShowedItsWindow)
{
    CountingFirstStart first;
    ASSERT_TRUE(first.claimed);

    SingleInstance second(first.key);
    EXPECT_FALSE(second.claim()) << "two diaries claimed the same folder";
    bool handedOver = false;
    whileServing([&] { handedOver = second.askRunningToShow(); });
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(first.shown, 1);

    // A third start the same way; the first keeps answering.
    SingleInstance third(first.key);
    whileServing([&] { handedOver = third.askRunningToShow(); });
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(first.shown, 2);
}

TEST(SingleInstance, OtherFoldersAreOtherDiaries)
{
    SingleInstance first(freshKey());
    SingleInstance elsewhere(freshKey());
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(elsewhere.claim());
}

TEST(SingleInstance, NobodyToAskOrAHungFirstStartLetsTheSecondStartAlone)
{
    const QString key = freshKey();
    SingleInstance alone(key, 500ms);
    EXPECT_FALSE(alone.askRunningToShow()) << "an answer with nobody listening";

    // The first start holds the name but its event loop never runs: the
    // second gives up after its wait (this thread serves nobody meanwhile).
    SingleInstance hung(key);
    ASSERT_TRUE(hung.claim());
    SingleInstance second(key, 500ms);
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.askRunningToShow());
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheFirstIsGone)
{
    const QString key = freshKey();
    {
        SingleInstance first(key);
        ASSERT_TRUE(first.claim());
    }
    // No file was left behind to clean up: the next start is the first again.
    SingleInstance next(key);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, AnythingButTheRequestIsDroppedUnanswered)
{
    CountingFirstStart first;
    ASSERT_TRUE(first.claimed);
    const QString& key = first.key;

    for (const std::string& request :
         {std::string("open /etc/passwd\n"), std::string(100, 'x'), std::string("sho\n")}) {
        std::string answer;
        whileServing([&] { answer = rawExchange(key.toStdString(), request); });
        EXPECT_EQ(answer, "") << "answered \"" << request << "\"";
    }
    EXPECT_EQ(first.shown, 0);

    // The same bytes as a second start sends are what it answers.
    std::string answer;
    whileServing([&] { answer = rawExchange(key.toStdString(), "show\n"); });
    EXPECT_EQ(answer, "shown\n");
    EXPECT_EQ(first.shown, 1);
}

// Abstract sockets carry no permissions: another user can connect to the
// diary's name or take it first. Neither may steer this user's diary.
TEST(SingleInstance, AnotherUserIsNeitherObeyedNorBelieved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a child as another user";
    const QString key = freshKey();
    SingleInstance first(key);
    ASSERT_TRUE(first.claim());
    int shown = 0;
    first.setShowRequestHandler([&shown] { ++shown; });

    pagewren::testing::ChildResult stranger;
    whileServing([&] {
        stranger = pagewren::testing::runUnprivileged(
            [&] { return rawExchange(key.toStdString(), "show\n"); });
    });
    ASSERT_TRUE(stranger.ran) << stranger.skipReason;
    EXPECT_EQ(stranger.output, "") << "a stranger's request was answered";
    EXPECT_EQ(shown, 0) << "a stranger's request showed the window";

    // A stranger holding the name answers like a diary; the start must not
    // take that for its own diary and end.
    const QString squatted = freshKey();
    const std::string name = squatted.toStdString();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::thread squatter([&] {
        pagewren::testing::runUnprivileged([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            const bool listening =
                fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                ::listen(fd, 4) == 0;
            (void)!::write(ready[1], listening ? "y" : "n", 1);
            if (!listening)
                return std::string("cannot listen");
            pollfd incoming{fd, POLLIN, 0};
            if (::poll(&incoming, 1, 5000) > 0) {
                const int client = ::accept(fd, nullptr, nullptr);
                char request[16];
                (void)!::read(client, request, sizeof request);
                (void)!::send(client, "shown\n", 6, MSG_NOSIGNAL);
                ::close(client);
            }
            return std::string("served");
        });
        // Also when the child never got to run: the wait below must end.
        (void)!::write(ready[1], "x", 1);
    });
    char listening = 'n';
    (void)!::read(ready[0], &listening, 1);
    SingleInstance start(squatted, 1000ms);
    const bool believed = listening == 'y' && start.askRunningToShow();
    EXPECT_EQ(listening, 'y') << "the stranger could not take the name";
    EXPECT_FALSE(believed) << "a stranger's answer ended the start";
    // Unblock the stranger if it still waits for a connection.
    rawExchange(name, "");
    squatter.join();
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
