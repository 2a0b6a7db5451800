/*
 * Runs sway headless in a private folder and gives tests a way to drive and inspect it. start()
 * prepares the folders and configuration, launches the compositor and polls until its two sockets
 * exist and swaymsg gets an answer. The socket paths found there feed environment(), which run()
 * applies to each tool, so the helpers depend on a successful start(). Window queries turn sway's
 * JSON tree into a flat list, input goes through wtype, and pixels come from grim.
 */
#include "tests/support/wayland_session.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace fs = std::filesystem;

namespace desktop {

namespace {

// The socket sway created in its runtime folder whose name starts with
// `prefix` ("wayland-" or "sway-ipc."), if any yet.
fs::path socketIn(const fs::path& folder, const std::string& prefix)
{
    std::error_code ec;
    // With `ec` given, a folder that cannot be opened yields no entries instead of an exception,
    // so the caller simply polls again.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The type check matters because libwayland puts a lock file such as "wayland-1.lock"
        // beside the socket, and that name has the same prefix.
        if (name.starts_with(prefix) && entry.is_socket(ec))
            return entry.path();
    }
    return {};
}

// Walks the tree depth first, tiled children before floating ones, and appends to `out`.
// `floating` is handed down, so a window nested inside a floating container counts as floating
// too.
void collectWindows(const QJsonObject& node, bool floating, std::vector<SwayWindow>& out)
{
    // Only nodes that carry a pid are windows; outputs, workspaces and split containers are just
    // walked through.
    if (node.contains(QStringLiteral("pid"))) {
        const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
        const QJsonObject inner = node.value(QStringLiteral("window_rect")).toObject();
        SwayWindow w;
        w.name = node.value(QStringLiteral("name")).toString().toStdString();
        w.appId = node.value(QStringLiteral("app_id")).toString().toStdString();
        w.pid = node.value(QStringLiteral("pid")).toInteger();
        w.focused = node.value(QStringLiteral("focused")).toBool();
        w.visible = node.value(QStringLiteral("visible")).toBool();
        w.floating = floating;
        w.urgent = node.value(QStringLiteral("urgent")).toBool();
        // window_rect is relative to rect: a container at x 100 whose client area starts 2 in
        // gives 102.
        w.x = rect.value(QStringLiteral("x")).toInt() + inner.value(QStringLiteral("x")).toInt();
        w.y = rect.value(QStringLiteral("y")).toInt() + inner.value(QStringLiteral("y")).toInt();
        w.width = inner.value(QStringLiteral("width")).toInt();
        w.height = inner.value(QStringLiteral("height")).toInt();
        out.push_back(w);
    }
    for (const auto& child : node.value(QStringLiteral("nodes")).toArray())
        collectWindows(child.toObject(), floating, out);
    for (const auto& child : node.value(QStringLiteral("floating_nodes")).toArray())
        collectWindows(child.toObject(), true, out);
}

// "ctrl+shift+s" as wtype arguments: press the modifiers, tap the key,
// release the modifiers.
void appendKey(const std::string& combination, std::vector<std::string>& argv)
{
    std::vector<std::string> modifiers;
    std::string rest = combination;
    // A '+' at the very end is the key itself, not a separator: "ctrl++" gives the modifier "ctrl"
    // and the key "+".
    for (auto plus = rest.find('+'); plus != std::string::npos && plus + 1 < rest.size();
         plus = rest.find('+')) {
        modifiers.push_back(rest.substr(0, plus));
        rest.erase(0, plus + 1);
    }
    // For "ctrl+shift+s" the result is -M ctrl -M shift -k s -m ctrl -m shift. Without the
    // releases the modifiers would still be held for the next key in the same wtype run.
    for (const auto& m : modifiers)
        argv.insert(argv.end(), {"-M", m});
    argv.insert(argv.end(), {"-k", rest});
    for (const auto& m : modifiers)
        argv.insert(argv.end(), {"-m", m});
}

// Every wtype run brings a new virtual keyboard with its keymap; a client
// that gets a key before it has taken the keymap drops that key.
const std::vector<std::string> kWtype{"wtype", "-s", "150"};

} // namespace

WaylandSession::WaylandSession(fs::path dir) : dir_(std::move(dir)) {}

WaylandSession::~WaylandSession()
{
    stop();
}

void WaylandSession::start()
{
    const fs::path home = dir_ / "home";
    const fs::path runtime = dir_ / "runtime";
    const fs::path swayRuntime = dir_ / "sway-runtime";
    fs::create_directories(home);
    fs::create_directories(runtime);
    fs::create_directories(swayRuntime);
    // A runtime folder is expected to be accessible to its owner alone, whatever the umask gave
    // it.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(swayRuntime, fs::perms::owner_all, fs::perm_options::replace);
    // sway may run as another user, who must be able to read its configuration.
    const fs::path config = dir_ / "sway.config";
    fs::copy_file(PAGEWREN_SWAY_CONFIG, config, fs::copy_options::overwrite_existing);
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);

    std::vector<std::string> argv{"sway", "-c", config.string()};
    // sway refuses to start as root: there it runs as nobody, with a runtime
    // folder of nobody's own.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr)
            throw std::runtime_error("no user \"nobody\" to run sway as");
        // The folder is closed to everyone but its owner, so it must change hands before sway
        // starts, or sway could not create its sockets there.
        if (chown(swayRuntime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            throw std::runtime_error("cannot give " + swayRuntime.string() + " to nobody");
        // The prefix goes in front of the whole sway command; setpriv switches user and then
        // executes sway in its own place.
        argv.insert(argv.begin(),
                    {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    std::vector<std::string> env = desktopEnvironment(home, swayRuntime, "");
    env.insert(env.end(),
               {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
    compositor_.start(argv, env, dir_, logFile());

    fs::path ipc;
    // A compositor that has exited also ends the wait, to fail at once rather than at the timeout.
    // `up` alone therefore does not mean success, and running() is asked again below.
    const bool up = waitFor([&] {
        if (!compositor_.running())
            return true;
        socket_ = socketIn(swayRuntime, "wayland-");
        ipc = socketIn(swayRuntime, "sway-ipc.");
        return !socket_.empty() && !ipc.empty();
    });
    if (!up || !compositor_.running()) {
        // The polling may already have stored a path here, and started() goes by this field alone.
        socket_.clear();
        throw std::runtime_error("sway did not come up (" + compositor_.describe() + "), see " +
                                 logFile().string());
    }
    // Must be set before the first run(), since environment() passes it to swaymsg as SWAYSOCK.
    ipcSocket_ = ipc;
    // A socket file can exist before sway serves requests, so the session counts as up only once a
    // real query succeeds.
    if (!waitFor([&] { return run({"swaymsg", "-t", "get_outputs"}).exitCode == 0; }))
        throw std::runtime_error("sway does not answer on " + ipc.string());
}

void WaylandSession::stop()
{
    compositor_.stop();
    socket_.clear();
}

// Built anew on each call, so a bus address set later reaches only programs started after it.
// libwayland takes an absolute WAYLAND_DISPLAY as it is instead of looking in the runtime folder,
// which lets clients use a different one from sway.
std::vector<std::string> WaylandSession::environment() const
{
    std::vector<std::string> env = desktopEnvironment(dir_ / "home", dir_ / "runtime", sessionBus_);
    env.push_back("WAYLAND_DISPLAY=" + socket_.string());
    env.push_back("SWAYSOCK=" + ipcSocket_.string());
    env.push_back("QT_QPA_PLATFORM=wayland");
    return env;
}

CommandResult WaylandSession::run(const std::vector<std::string>& argv, Millis timeout) const
{
    return runCommand(argv, environment(), logFile(), timeout);
}

std::string WaylandSession::check(const std::vector<std::string>& argv, Millis timeout) const
{
    CommandResult r = run(argv, timeout);
    if (r.exitCode != 0) {
        std::string line;
        for (const auto& a : argv)
            line += a + " ";
        // The message ends with what the command printed, so the reason it gave shows up in the
        // test report.
        throw std::runtime_error("command failed (" + std::to_string(r.exitCode) + "): " + line +
                                 r.out);
    }
    return r.out;
}

void WaylandSession::command(const std::string& swayCommand) const
{
    check({"swaymsg", swayCommand});
}

// An empty list can mean no windows, a failed swaymsg or output that is not JSON; callers cannot
// tell these apart.
std::vector<SwayWindow> WaylandSession::windows() const
{
    std::vector<SwayWindow> found;
    CommandResult r = run({"swaymsg", "-r", "-t", "get_tree"});
    if (r.exitCode != 0)
        return found;
    const QJsonDocument tree = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), nullptr);
    collectWindows(tree.object(), false, found);
    return found;
}

std::optional<SwayWindow> WaylandSession::window(const std::string& title) const
{
    for (const SwayWindow& w : windows())
        if (w.name == title)
            return w;
    return std::nullopt;
}

void WaylandSession::key(const std::vector<std::string>& keys) const
{
    std::vector<std::string> argv = kWtype;
    // All combinations go into one wtype run, so the start-up pause is paid once, not per key.
    for (const auto& k : keys)
        appendKey(k, argv);
    check(argv);
}

void WaylandSession::type(const std::string& text) const
{
    std::vector<std::string> argv = kWtype;
    // -d 20 leaves 20 ms between keystrokes.
    argv.insert(argv.end(), {"-d", "20", text});
    check(argv);
}

bool WaylandSession::screenshot(const fs::path& png) const
{
    return run({"grim", png.string()}, 30s).exitCode == 0;
}

// A failed capture returns the default Rgb of -1, -1, -1, which equals no real colour.
Rgb WaylandSession::pixel(int x, int y) const
{
    // One pixel as a binary PPM: the header, then three bytes.
    CommandResult r =
        run({"grim", "-g", std::to_string(x) + "," + std::to_string(y) + " 1x1", "-t", "ppm", "-"},
            30s);
    Rgb c;
    if (r.exitCode != 0 || r.out.size() < 3)
        return c;
    // Counting from the end avoids parsing the header. The unsigned type keeps a byte such as 0xFF
    // at 255 where plain char would make it -1.
    const auto* bytes = reinterpret_cast<const unsigned char*>(r.out.data() + r.out.size() - 3);
    c.r = bytes[0];
    c.g = bytes[1];
    c.b = bytes[2];
    return c;
}

} // namespace desktop
