#pragma once

// The two big desktops as private headless sessions for `make test-desktops`:
// KDE Plasma (kwin_wayland on a virtual output, KDE's own notifier watcher
// in kded5, plasmashell with its panel and tray) and GNOME (gnome-shell
// headless on Wayland with the AppIndicator extension). Both run on the
// case's session bus. Their windows are read and driven through the
// compositors' own scripting: KWin's scripts, GNOME Shell's Eval (which it
// answers only in its unsafe mode, turned on by a small extension of ours).

#include "tests/support/process.h"
#include "tests/support/session_bus.h"
#include "tests/support/x_session.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

enum class Shell { Kde, Gnome };

// One window as the compositor sees it; the rectangle is its frame.
struct ShellWindow {
    std::string title;
    long pid = 0;
    bool focused = false;
    bool visible = false; // mapped and not minimised
    bool minimized = false;
    int x = 0, y = 0, width = 0, height = 0;
};

class ShellSession {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    // `dir` holds the session's home, runtime folder, system bus and logs;
    // it must exist.
    ShellSession(Shell shell, std::filesystem::path dir);
    ShellSession(const ShellSession&) = delete;
    ShellSession& operator=(const ShellSession&) = delete;
    ~ShellSession();

    // The desktop needs a session bus: useSessionBus() comes first.
    void useSessionBus(std::string address) { sessionBus_ = std::move(address); }
    // Starts the compositor and, with `withTray`, the notification area
    // (KDE: the watcher and plasmashell; GNOME: the extension is part of the
    // shell and always there). Throws std::runtime_error with the reason
    // when something does not come up.
    void start(bool withTray);
    void stop();
    bool started() const { return !socket_.empty(); }
    Shell shell() const { return shell_; }

    std::vector<std::string> environment() const;
    std::filesystem::path logFile() const { return dir_ / "session.log"; }

    std::vector<ShellWindow> windows() const;
    std::optional<ShellWindow> window(const std::string& title) const;
    // As a click on the window's title bar; as its close button.
    void activate(const std::string& title) const;
    void close(const std::string& title) const;
    // As the title bar's minimise button.
    void minimize(const std::string& title) const;

    // Keys in xdotool's notation ("ctrl+s", "shift+Tab", "Return") to the
    // focused window. Throws std::runtime_error when the desktop takes no
    // keys from outside.
    void key(const std::vector<std::string>& keys) const;
    void type(const std::string& text) const;

    // Whether a panel shows the notifier item that `service` (a name on the
    // session bus) registered: GNOME's extension put an icon for it in the
    // top bar; KDE's tray in plasmashell holds a host name on the bus and
    // read the item's properties (its icon among them). The reason in `why`
    // when not.
    bool iconInPanel(const std::string& service, std::string* why) const;

    bool screenshot(const std::filesystem::path& png) const;

    CommandResult run(const std::vector<std::string>& argv, Millis timeout = 15s) const;

private:
    void startKde(bool withTray);
    void startGnome();
    // GNOME Shell's Eval: the script's value as a string, nullopt when the
    // call failed.
    std::optional<std::string> eval(const std::string& script) const;
    // A KWin script run once; what it printed (its print() collects the
    // lines, which the script hands to a D-Bus call that dbus-monitor sees).
    std::optional<std::string> kwinScript(const std::string& script) const;
    CommandResult busCall(const std::vector<std::string>& arguments) const;
    std::filesystem::path monitorLog() const { return dir_ / "bus-monitor.log"; }

    Shell shell_;
    std::filesystem::path dir_;
    std::string sessionBus_;
    std::filesystem::path socket_;
    std::unique_ptr<SessionBus> systemBus_;
    Process compositor_;
    Process kded_;
    Process activities_;
    Process panel_;
    Process monitor_;
    mutable int scripts_ = 0;
};

} // namespace desktop
