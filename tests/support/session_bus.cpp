/*
 * Runs a private D-Bus daemon and, on it, a helper program that logs tray items, and sends
 * messages to those items with dbus-send. The bus has to be started first, since the helper gets
 * its address at start and messages go through SessionBus::send(). The helper reports through its
 * log: start() and observe() wait there for its ready line, and items() rebuilds the current list
 * from the same text. Both classes stop their process on destruction.
 */
#include "tests/support/session_bus.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace desktop {

namespace {

// A file that is missing or still empty reads as no text, so callers can poll it before the
// program has written anything.
std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

SessionBus::SessionBus(fs::path dir) : dir_(std::move(dir)) {}

SessionBus::~SessionBus()
{
    stop();
}

void SessionBus::start()
{
    const fs::path socket = dir_ / "bus";
    const std::string address = "unix:path=" + socket.string();
    // Everything on this bus is the case's own: anyone may own any name and
    // call anything.
    const fs::path config = dir_ / "bus.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // daemon reads it.
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>"
        << address
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
    // --nofork keeps the daemon as our direct child; if it forked away, daemon_ would watch and
    // stop the wrong process.
    daemon_.start({"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + config.string()},
                  desktopEnvironment(dir_, dir_, ""), dir_, logFile());
    // send() reads address_, so it must be set before the first probe below.
    address_ = address;
    // Also ends when the daemon dies, so a bad start fails early instead of after the full 30
    // seconds. That is why running() is asked again afterwards.
    const bool answers = waitFor([&] {
        return !daemon_.running() || send({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus.GetId"})
                                             .exitCode == 0;
    });
    if (!answers || !daemon_.running()) {
        address_.clear();
        throw std::runtime_error("dbus-daemon did not come up (" + daemon_.describe() +
                                 "): " + fileText(logFile()));
    }
}

void SessionBus::stop()
{
    daemon_.stop();
    address_.clear();
}

CommandResult SessionBus::send(const std::vector<std::string>& arguments) const
{
    // --print-reply makes dbus-send wait for the answer, so an error reply shows in the exit code.
    std::vector<std::string> argv{"dbus-send", "--bus=" + address_, "--print-reply"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv, desktopEnvironment(dir_, dir_, address_), logFile(), 10s);
}

TrayWatcher::TrayWatcher(const SessionBus& bus, fs::path helper, fs::path log)
    : bus_(bus), helper_(std::move(helper)), log_(std::move(log))
{
}

TrayWatcher::~TrayWatcher()
{
    stop();
}

void TrayWatcher::start(Millis answerAfter)
{
    const fs::path dir = log_.parent_path();
    std::vector<std::string> argv{helper_.string(), "watch"};
    // Passed as a plain number of milliseconds, so 500ms becomes "500"; zero leaves the argument
    // out.
    if (answerAfter.count() > 0)
        argv.push_back(std::to_string(answerAfter.count()));
    watcher_.start(argv, desktopEnvironment(dir, dir, bus_.address()), dir, log_);
    // The log is appended to, so a "watching" line from an earlier run would count too; the wait
    // proves something only with a fresh log.
    const bool ready = waitFor([&] {
        return !watcher_.running() || fileText(log_).find("watching\n") != std::string::npos;
    });
    if (!ready || !watcher_.running())
        throw std::runtime_error("the tray watcher did not take its name (" + watcher_.describe() +
                                 "): " + fileText(log_));
}

void TrayWatcher::observe(Millis timeout)
{
    const fs::path dir = log_.parent_path();
    // Shares watcher_ with start(), so calling this while the helper runs throws std::logic_error.
    watcher_.start({helper_.string(), "observe"}, desktopEnvironment(dir, dir, bus_.address()), dir,
                   log_);
    const bool ready = waitFor(
        [&] {
            return !watcher_.running() || fileText(log_).find("watching\n") != std::string::npos;
        },
        timeout);
    if (!ready || !watcher_.running())
        throw std::runtime_error("the desktop's tray watcher could not be followed (" +
                                 watcher_.describe() + "): " + fileText(log_));
}

void TrayWatcher::stop()
{
    watcher_.stop();
}

// Replays the whole log on each call, and still works after stop(), since the log stays. After
// "item :1.5 /A", "item :1.7 /B" and "gone :1.5 /A" only :1.7 with /B is left.
std::vector<NotifierItem> TrayWatcher::items() const
{
    // The helper writes "item SERVICE PATH" when one registers and
    // "gone SERVICE PATH" when its program left the bus.
    std::vector<NotifierItem> items;
    std::istringstream lines(fileText(log_));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string what;
        NotifierItem item;
        // Skips lines of fewer than three words, such as "watching".
        if (!(words >> what >> item.service >> item.path))
            continue;
        if (what == "item") {
            items.push_back(item);
        } else if (what == "gone") {
            std::erase_if(items, [&](const NotifierItem& i) {
                return i.service == item.service && i.path == item.path;
            });
        }
    }
    return items;
}

std::optional<NotifierItem> TrayWatcher::waitForItem(Millis timeout)
{
    std::optional<NotifierItem> found;
    // The result is ignored because found tells the same. The item returned is the earliest
    // registered one still present.
    waitFor(
        [&] {
            auto now = items();
            if (!now.empty())
                found = now.front();
            return found.has_value();
        },
        timeout);
    return found;
}

namespace {

std::string failureOf(const CommandResult& r, const SessionBus& bus)
{
    if (r.exitCode == 0)
        return "";
    return "dbus-send failed (" + std::to_string(r.exitCode) + "), see " + bus.logFile().string();
}

} // namespace

std::string TrayWatcher::activate(const NotifierItem& item) const
{
    return failureOf(bus_.send({"--dest=" + item.service, item.path,
                                "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"}),
                     bus_);
}

// Unlike activate(), takes the object path from the caller instead of item.path and returns the
// raw result, reply text included. The method name comes first in methodAndArguments, then typed
// values such as "int32:0".
CommandResult TrayWatcher::call(const NotifierItem& item, const std::string& path,
                                const std::vector<std::string>& methodAndArguments) const
{
    std::vector<std::string> arguments{"--dest=" + item.service, path};
    arguments.insert(arguments.end(), methodAndArguments.begin(), methodAndArguments.end());
    return bus_.send(arguments);
}

std::string TrayWatcher::provideActivationToken(const NotifierItem& item,
                                                const std::string& token) const
{
    return failureOf(
        bus_.send({"--dest=" + item.service, item.path,
                   "org.kde.StatusNotifierItem.ProvideXdgActivationToken", "string:" + token}),
        bus_);
}

} // namespace desktop
