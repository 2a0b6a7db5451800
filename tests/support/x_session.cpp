/*
 * Brings up an X server, window manager and optional tray host, then drives them by running
 * command-line tools and parsing their text output. start() goes in dependency order: Xvfb reports
 * its display number through a pipe, that number becomes DISPLAY in environment(), and the later
 * processes and tools connect with it. Queries go through run() and mostly report failure as an
 * empty result, while most input helpers go through check() and throw. Window ids travel as
 * numbers and are formatted as each tool is given them, in hex or decimal.
 */
#include "tests/support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

std::string lowercase(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a UTF-8 title can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// For xwininfo, xprop and wmctrl; the xdotool calls pass ids in decimal. The longest 64-bit
// result, "0x" and 16 digits, fits the buffer easily.
std::string hexId(WindowId id)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%lx", id);
    return buffer;
}

// The integer after `label` in xwininfo's output, if present.
std::optional<int> fieldAfter(const std::string& text, const std::string& label)
{
    auto at = text.find(label);
    if (at == std::string::npos)
        return std::nullopt;
    // atoi skips the blanks after the label and stops at the first non-digit, so "Width: 640"
    // gives 640. Text that is no number gives 0, not an empty result.
    return std::atoi(text.c_str() + at + label.size());
}

// Window ids at the start of the lines of `xwininfo -tree` whose text contains
// `needle` (compared case-insensitively).
std::vector<WindowId> treeLinesContaining(const std::string& tree, const std::string& needle)
{
    std::vector<WindowId> ids;
    std::istringstream lines(tree);
    std::string line;
    const std::string lowNeedle = lowercase(needle);
    while (std::getline(lines, line)) {
        if (lowercase(line).find(lowNeedle) == std::string::npos)
            continue;
        // The id comes before the title on a window's line, so the first "0x" is the right one
        // even if the title contains another. Matching lines without an id are skipped.
        auto start = line.find("0x");
        if (start == std::string::npos)
            continue;
        // Base 16 accepts the "0x" prefix, and parsing ends at the blank after the id.
        ids.push_back(std::strtoul(line.c_str() + start, nullptr, 16));
    }
    return ids;
}

} // namespace

// A colour that could not be read prints as rgb(-1,-1,-1), which makes a failed capture easy to
// spot in a test message.
std::string toString(const Rgb& c)
{
    return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
           ")";
}

// ---- XSession ---------------------------------------------------------------

XSession::XSession(fs::path dir) : dir_(std::move(dir)) {}

XSession::~XSession()
{
    stop();
}

void XSession::start(bool withTrayHost)
{
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "runtime");
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    // Has to come first: it sets display_, which environment() needs for the processes below.
    startXvfb();

    // Openbox's stock placement centres new windows by itself, which would hide
    // a program that does not centre its own; place them top-left instead.
    const fs::path config = dir_ / "openbox-rc.xml";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before openbox reads it.
    std::ofstream(config) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                             "  <placement><policy>Smart</policy><center>no</center></placement>\n"
                             "  <focus><focusNew>yes</focusNew></focus>\n"
                             "</openbox_config>\n";
    windowManager_.start({"openbox", "--sm-disable", "--config-file", config.string()},
                         environment(), dir_, logFile());
    // A window manager following the EWMH standard sets this root property once it is in charge.
    // Until then xprop prints no "window id" and the loop goes on.
    bool managed = waitFor([this] {
        return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") !=
               std::string::npos;
    });
    if (!managed)
        throw std::runtime_error("openbox did not take over the screen on " + display_);

    if (withTrayHost)
        startTrayHost();
}

void XSession::startTrayHost()
{
    // Being listed in the tree is not enough, since unmapped windows are listed too; the panel
    // must also be viewable.
    auto panelShown = [this] {
        auto panels =
            treeLinesContaining(run({"xwininfo", "-root", "-tree"}).out, "(\"panel\" \"trayer\")");
        if (panels.empty())
            return false;
        auto g = geometry(panels.front());
        return g && g->viewable;
    };
    // Now and then trayer starts without ever showing its panel (seen on a
    // loaded machine, with and without a window manager); a fresh one does.
    constexpr int kAttempts = 3;
    // The loop ends only by a shown panel or the exception after the third try, so waiting for
    // panels takes about 30 s at worst.
    for (int attempt = 1;; ++attempt) {
        trayHost_.start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                         "--width", "100", "--height", "24", "--transparent", "false"},
                        environment(), dir_, logFile());
        if (waitFor(panelShown, 10s))
            return;
        // Taken before stop(), so that it tells how this trayer was doing when the wait ran out.
        std::string state = trayHost_.describe();
        trayHost_.stop();
        if (attempt == kAttempts)
            throw std::runtime_error("trayer's panel did not appear on " + display_ + " after " +
                                     std::to_string(kAttempts) + " tries (last trayer: " + state +
                                     ")");
        // Opened for appending because the session's processes write to the same log.
        std::ofstream(logFile(), std::ios::app)
            << "x session: trayer showed no panel (" << state << "), starting another\n";
    }
}

void XSession::startXvfb()
{
    int fds[2];
    // Close-on-exec keeps both pipe ends from leaking into programs this process starts. The write
    // end is also named to start() below, since Xvfb needs it open under the number on its command
    // line.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    try {
        // -displayfd: the server picks a free display and writes its number once
        // it accepts connections, so parallel sessions never collide.
        // -noreset: by default the server resets whenever its last client
        // leaves, and a client connecting meanwhile (the window manager while
        // we poll for it) is refused.
        xvfb_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                     std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                     "-nolisten", "tcp", "-noreset"},
                    environment(), dir_, logFile(), fds[1]);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    // With our copy of the write end closed, the pipe reports end of file if Xvfb dies. Otherwise
    // the loop below would sit out its full 30 s.
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + 30s;
    // The newline marks the number as complete: a read may return just the "1" of "12\n", which
    // would name the wrong display.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        int left =
            static_cast<int>(std::chrono::duration_cast<Millis>(deadline - Clock::now()).count());
        // At least 1 ms, because a negative timeout makes poll() wait forever. A timeout or an
        // interrupting signal leads back to the loop condition, which checks the deadline.
        if (poll(&p, 1, std::max(left, 1)) <= 0)
            continue;
        char buffer[32];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        // End of file or a read error: no more digits will come, and the check for the newline
        // below reports it.
        if (n <= 0)
            break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not report a display (" + xvfb_.describe() + ")");
    // Built in place: g++ 12 at -O3 mistakes ":" + substr() for an overlapping copy.
    display_ = ":";
    // Everything before the newline is used: "99\n" becomes ":99".
    display_.append(number, 0, number.find('\n'));
}

// Clients go before the server, so that neither loses its display while still running.
void XSession::stop()
{
    trayHost_.stop();
    windowManager_.stop();
    xvfb_.stop();
}

std::vector<std::string> XSession::environment() const
{
    std::vector<std::string> env = desktopEnvironment(dir_ / "home", dir_ / "runtime", sessionBus_);
    // Xvfb itself is first started through here, before any display is known, and then gets no
    // DISPLAY at all.
    if (!display_.empty())
        env.push_back("DISPLAY=" + display_);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

CommandResult XSession::run(const std::vector<std::string>& argv, Millis timeout) const
{
    return runCommand(argv, environment(), logFile(), timeout);
}

std::string XSession::check(const std::vector<std::string>& argv, Millis timeout) const
{
    CommandResult r = run(argv, timeout);
    if (r.exitCode != 0) {
        std::string line;
        for (const auto& a : argv)
            line += a + " ";
        // Names the command and its exit code but not its output, which is dropped here.
        throw std::runtime_error("command failed (" + std::to_string(r.exitCode) + "): " + line);
    }
    return r.out;
}

// The exit code is not looked at, so a search that fails without output gives an empty list, just
// like one that finds nothing.
std::vector<WindowId> XSession::findWindows(const std::string& nameRegex, bool onlyViewable) const
{
    std::vector<std::string> argv{"xdotool", "search"};
    if (onlyViewable)
        argv.push_back("--onlyvisible");
    argv.insert(argv.end(), {"--name", nameRegex});
    std::vector<WindowId> ids;
    std::istringstream lines(run(argv).out);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty())
            ids.push_back(std::strtoul(line.c_str(), nullptr, 10));
    }
    return ids;
}

// Empty when xwininfo fails, as for a window that is already gone, or when one of the four numbers
// is missing; a partly filled geometry is never returned.
std::optional<WindowGeometry> XSession::geometry(WindowId id) const
{
    CommandResult r = run({"xwininfo", "-id", hexId(id)});
    if (r.exitCode != 0)
        return std::nullopt;
    auto x = fieldAfter(r.out, "Absolute upper-left X:");
    auto y = fieldAfter(r.out, "Absolute upper-left Y:");
    auto w = fieldAfter(r.out, "Width:");
    auto h = fieldAfter(r.out, "Height:");
    if (!x || !y || !w || !h)
        return std::nullopt;
    return WindowGeometry{*x, *y, *w, *h, r.out.find("Map State: IsViewable") != std::string::npos};
}

std::string XSession::windowName(WindowId id) const
{
    std::string name = run({"xdotool", "getwindowname", std::to_string(id)}).out;
    // Only line ends are stripped, so blanks at the end of a title survive. A failed lookup that
    // prints nothing gives "".
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

std::string XSession::wmState(WindowId id) const
{
    CommandResult r = run({"xprop", "-id", hexId(id), "WM_STATE"});
    const std::string label = "window state: ";
    auto at = r.out.find(label);
    if (r.exitCode != 0 || at == std::string::npos)
        return "";
    auto end = r.out.find_first_of("\r\n", at);
    // The label is 14 characters long: found at 22 with the line ending at 42, it leaves 6
    // characters from 36, "Iconic". Without a line end, substr() cuts the oversized length at the
    // end of the text.
    return r.out.substr(at + label.size(), end - at - label.size());
}

std::optional<FrameExtents> XSession::frameExtents(WindowId id) const
{
    CommandResult r = run({"xprop", "-id", hexId(id), "_NET_FRAME_EXTENTS"});
    auto at = r.out.find(" = ");
    if (r.exitCode != 0 || at == std::string::npos)
        return std::nullopt;
    FrameExtents e;
    // The property lists left, right, top, bottom in that order: " = 1, 1, 22, 5" means a 22 pixel
    // title bar and a 5 pixel lower edge. Fewer than four numbers count as no answer.
    if (std::sscanf(r.out.c_str() + at, " = %d, %d, %d, %d", &e.left, &e.right, &e.top,
                    &e.bottom) != 4)
        return std::nullopt;
    return e;
}

std::optional<WindowId> XSession::activeWindow() const
{
    CommandResult r = run({"xdotool", "getactivewindow"});
    if (r.exitCode != 0 || r.out.empty())
        return std::nullopt;
    return std::strtoul(r.out.c_str(), nullptr, 10);
}

// Finds the panel first and then searches only its subtree, so the program's ordinary windows of
// the same class are not mistaken for the icon. The needle ends in a quote and a parenthesis and
// so matches the whole second string: "editor" finds ("main" "Editor") but not ("editor" "Main").
std::optional<WindowId> XSession::trayIcon(const std::string& programClass) const
{
    auto panels =
        treeLinesContaining(run({"xwininfo", "-root", "-tree"}).out, "(\"panel\" \"trayer\")");
    if (panels.empty())
        return std::nullopt;
    // The embedded icon is a descendant of the panel carrying the program's class.
    auto icons = treeLinesContaining(run({"xwininfo", "-tree", "-id", hexId(panels.front())}).out,
                                     "\"" + programClass + "\")");
    if (icons.empty())
        return std::nullopt;
    return icons.front();
}

// The position is relative to the window, but the click goes to whatever lies under the pointer
// there. The window must not be covered at that point.
void XSession::click(WindowId id, int x, int y, int button) const
{
    check({"xdotool", "mousemove", "--window", std::to_string(id), std::to_string(x),
           std::to_string(y), "click", std::to_string(button)});
}

// All keys go in one xdotool run, 30 ms apart, to whichever window has the focus; activate the
// target first.
void XSession::key(const std::vector<std::string>& keys) const
{
    std::vector<std::string> argv{"xdotool", "key", "--delay", "30"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    check(argv);
}

void XSession::type(const std::string& text) const
{
    check({"xdotool", "type", "--delay", "30", text});
}

void XSession::activate(WindowId id) const
{
    // xdotool prints a harmless warning (and may exit non-zero) on window
    // managers without _NET_WM_DESKTOP support; the caller waits for the result.
    run({"xdotool", "windowactivate", std::to_string(id)});
}

void XSession::closeWindow(WindowId id) const
{
    // -i makes wmctrl take the argument as a window id instead of a title. This is only a request:
    // the program may still ask or refuse, so callers have to wait for the window to go.
    check({"wmctrl", "-i", "-c", hexId(id)});
}

bool XSession::screenshot(const fs::path& png) const
{
    return run({"import", "-window", "root", png.string()}, 30s).exitCode == 0;
}

std::vector<Rgb> XSession::pixels(int x, int y, int width, int height) const
{
    // ImageMagick's text format: a line "X,Y: (r,g,b)  #RRGGBB  name" per pixel.
    CommandResult r = run({"import", "-window", "root", "-crop",
                           std::to_string(width) + "x" + std::to_string(height) + "+" +
                               std::to_string(x) + "+" + std::to_string(y),
                           "-depth", "8", "txt:-"},
                          30s);
    // Each entry starts as -1, -1, -1 and stays so if no line describes its pixel. The casts come
    // before the multiplication, so it is not done in int.
    std::vector<Rgb> colours(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (r.exitCode != 0)
        return {};
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        int px = 0, py = 0;
        const auto hash = line.find(" #");
        // Drops ImageMagick's heading line, which has no leading coordinates, and anything outside
        // the rectangle that would index past the vector. The length check asks for " #" and six
        // digits.
        if (std::sscanf(line.c_str(), "%d,%d:", &px, &py) != 2 || hash == std::string::npos ||
            px < 0 || py < 0 || px >= width || py >= height || line.size() < hash + 8)
            continue;
        // -depth 8 above guarantees two hex digits per channel; with 16-bit channels the first six
        // digits would not be the colour.
        const auto value =
            static_cast<unsigned>(std::strtoul(line.substr(hash + 2, 6).c_str(), nullptr, 16));
        // Coordinates count from the corner of the crop, not of the screen: with width 4, the line
        // "2,1:" fills entry 1 * 4 + 2 = 6. FF8000 splits into 255, 128, 0.
        colours[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(px)] = {static_cast<int>((value >> 16) & 0xFF),
                                                 static_cast<int>((value >> 8) & 0xFF),
                                                 static_cast<int>(value & 0xFF)};
    }
    return colours;
}

Rgb XSession::pixel(int x, int y) const
{
    // One pixel as ImageMagick's text format: "0,0: (r,g,b)  #RRGGBB  name".
    CommandResult r =
        run({"import", "-window", "root", "-crop",
             "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", "txt:-"},
            30s);
    Rgb c;
    auto at = r.out.find(" #");
    // On failure the default colour of -1, -1, -1 goes back, so comparing it with an expected
    // colour fails rather than passing by chance.
    if (r.exitCode != 0 || at == std::string::npos || r.out.size() < at + 8)
        return c;
    unsigned value =
        static_cast<unsigned>(std::strtoul(r.out.substr(at + 2, 6).c_str(), nullptr, 16));
    // Red is the top byte: 1E90FF gives 30, 144, 255.
    c.r = static_cast<int>((value >> 16) & 0xFF);
    c.g = static_cast<int>((value >> 8) & 0xFF);
    c.b = static_cast<int>(value & 0xFF);
    return c;
}

} // namespace desktop
