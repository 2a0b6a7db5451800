#pragma once

// A private D-Bus session bus for the end-to-end tests, and a tray watcher
// of our own on it (tests/support/desktop_helper.cpp) that records which
// notifier items register, so that a case can see the diary's tray icon and
// click it over the bus as a tray host would.

#include "tests/support/process.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class SessionBus {
public:
    // `dir` holds the bus's configuration, socket and log; it must exist.
    explicit SessionBus(std::filesystem::path dir);
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    ~SessionBus();

    // Starts dbus-daemon and waits until it answers. Throws
    // std::runtime_error with the reason when it does not.
    void start();
    void stop();

    // For DBUS_SESSION_BUS_ADDRESS; empty while the bus is not up.
    const std::string& address() const { return address_; }
    std::filesystem::path logFile() const { return dir_ / "bus.log"; }

    // dbus-send on this bus with `arguments` after --bus and --print-reply.
    CommandResult send(const std::vector<std::string>& arguments) const;

private:
    std::filesystem::path dir_;
    std::string address_;
    Process daemon_;
};

// One StatusNotifierItem as its program registered it.
struct NotifierItem {
    std::string service;
    std::string path;
};

class TrayWatcher {
public:
    // `helper` is the desktop helper program; its output goes to `log`.
    TrayWatcher(const SessionBus& bus, std::filesystem::path helper, std::filesystem::path log);
    TrayWatcher(const TrayWatcher&) = delete;
    TrayWatcher& operator=(const TrayWatcher&) = delete;
    ~TrayWatcher();

    // Starts the watcher and waits until it owns its name on the bus. Throws
    // std::runtime_error when it does not. With `answerAfter`, it answers
    // each registration only that long after it came.
    void start(Millis answerAfter = Millis(0));
    // Instead of a watcher of ours: follows the desktop's own, which must
    // come up within `timeout`.
    void observe(Millis timeout = 60s);
    void stop();
    bool running() { return watcher_.running(); }
    const std::filesystem::path& logFile() const { return log_; }

    // The items registered now, in the order they came.
    std::vector<NotifierItem> items() const;
    // The first item registered within `timeout`.
    std::optional<NotifierItem> waitForItem(Millis timeout);

    // A left click on the item's icon, as a tray host sends it. Returns
    // dbus-send's error text, empty when the call went through.
    std::string activate(const NotifierItem& item) const;
    // What GNOME's notification area sends before a click: a token with
    // which the window may take the focus. dbus-send's error text or "".
    std::string provideActivationToken(const NotifierItem& item, const std::string& token) const;
    // A call to the item's program at `path`: the method, then dbus-send's
    // typed arguments. Its printed reply is in `out`.
    CommandResult call(const NotifierItem& item, const std::string& path,
                       const std::vector<std::string>& methodAndArguments) const;

private:
    const SessionBus& bus_;
    std::filesystem::path helper_;
    std::filesystem::path log_;
    Process watcher_;
};

} // namespace desktop
