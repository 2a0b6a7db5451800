#pragma once

// A private headless Wayland desktop for the end-to-end tests: sway on a
// virtual output, in a runtime folder of its own, inspected through its IPC
// (swaymsg), driven through the virtual-keyboard protocol (wtype), pictured
// with grim. Programs on it keep their own runtime folder and reach the
// compositor by the absolute path of its socket.

#include "tests/support/process.h"
#include "tests/support/x_session.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// One window as sway's tree shows it. The rectangle is the client area in
// output coordinates (the title bar and borders left out).
struct SwayWindow {
    std::string name;
    std::string appId;
    long pid = 0;
    bool focused = false;
    bool visible = false; // on screen now: not behind a tab, not hidden
    bool floating = false;
    bool urgent = false; // asked for attention, as a window that may not take the focus does
    int x = 0, y = 0, width = 0, height = 0;
};

class WaylandSession {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    // `dir` holds the session's home, runtime folders and logs; it must exist
    // and be searchable by everyone (sway may run as another user).
    explicit WaylandSession(std::filesystem::path dir);
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;
    ~WaylandSession();

    // Starts sway and waits until it answers on its IPC socket with its
    // output. Throws std::runtime_error with the reason when it does not.
    void start();
    void stop();
    bool started() const { return !socket_.empty(); }

    // A clean environment for native Wayland programs on this desktop.
    std::vector<std::string> environment() const;
    void useSessionBus(std::string address) { sessionBus_ = std::move(address); }
    std::filesystem::path logFile() const { return dir_ / "session.log"; }

    CommandResult run(const std::vector<std::string>& argv, Millis timeout = 15s) const;
    std::string check(const std::vector<std::string>& argv, Millis timeout = 15s) const;
    // A sway command, as a key binding would run it; throws when sway refuses it.
    void command(const std::string& swayCommand) const;

    std::vector<SwayWindow> windows() const;
    // The first window titled exactly `title`.
    std::optional<SwayWindow> window(const std::string& title) const;

    // Keys in xdotool's notation ("ctrl+s", "shift+Tab", "Return") to the
    // focused window, one after the other.
    void key(const std::vector<std::string>& keys) const;
    void type(const std::string& text) const;

    bool screenshot(const std::filesystem::path& png) const;
    Rgb pixel(int x, int y) const;

private:
    std::filesystem::path dir_;
    std::filesystem::path socket_;
    std::filesystem::path ipcSocket_;
    std::string sessionBus_;
    Process compositor_;
};

} // namespace desktop
