#pragma once

// A private X11 desktop for the end-to-end tests and the start-up benchmark:
// an Xvfb server, a window manager, optionally a tray host, the programs
// started on it, and the helpers that drive and inspect it through the usual
// command-line tools (xdotool, xwininfo, xprop, wmctrl, ImageMagick).

#include "tests/support/process.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct WindowGeometry {
    int x = 0; // client area's top-left corner on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false; // mapped and all its ancestors mapped
};

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

struct Rgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const Rgb&) const = default;
};
std::string toString(const Rgb& c);

using WindowId = unsigned long;

class XSession {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    // `dir` holds the session's home, runtime folder and logs; it must exist.
    explicit XSession(std::filesystem::path dir);
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Starts Xvfb on a free display, then openbox, then (when asked) trayer,
    // each only once the previous one is ready. Throws std::runtime_error with
    // the reason when one does not come up in time.
    void start(bool withTrayHost);
    // A tray host (trayer) on a desktop started without one, as a panel
    // that starts after the programs on it.
    void startTrayHost();
    // Stops what start() started, the last started first.
    void stop();

    const std::string& display() const { return display_; }
    // A clean environment for programs on this desktop: no inherited desktop,
    // session bus or Qt platform settings that could change what is tested.
    std::vector<std::string> environment() const;
    // Programs started from now on talk to the session bus at `address`.
    void useSessionBus(std::string address) { sessionBus_ = std::move(address); }
    // Where the session's own processes write their output.
    std::filesystem::path logFile() const { return dir_ / "session.log"; }

    // Runs a short helper command on this display and collects its stdout.
    CommandResult run(const std::vector<std::string>& argv, Millis timeout = 15s) const;
    // run(), failing with std::runtime_error on a non-zero exit.
    std::string check(const std::vector<std::string>& argv, Millis timeout = 15s) const;

    // Windows whose name matches the regular expression (xdotool's matching).
    std::vector<WindowId> findWindows(const std::string& nameRegex, bool onlyViewable) const;
    std::optional<WindowGeometry> geometry(WindowId id) const;
    // The window's title as the window manager shows it.
    std::string windowName(WindowId id) const;
    // The ICCCM WM_STATE ("Normal", "Iconic", "Withdrawn"), or "" when the
    // window has none (never managed, or withdrawn by its program).
    std::string wmState(WindowId id) const;
    std::optional<FrameExtents> frameExtents(WindowId id) const;
    std::optional<WindowId> activeWindow() const;
    // The window the tray host embedded for a program whose WM_CLASS contains
    // `programClass` (case-insensitive), if any.
    std::optional<WindowId> trayIcon(const std::string& programClass) const;

    // Input, as a user would give it.
    // With `button` (1 the left, 2 the middle) at a point of the window's client area.
    void click(WindowId id, int x, int y, int button = 1) const;
    void key(const std::vector<std::string>& keys) const;
    void type(const std::string& text) const;
    // Asks the window manager to activate the window (raises and focuses it).
    void activate(WindowId id) const;
    // Asks the window manager to close the window, as its close button does.
    void closeWindow(WindowId id) const;

    // Saves the whole screen as a PNG; false when that failed.
    bool screenshot(const std::filesystem::path& png) const;
    // The colour of one screen pixel in a screenshot taken now.
    Rgb pixel(int x, int y) const;
    // The colours of a width by height rectangle of the screen, row by row;
    // empty when the screenshot failed.
    std::vector<Rgb> pixels(int x, int y, int width, int height) const;

private:
    void startXvfb();
    std::filesystem::path dir_;
    std::string display_;
    std::string sessionBus_;
    Process xvfb_;
    Process windowManager_;
    Process trayHost_;
};

} // namespace desktop
