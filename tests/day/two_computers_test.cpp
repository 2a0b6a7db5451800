// Two computers, one diary, synced by two real Syncthing instances of the
// test's own (homes, keys and configuration made here) that talk only over
// loopback: no discovery, relays, NAT traversal, usage or crash reports. Each
// "computer" runs the shown day's model over its copy of the folder. Both save
// the same day while the sync is paused; once it resumes, each side shows the
// other copy and both texts are kept, and a choice made on one side reaches
// the other.
#include "day/shown_day.h"

#include "storage/conflict_copies.h"
#include "storage/entry_path.h"
#include "storage/entry_versions.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/process.h"
#include "tests/support/recording_day_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pagewren::ShownDay;
using pagewren::testing::readBytesIfPresent;
using pagewren::testing::RecordingView;
using pagewren::testing::TempDir;
using namespace std::chrono_literals;

const QDate kDay(2026, 12, 9);
const pagewren::EntryDate kEntryDay{2026, 12, 9};

// A port on 127.0.0.1 that was free a moment ago.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// One request to a REST interface on 127.0.0.1; the body of a 200 answer,
// or nothing.
std::optional<std::string> request(int port, const std::string& method, const std::string& target,
                                   const std::string& apiKey, const std::string& body = {})
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string text =
            method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nX-API-Key: " + apiKey +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
        if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(text.size())) {
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                answer.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    ::close(fd);
    const std::size_t start = answer.find("\r\n\r\n");
    if (!answer.starts_with("HTTP/1.") || answer.substr(9, 3) != "200" ||
        start == std::string::npos)
        return std::nullopt;
    return answer.substr(start + 4);
}

// One Syncthing with a home of its own, sharing the folder "diary" with one
// peer. Stopped by its destructor, whatever happened.
class Syncthing {
public:
    Syncthing(const fs::path& home, const fs::path& folder)
        : home_(home), folder_(folder), log_(home.string() + ".log")
    {
        fs::create_directories(home_);
        fs::create_directories(folder_ / ".stfolder");
        env_ = {"PATH=/usr/bin:/bin", "HOME=" + home_.string(), "STNODEFAULTFOLDER=1",
                "STNOUPGRADE=1", "LANG=C.UTF-8"};
        const auto generated = desktop::runCommand(
            {"syncthing", "generate", "--home=" + home_.string(), "--no-default-folder"}, env_,
            log_, 8s);
        if (generated.exitCode != 0)
            throw std::runtime_error("syncthing generate failed; see " + log_.string());
        const auto id = desktop::runCommand(
            {"syncthing", "serve", "--home=" + home_.string(), "--device-id"}, env_, log_, 4s);
        deviceId_ = id.out.substr(0, id.out.find_first_of("\r\n"));
        if (id.exitCode != 0 || deviceId_.size() != 63)
            throw std::runtime_error("no device id; see " + log_.string());
        listenPort_ = freePort();
        guiPort_ = freePort();
    }
    ~Syncthing() { process_.stop(10s); }

    const std::string& deviceId() const { return deviceId_; }
    int listenPort() const { return listenPort_; }
    const fs::path& log() const { return log_; }

    // Everything but loopback off; the peer only at its explicit address.
    void configure(const Syncthing& peer)
    {
        std::ofstream config(home_ / "config.xml", std::ios::trunc);
        config << "<configuration version=\"36\">\n"
               << "  <folder id=\"diary\" label=\"diary\" path=\"" << folder_.string()
               << "\" type=\"sendreceive\" rescanIntervalS=\"5\" fsWatcherEnabled=\"true\""
               << " fsWatcherDelayS=\"1\" ignorePerms=\"false\" autoNormalize=\"true\">\n"
               << "    <filesystemType>basic</filesystemType>\n"
               << "    <device id=\"" << deviceId_ << "\"></device>\n"
               << "    <device id=\"" << peer.deviceId_ << "\"></device>\n"
               << "    <minDiskFree unit=\"%\">0</minDiskFree>\n"
               << "    <markerName>.stfolder</markerName>\n"
               << "    <maxConflicts>10</maxConflicts>\n"
               // A pull that meets a local change not scanned yet tries again
               // in a second, not a minute.
               << "    <pullerPauseS>1</pullerPauseS>\n"
               << "  </folder>\n"
               << "  <device id=\"" << deviceId_ << "\" name=\"self\" compression=\"metadata\">"
               << "<address>dynamic</address></device>\n"
               << "  <device id=\"" << peer.deviceId_
               << "\" name=\"peer\" compression=\"metadata\">"
               << "<address>tcp://127.0.0.1:" << peer.listenPort_ << "</address></device>\n"
               << "  <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:" << guiPort_
               << "</address><apikey>" << apiKey_ << "</apikey></gui>\n"
               << "  <options>\n"
               << "    <listenAddress>tcp://127.0.0.1:" << listenPort_ << "</listenAddress>\n"
               << "    <globalAnnounceServer></globalAnnounceServer>\n"
               << "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
               << "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
               << "    <relaysEnabled>false</relaysEnabled>\n"
               << "    <natEnabled>false</natEnabled>\n"
               << "    <stunServer></stunServer>\n"
               << "    <stunKeepaliveStartS>0</stunKeepaliveStartS>\n"
               << "    <announceLANAddresses>false</announceLANAddresses>\n"
               << "    <startBrowser>false</startBrowser>\n"
               << "    <urAccepted>-1</urAccepted>\n"
               << "    <crashReportingEnabled>false</crashReportingEnabled>\n"
               << "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
               << "    <reconnectionIntervalS>1</reconnectionIntervalS>\n"
               << "    <minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n"
               << "  </options>\n"
               << "</configuration>\n";
    }

    void start()
    {
        process_.start({"syncthing", "serve", "--home=" + home_.string(), "--no-browser",
                        "--no-restart", "--no-upgrade", "--logflags=3"},
                       env_, home_, log_);
    }

    // Whether the peer is connected now.
    bool connectedTo(const Syncthing& peer) const
    {
        const auto body = request(guiPort_, "GET", "/rest/system/connections", apiKey_);
        if (!body)
            return false;
        const QJsonObject connections =
            QJsonDocument::fromJson(QByteArray::fromStdString(*body))["connections"].toObject();
        return connections[QString::fromStdString(peer.deviceId_)]["connected"].toBool();
    }
    // Scans the folder now and returns when the scan is done: what was saved
    // is then known to this side before it meets the other.
    // The folder's state as Syncthing reports it, for a failure's message.
    std::string folderStatus() const
    {
        return request(guiPort_, "GET", "/rest/db/status?folder=diary", apiKey_).value_or("none");
    }
    bool scan() const
    {
        return request(guiPort_, "POST", "/rest/db/scan?folder=diary", apiKey_).has_value();
    }
    // Pauses or resumes the shared folder; the connection stays.
    bool pause() const { return setPaused(true); }
    bool resume() const { return setPaused(false); }
    bool folderPaused() const
    {
        const auto body = request(guiPort_, "GET", "/rest/config/folders/diary", apiKey_);
        return body && QJsonDocument::fromJson(QByteArray::fromStdString(*body))["paused"].toBool();
    }

private:
    bool setPaused(bool paused) const
    {
        return request(guiPort_, "PATCH", "/rest/config/folders/diary", apiKey_,
                       paused ? R"({"paused": true})" : R"({"paused": false})")
            .has_value();
    }

    fs::path home_;
    fs::path folder_;
    fs::path log_;
    std::vector<std::string> env_;
    std::string deviceId_;
    std::string apiKey_ = "pagewren-two-computers-test";
    int listenPort_ = 0;
    int guiPort_ = 0;
    desktop::Process process_;
};

// One computer's diary: the shown day's model over its copy of the folder,
// its drafts beside it (drafts stay with each computer).
struct Computer {
    explicit Computer(const fs::path& place)
        : folder(place.string() + "/diary/"),
          day(
              view, [this] { return folder; }, place.string() + "/drafts/")
    {
        view.day = &day;
        day.setClock([] { return kDay; });
        view.calendar = kDay;
        day.show(kDay);
    }
    std::string entry() const
    {
        return readBytesIfPresent(pagewren::entryPath(folder, kEntryDay)).value_or("");
    }
    std::vector<pagewren::ConflictCopy> copies() const
    {
        return pagewren::listConflictCopies(folder, kEntryDay);
    }
    // The entry, its copies and its versions: every text of the day kept.
    std::set<std::string> keptTexts() const
    {
        std::set<std::string> texts{entry()};
        for (const auto& copy : copies())
            texts.insert(readBytesIfPresent(copy.path).value_or(""));
        for (const auto& version : pagewren::listVersions(folder, kEntryDay))
            texts.insert(readBytesIfPresent(version.path).value_or(""));
        return texts;
    }

    std::string folder;
    RecordingView view;
    ShownDay day;
};

// Runs the event loop (the models' watchers and readers) until `condition`
// holds or `timeout` passes.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    return true;
}

// Its waits add up to 85 s at most, within the 90 s ctest allows it; should
// ctest end it all the same, each Syncthing gets SIGTERM as its parent goes.
TEST(TwoComputers, SavingOneDayOnBothWhilePausedShowsTheConflictAndKeepsBothTexts)
{
    TempDir dir;
    const fs::path a = dir / "a";
    const fs::path b = dir / "b";
    Syncthing syncA(a / "syncthing", a / "diary");
    Syncthing syncB(b / "syncthing", b / "diary");
    syncA.configure(syncB);
    syncB.configure(syncA);
    syncA.start();
    syncB.start();
    // What each Syncthing said, for a failure's message.
    const auto logs = [&] {
        std::string said;
        for (const Syncthing* sync : {&syncA, &syncB}) {
            const std::string log = readBytesIfPresent(sync->log()).value_or("");
            said += "\n--- " + sync->log().string() + " (end) ---\n" +
                    log.substr(log.size() > 4000 ? log.size() - 4000 : 0) + "\nfolder status " +
                    sync->folderStatus();
        }
        for (const fs::path& side : {a, b}) {
            said += "\n--- files in " + side.string() + "/diary ---\n";
            for (const auto& item : fs::recursive_directory_iterator(side / "diary"))
                said += item.path().string() + "\n";
        }
        return said;
    };
    ASSERT_TRUE(
        eventually([&] { return syncA.connectedTo(syncB) && syncB.connectedTo(syncA); }, 15s))
        << logs();

    Computer computerA(a);
    Computer computerB(b);
    computerA.view.type("first");
    computerA.day.save();
    ASSERT_TRUE(eventually([&] { return computerB.view.shown == "first"; }, 10s))
        << computerB.view.shown << "; " << logs();

    ASSERT_TRUE(syncA.pause() && syncB.pause()) << logs();
    ASSERT_TRUE(syncA.folderPaused() && syncB.folderPaused()) << logs();
    computerA.view.type(" from A");
    computerA.day.save();
    computerB.view.type(" from B");
    computerB.day.save();
    ASSERT_TRUE(syncA.resume() && syncB.resume()) << logs();

    // Syncthing keeps one text under the entry's name on both sides and the
    // other beside it as a copy.
    const auto settled = [](const Computer& one, const Computer& other) {
        return one.copies().size() == 1 && other.copies().size() == 1 &&
               one.entry() == other.entry();
    };
    ASSERT_TRUE(eventually([&] { return settled(computerA, computerB); }, 20s)) << logs();

    const std::set<std::string> both{"first from A\r\n", "first from B\r\n"};
    for (Computer* computer : {&computerA, &computerB}) {
        SCOPED_TRACE(computer == &computerA ? "computer A" : "computer B");
        EXPECT_TRUE(eventually(
            [&] { return computer->view.notice.action == ShownDay::NoticeAction::CompareCopy; },
            3s))
            << computer->view.notice.text.toStdString();
        const auto conflict = computer->day.conflict();
        ASSERT_TRUE(conflict);
        EXPECT_EQ((std::set<std::string>{conflict->entry + "\r\n", conflict->copy + "\r\n"}), both);
        const std::set<std::string> kept = computer->keptTexts();
        EXPECT_TRUE(std::includes(kept.begin(), kept.end(), both.begin(), both.end()));
    }

    // Keeping both on one computer reaches the other: one entry with both
    // texts, and no copy left on either side.
    computerA.day.resolveConflict(ShownDay::ConflictChoice::KeepBoth);
    ASSERT_TRUE(syncA.scan()) << logs();
    const std::string joined = computerA.entry();
    EXPECT_NE(joined.find("first from A"), std::string::npos);
    EXPECT_NE(joined.find("first from B"), std::string::npos);
    EXPECT_TRUE(eventually(
        [&] {
            return computerB.entry() == joined && computerB.copies().empty() &&
                   computerB.view.notice.action != ShownDay::NoticeAction::CompareCopy;
        },
        10s))
        << logs();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
