/*
 * Runs KDE Plasma or GNOME as a private headless session and reads and drives its windows from
 * outside. start() brings the processes up one after another, each wait holding back the next step
 * until the one before answers on the bus. After that, queries and actions become JavaScript:
 * GNOME returns the value through eval(), while KWin's scripts report through a D-Bus call that
 * kwinScript() picks out of the dbus-monitor log. Both window lists are brought to the same
 * tab-separated lines for one parser. The same monitor log later shows whether KDE's tray has
 * called a notifier item.
 */
#include "tests/support/shell_session.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace desktop {

namespace {

// The extension's uuid. startGnome() uses it as the folder name, inside metadata.json and in the
// enabled-extensions setting; GNOME Shell loads the extension only when these agree.
const char* const kUnsafeExtension = "pagewren-test-eval@pagewren.test";
// Debian names the AppIndicator extension after its first home.
const char* const kAppIndicatorExtension = "ubuntu-appindicators@ubuntu.com";

// A file that does not exist yet reads as empty text. The callers search the monitor's log, so for
// them that is the same as nothing found so far.
std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& file, const std::string& text)
{
    // Missing parent folders are made first, since an output stream does not create them. The
    // stream is a temporary, so the file is flushed and closed when the statement ends, before
    // another program is told to read it.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A JavaScript string literal of `text`.
std::string jsString(const std::string& text)
{
    // QJsonDocument writes arrays and objects, so the text goes in as the one element of an array
    // and the two brackets are cut off again. For the text a"b the array is ["a\"b"] and the
    // result "a\"b", quotes included, ready to be put into a script.
    const QJsonArray one{QString::fromStdString(text)};
    std::string array = QJsonDocument(one).toJson(QJsonDocument::Compact).toStdString();
    return array.substr(1, array.size() - 2);
}

// The first string of dbus-send's printed reply (the text between the first
// `string "` and the last quote: dbus-send prints it unescaped).
std::optional<std::string> replyString(const CommandResult& r)
{
    if (r.exitCode != 0)
        return std::nullopt;
    const std::string marker = "string \"";
    const auto begin = r.out.find(marker);
    const auto end = r.out.rfind('"');
    // With a single quote mark in the reply, the last quote is the marker's own, one place before
    // begin + marker.size(), and there is no string. An empty string has its closing quote exactly
    // at that place and gives "", not nullopt.
    if (begin == std::string::npos || end < begin + marker.size())
        return std::nullopt;
    return r.out.substr(begin + marker.size(), end - begin - marker.size());
}

// Empty parts between separators are kept, so a window without a title still has its nine fields.
// A separator at the very end adds no empty part, and empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char by)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by))
        parts.push_back(part);
    return parts;
}

// Lines "TITLE\tPID\tFOCUSED\tVISIBLE\tMINIMISED\tX\tY\tW\tH", as both
// desktops' scripts print them.
std::vector<ShellWindow> parseWindows(const std::string& text)
{
    std::vector<ShellWindow> windows;
    for (const std::string& line : split(text, '\n')) {
        const std::vector<std::string> f = split(line, '\t');
        // A line with another number of fields is left out, such as that of a window whose title
        // holds a tab or a line break.
        if (f.size() != 9)
            continue;
        // stol and stoi throw when a field does not start with a number or is out of range; that
        // line is dropped and the others are still read. They stop at the first character that is
        // no digit, so a fractional position such as 12.5 becomes 12.
        try {
            ShellWindow w;
            w.title = f[0];
            w.pid = std::stol(f[1]);
            w.focused = f[2] == "1";
            w.visible = f[3] == "1";
            w.minimized = f[4] == "1";
            w.x = std::stoi(f[5]);
            w.y = std::stoi(f[6]);
            w.width = std::stoi(f[7]);
            w.height = std::stoi(f[8]);
            windows.push_back(w);
        } catch (const std::exception&) {
        }
    }
    return windows;
}

// xdotool's names of the keys the cases press, as X keysym names.
std::string keysymName(const std::string& key)
{
    static const std::map<std::string, std::string> names{
        {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
    // Names that are not in the table, such as "Return" or "s", are keysym names already and pass
    // unchanged.
    auto it = names.find(key);
    return it == names.end() ? key : it->second;
}

// A GNOME Shell script that presses and releases the keys: each entry is a
// keyval and whether it goes down. One virtual keyboard serves the whole
// run, so that the diary has its keymap before the first key.
std::string gnomeKeyScript(const std::string& entries)
{
    // The times are in microseconds, so the events are stamped 20 ms apart. A name Clutter does
    // not know gives undefined, which throws when the loop reaches it; Eval then reports failure
    // and the callers see something other than 'ok'. Entries may end in a comma, since JavaScript
    // adds no element for it.
    return "(() => { const C = imports.gi.Clutter; const G = imports.gi.GLib;"
           " if (!globalThis._pagewrenKeys) globalThis._pagewrenKeys = C.get_default_backend()"
           ".get_default_seat().create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE);"
           " const d = globalThis._pagewrenKeys; let t = G.get_monotonic_time();"
           " for (const [k, down] of [" +
           entries +
           "]) { if (!k) throw new Error('unknown key'); d.notify_keyval(t, k, down ?"
           " C.KeyState.PRESSED : C.KeyState.RELEASED); t += 20000; }"
           " return 'ok'; })()";
}

// KDE's activity manager lives in the architecture's libexec folder.
fs::path findActivityManager()
{
    std::error_code ec;
    // With the error code, a /usr/lib that cannot be opened gives an empty loop and so ends in the
    // exception below. The folder between /usr/lib and libexec is named after the architecture, so
    // each entry is tried and the first match wins.
    for (const auto& entry : fs::directory_iterator("/usr/lib", ec)) {
        const fs::path candidate = entry.path() / "libexec/kactivitymanagerd";
        if (fs::exists(candidate, ec))
            return candidate;
    }
    throw std::runtime_error("no kactivitymanagerd under /usr/lib/*/libexec");
}

// Our fake-input client for KWin (tests/support/kwin_keys.cpp).
std::string kwinKeys()
{
#ifdef PAGEWREN_KWIN_KEYS
    return PAGEWREN_KWIN_KEYS;
#else
    throw std::runtime_error("built without the KWin key client (PAGEWREN_TEST_KDE_GNOME=OFF)");
#endif
}

} // namespace

ShellSession::ShellSession(Shell shell, fs::path dir) : shell_(shell), dir_(std::move(dir)) {}

ShellSession::~ShellSession()
{
    // start() can throw with some of its processes already running; they are ended here if stop()
    // was not called before.
    stop();
}

void ShellSession::start(bool withTray)
{
    // Checked before anything is created: the bus address goes into the environment of every
    // process started below.
    if (sessionBus_.empty())
        throw std::runtime_error("the desktop needs the case's session bus");
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "runtime");
    // The runtime folder holds the Wayland socket and by the XDG rules must be open to its owner
    // alone (mode 0700). Replacing the mode makes this hold whatever the umask was and also for a
    // folder left from an earlier start.
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    if (shell_ == Shell::Kde)
        startKde(withTray);
    else
        startGnome();
}

void ShellSession::stop()
{
    // Programs that use the compositor are stopped before it, and the system bus goes last because
    // gnome-shell depends on it. Clearing the socket path makes started() false, so that windows()
    // and screenshot() return at once instead of calling a desktop that is gone.
    monitor_.stop();
    panel_.stop();
    activities_.stop();
    kded_.stop();
    compositor_.stop();
    if (systemBus_)
        systemBus_->stop();
    socket_.clear();
}

std::vector<std::string> ShellSession::environment() const
{
    std::vector<std::string> env = desktopEnvironment(dir_ / "home", dir_ / "runtime", sessionBus_);
    // The socket goes in as a full path, which Wayland clients accept in place of a name in their
    // runtime folder. Until socket_ is set the value is empty; that does not matter to the
    // dbus-send calls made while the compositor starts, as they need only the bus.
    env.push_back("WAYLAND_DISPLAY=" + socket_.string());
    env.push_back("QT_QPA_PLATFORM=wayland");
    env.push_back(std::string("XDG_CURRENT_DESKTOP=") + (shell_ == Shell::Kde ? "KDE" : "GNOME"));
    env.push_back("XDG_SESSION_TYPE=wayland");
    if (systemBus_)
        env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_->address());
    return env;
}

CommandResult ShellSession::run(const std::vector<std::string>& argv, Millis timeout) const
{
    // The program gets this session's environment, so it finds the private compositor and buses
    // and not those of the desktop the tests were started from.
    return runCommand(argv, environment(), logFile(), timeout);
}

CommandResult ShellSession::busCall(const std::vector<std::string>& arguments) const
{
    // --print-reply makes dbus-send wait for the answer and print it, which the callers search as
    // text. `arguments` begins with --dest, then come object path, method and typed values.
    std::vector<std::string> argv{"dbus-send", "--session", "--print-reply"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv, 20s);
}

void ShellSession::startKde(bool withTray)
{
    // kwin_wayland carries a file capability (to raise its scheduling
    // priority) and refuses to start where the capability cannot be had, as
    // in a container; a copy without it starts.
    // KWin offers its fake-input protocol only to a program whose menu entry
    // asks for it.
#ifdef PAGEWREN_KWIN_KEYS
    writeFile(dir_ / "home/.local/share/applications/pagewren-kwin-keys.desktop",
              std::string("[Desktop Entry]\nType=Application\nName=Pagewren test keys\nExec=") +
                  PAGEWREN_KWIN_KEYS +
                  "\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
#endif
    const fs::path kwin = dir_ / "kwin_wayland";
    fs::copy_file("/usr/bin/kwin_wayland", kwin, fs::copy_options::overwrite_existing);
    // Built without environment(), which describes a client of the compositor: KWin is the Wayland
    // server here, so its own Qt uses the offscreen platform and no WAYLAND_DISPLAY is added.
    std::vector<std::string> env = desktopEnvironment(dir_ / "home", dir_ / "runtime", sessionBus_);
    env.insert(env.end(),
               {"XDG_CURRENT_DESKTOP=KDE", "KDE_FULL_SESSION=true", "KDE_SESSION_VERSION=5",
                "QT_QPA_PLATFORM=offscreen", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1"});
    // Everything the tray host calls on the items, to see that it read them;
    // and what our KWin scripts report (a call nobody answers, seen here).
    monitor_.start({"dbus-monitor", "--session", "type='method_call',path='/StatusNotifierItem'",
                    "type='method_call',interface='org.pagewren.Test'"},
                   env, dir_, monitorLog());
    const std::string socketName = "wayland-pagewren";
    compositor_.start({kwin.string(), "--virtual", "--width", std::to_string(kScreenWidth),
                       "--height", std::to_string(kScreenHeight), "--socket", socketName,
                       "--no-lockscreen", "--no-global-shortcuts"},
                      env, dir_, logFile());
    const fs::path socket = dir_ / "runtime" / socketName;
    std::error_code ec;
    // The wait also ends when KWin has exited, so that a crash is reported at once and not after
    // 60 seconds; hence running() is asked again below. The socket alone is not enough, as the
    // scripts need KWin to answer on the bus too. The waits for the other processes work the same
    // way.
    const bool up = waitFor(
        [&] {
            return !compositor_.running() ||
                   (fs::is_socket(socket, ec) &&
                    busCall({"--dest=org.kde.KWin", "/KWin", "org.kde.KWin.currentDesktop"})
                            .exitCode == 0);
        },
        60s);
    if (!up || !compositor_.running())
        throw std::runtime_error("kwin_wayland did not come up (" + compositor_.describe() +
                                 "), see " + logFile().string());
    // Set only now, because from here on started() is true and environment() points the programs
    // started next at this socket.
    socket_ = socket;
    if (!withTray)
        return;

    // KDE's watcher is a module of kded5; plasmashell's tray is its host.
    kded_.start({"kded5"}, environment(), dir_, logFile());
    // The load call is repeated until it returns true, since the first tries may come before kded5
    // is on the bus. The watcher has to be there before plasmashell, whose tray registers with it
    // as a host.
    const bool watcher = waitFor(
        [&] {
            return !kded_.running() ||
                   busCall({"--dest=org.kde.kded5", "/kded", "org.kde.kded5.loadModule",
                            "string:statusnotifierwatcher"})
                           .out.find("boolean true") != std::string::npos;
        },
        60s);
    if (!watcher || !kded_.running())
        throw std::runtime_error("kded5 did not load KDE's notifier watcher (" + kded_.describe() +
                                 "), see " + logFile().string());
    // plasmashell will not load without KDE's activity manager, which a
    // desktop's bus starts on demand and this private one does not.
    const fs::path activities = findActivityManager();
    activities_.start({activities.string()}, environment(), dir_, logFile());
    const bool activitiesUp = waitFor(
        [&] {
            return !activities_.running() ||
                   busCall({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.NameHasOwner", "string:org.kde.ActivityManager"})
                           .out.find("boolean true") != std::string::npos;
        },
        60s);
    if (!activitiesUp || !activities_.running())
        throw std::runtime_error("kactivitymanagerd did not come up (" + activities_.describe() +
                                 "), see " + logFile().string());
    panel_.start({"plasmashell", "--no-respawn"}, environment(), dir_, logFile());
    // The tray's host takes a bus name that ends in its process id, so panel_ must be the
    // plasmashell process itself. iconInPanel() builds the same name again.
    const std::string hostName = "org.kde.StatusNotifierHost-" + std::to_string(panel_.pid());
    const bool host = waitFor(
        [&] {
            if (!panel_.running())
                return true;
            // The watcher's property says that some host has registered, the second call that this
            // plasmashell holds its host name; the tray is ready when both are true.
            const CommandResult registered = busCall(
                {"--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                 "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                 "string:IsStatusNotifierHostRegistered"});
            const CommandResult owned =
                busCall({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.NameHasOwner", "string:" + hostName});
            return registered.out.find("boolean true") != std::string::npos &&
                   owned.out.find("boolean true") != std::string::npos;
        },
        90s);
    if (!host || !panel_.running())
        throw std::runtime_error("plasmashell's tray did not register as a host (" +
                                 panel_.describe() + "), see " + logFile().string());
}

void ShellSession::startGnome()
{
    // gnome-shell will not run without a system bus; a private one will do.
    fs::create_directories(dir_ / "system-bus");
    // The bus must be up before the environment below is put together, because its address is
    // handed to gnome-shell there.
    systemBus_ = std::make_unique<SessionBus>(dir_ / "system-bus");
    systemBus_->start();

    // The AppIndicator extension, and ours that lets the case read and
    // drive the windows through Eval; settings from a key file of the
    // session's own.
    const fs::path home = dir_ / "home";
    writeFile(home / ".local/share/gnome-shell/extensions" / kUnsafeExtension / "metadata.json",
              std::string("{\"uuid\": \"") + kUnsafeExtension +
                  "\", \"name\": \"Eval for the tests\", \"description\": \"Unsafe mode\","
                  " \"shell-version\": [\"43\", \"44\", \"45\", \"46\"]}\n");
    writeFile(home / ".local/share/gnome-shell/extensions" / kUnsafeExtension / "extension.js",
              "function init() { return { enable() { global.context.unsafe_mode = true; },\n"
              "  disable() { global.context.unsafe_mode = false; } }; }\n");
    // GSettings reads this file because GSETTINGS_BACKEND is set to keyfile below. It has to be
    // written before gnome-shell starts, so that both extensions are enabled from the beginning.
    writeFile(home / ".config/glib-2.0/settings/keyfile",
              std::string("[org/gnome/shell]\nenabled-extensions=['") + kAppIndicatorExtension +
                  "', '" + kUnsafeExtension +
                  "']\ndisable-user-extensions=false\nwelcome-dialog-last-shown-version='999'\n");

    std::vector<std::string> env = desktopEnvironment(home, dir_ / "runtime", sessionBus_);
    env.insert(env.end(),
               {"XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=wayland",
                "GSETTINGS_BACKEND=keyfile", "DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_->address()});
    const std::string socketName = "wayland-pagewren";
    compositor_.start({"gnome-shell", "--headless", "--wayland", "--no-x11", "--wayland-display",
                       socketName, "--virtual-monitor",
                       std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight)},
                      env, dir_, logFile());
    const fs::path socket = dir_ / "runtime" / socketName;
    std::error_code ec;
    socket_ = socket;
    // Eval gives no value until our extension has turned unsafe mode on, so "up" proves that the
    // extension runs and that the top bar has entries. The owned watcher name shows that the
    // AppIndicator extension is ready for items. The inner quotes in the comparison belong to the
    // value, which Eval returns as JSON.
    const bool up = waitFor(
        [&] {
            return !compositor_.running() ||
                   (fs::is_socket(socket, ec) &&
                    eval("global.context.unsafe_mode && Object.keys(imports.ui.main.panel"
                         ".statusArea).length > 0 ? 'up' : 'starting'") == "\"up\"" &&
                    busCall({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus.NameHasOwner",
                             "string:org.kde.StatusNotifierWatcher"})
                            .out.find("boolean true") != std::string::npos);
        },
        90s);
    if (!up || !compositor_.running()) {
        // The path was stored before the wait, so it is taken back here; otherwise started() would
        // be true for a shell that never came up.
        socket_.clear();
        throw std::runtime_error("gnome-shell did not come up with its extensions (" +
                                 compositor_.describe() + "), see " + logFile().string());
    }
    // GNOME starts in its overview, whose search field takes the keys; and
    // a keyboard that comes after a window has the focus never reaches it:
    // one key (Shift) makes it before any window.
    const bool ready = waitFor(
        [&] {
            return eval("const M = imports.ui.main; if (!M.layoutManager._startingUp &&"
                        " M.overview.visible && !M.overview.animationInProgress)"
                        " M.overview.hide(); !M.layoutManager._startingUp && !M.overview.visible"
                        " && !M.overview.animationInProgress ? 'ready' : 'busy'") == "\"ready\"";
        },
        60s);
    if (!ready || eval(gnomeKeyScript("[C.KEY_Shift_L, true], [C.KEY_Shift_L, false]")) != "\"ok\"")
        throw std::runtime_error("gnome-shell's overview or keyboard did not answer, see " +
                                 logFile().string());
}

std::optional<std::string> ShellSession::eval(const std::string& script) const
{
    const CommandResult r = busCall(
        {"--dest=org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Eval", "string:" + script});
    // Eval replies with a boolean and a string. The boolean is false when the script threw or Eval
    // is locked, and a failed call prints none, so all of these give nullopt. The string is the
    // value as JSON: a script that returns 'ok' gives "ok" with its quotes.
    if (r.out.find("boolean true") == std::string::npos)
        return std::nullopt;
    return replyString(r);
}

std::optional<std::string> ShellSession::kwinScript(const std::string& script) const
{
    // The number makes the script's name and its two markers unique within this session, so an
    // older report in the same log is not taken for this one. The first call uses pagewren-1,
    // pagewren-begin-1 and pagewren-end-1.
    const int n = ++scripts_;
    const std::string name = "pagewren-" + std::to_string(n);
    const std::string begin = "pagewren-begin-" + std::to_string(n) + "\n";
    const std::string end = "pagewren-end-" + std::to_string(n);
    const fs::path file = dir_ / (name + ".js");
    // The script runs between the definition of print() and the D-Bus call that sends the
    // collected text. If it throws, the call is not reached, no markers appear in the log, and the
    // wait below runs out with nullopt.
    writeFile(file, "let report = " + jsString(begin) +
                        ";\nconst print = (text) => { report += text + '\\n'; };\n" + script +
                        "\ncallDBus('org.pagewren.Test', '/Report', 'org.pagewren.Test', 'Report', "
                        "report + " +
                        jsString(end) + ");\n");
    const std::optional<std::string> id = [&]() -> std::optional<std::string> {
        const CommandResult r =
            busCall({"--dest=org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript",
                     "string:" + file.string(), "string:" + name});
        // The reply holds a line such as "int32 3"; the number starts six characters after the
        // match. A reply without one means that the script was not loaded, and there is nothing to
        // start or unload.
        const auto at = r.out.find("int32 ");
        if (r.exitCode != 0 || at == std::string::npos)
            return std::nullopt;
        return std::to_string(std::stoi(r.out.substr(at + 6)));
    }();
    if (!id)
        return std::nullopt;
    // Runs the scripts loaded and not yet running: this one.
    busCall({"--dest=org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.start"});
    std::optional<std::string> printed;
    waitFor(
        [&] {
            // The whole log is read anew on each try, as dbus-monitor is still writing it. A
            // report counts only once both markers are there, and the end is looked for after the
            // beginning, so half a report is not returned. A script that printed nothing gives an
            // empty string, unlike the nullopt of a timeout.
            const std::string log = fileText(monitorLog());
            const auto b = log.find(begin);
            const auto e = log.find(end, b == std::string::npos ? 0 : b);
            if (b == std::string::npos || e == std::string::npos)
                return false;
            printed = log.substr(b + begin.size(), e - b - begin.size());
            return true;
        },
        10s, 25ms);
    // Done after a timeout as well, so that no script stays loaded in KWin once its call is over.
    busCall({"--dest=org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript",
             "string:" + name});
    return printed;
}

std::vector<ShellWindow> ShellSession::windows() const
{
    if (!started())
        return {};
    if (shell_ == Shell::Gnome) {
        const std::optional<std::string> out =
            eval("global.get_window_actors().map(a => { const w = a.meta_window;"
                 " const r = w.get_frame_rect(); return [w.get_title(), w.get_pid(),"
                 " w.has_focus() ? 1 : 0, a.visible && !w.minimized ? 1 : 0,"
                 " w.minimized ? 1 : 0, r.x, r.y, r.width, r.height].join('\\t'); })"
                 ".join('\\n')");
        // No answer looks the same to the caller as a desktop without windows.
        if (!out)
            return {};
        // Eval hands the value over as JSON: here one string.
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString("[" + *out + "]"));
        return parseWindows(doc.array().at(0).toString().toStdString());
    }
    // The script's report, a line per window.
    const std::optional<std::string> out = kwinScript(
        "for (const c of workspace.clientList()) { if (!c.normalWindow) continue;"
        " const g = c.frameGeometry; print('pagewren-window\\t' + [c.caption, c.pid,"
        " workspace.activeClient === c ? 1 : 0, c.minimized ? 0 : 1, c.minimized ? 1 : 0,"
        " g.x, g.y, g.width, g.height].join('\\t')); }");
    if (!out)
        return {};
    std::string lines;
    for (const std::string& line : split(*out, '\n')) {
        // Only lines with the tag are window lines. The tag and its tab are 16 characters, and
        // cutting them off leaves the nine fields the parser expects.
        const auto at = line.find("pagewren-window\t");
        if (at != std::string::npos)
            lines += line.substr(at + 16) + "\n";
    }
    return parseWindows(lines);
}

std::optional<ShellWindow> ShellSession::window(const std::string& title) const
{
    // The title must match exactly, and the first of several windows with the same title is
    // returned. Each call asks the compositor afresh, so the result is a snapshot that does not
    // follow the window.
    for (const ShellWindow& w : windows())
        if (w.title == title)
            return w;
    return std::nullopt;
}

void ShellSession::activate(const std::string& title) const
{
    // Acts on each window with this title and does nothing when there is none; the script's result
    // is not looked at, so a caller learns the effect from window(). The window is restored before
    // it is made active, in both desktops.
    if (shell_ == Shell::Gnome)
        eval("global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title() === " +
             jsString(title) +
             ").forEach(w => { w.unminimize(); w.activate(global.get_current_time()); })");
    else
        kwinScript("for (const c of workspace.clientList()) if (c.caption === " + jsString(title) +
                   ") { c.minimized = false; workspace.activeClient = c; }");
}

void ShellSession::close(const std::string& title) const
{
    // This asks the window to close, as its close button does, so the program can still put up a
    // question first and the window may be there after the call.
    if (shell_ == Shell::Gnome)
        eval("global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title() === " +
             jsString(title) + ").forEach(w => w.delete(global.get_current_time()))");
    else
        kwinScript("for (const c of workspace.clientList()) if (c.caption === " + jsString(title) +
                   ") c.closeWindow();");
}

void ShellSession::minimize(const std::string& title) const
{
    if (shell_ == Shell::Gnome)
        eval("global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title() === " +
             jsString(title) + ").forEach(w => w.minimize())");
    else
        kwinScript("for (const c of workspace.clientList()) if (c.caption === " + jsString(title) +
                   ") c.minimized = true;");
}

void ShellSession::key(const std::vector<std::string>& keys) const
{
    // The client for KWin takes the combinations as they are; the translation below is for GNOME
    // alone.
    if (shell_ == Shell::Kde) {
        std::vector<std::string> argv{kwinKeys(), "key"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        if (run(argv).exitCode != 0)
            throw std::runtime_error("KWin took no keys, see " + logFile().string());
        return;
    }
    std::string entries;
    for (const std::string& combination : keys) {
        // The parts go down in order and come up in reverse. "ctrl+s" presses Control_L, presses
        // s, releases s, releases Control_L, so the modifier is held around the key. As +
        // separates the parts, the plus key has to be given by its keysym name, "plus".
        const std::vector<std::string> parts = split(combination, '+');
        std::string down, up;
        for (const std::string& part : parts) {
            const std::string keyval = "C.KEY_" + keysymName(part);
            down += "[" + keyval + ", true],";
            up = "[" + keyval + ", false]," + up;
        }
        entries += down + up;
    }
    if (eval(gnomeKeyScript(entries)) != "\"ok\"")
        throw std::runtime_error("GNOME Shell took no keys, see " + logFile().string());
}

void ShellSession::type(const std::string& text) const
{
    if (shell_ == Shell::Kde) {
        // Typing gets 60 seconds in place of run()'s usual 15, since the text may be long.
        if (run({kwinKeys(), "type", text}, 60s).exitCode != 0)
            throw std::runtime_error("KWin took no keys, see " + logFile().string());
        return;
    }
    std::string entries;
    for (const QChar c : QString::fromStdString(text)) {
        // Each character is pressed and released by its own keysym, with no modifier added here:
        // "a" is number 97 and becomes C.unicode_to_keysym(97), down and then up.
        const std::string keyval = "C.unicode_to_keysym(" + std::to_string(c.unicode()) + ")";
        entries += "[" + keyval + ", true],[" + keyval + ", false],";
    }
    if (eval(gnomeKeyScript(entries)) != "\"ok\"")
        throw std::runtime_error("GNOME Shell took no keys, see " + logFile().string());
}

bool ShellSession::iconInPanel(const std::string& service, std::string* why) const
{
    const CommandResult owner = busCall({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus.GetNameOwner", "string:" + service});
    // An item may be known by its well-known name or by the connection's unique name, such as
    // :1.12, so both are looked for below. If the owner cannot be found, `service` stands for
    // both. `why` must not be null; it is written only when the answer is false.
    const std::string unique = replyString(owner).value_or(service);
    if (shell_ == Shell::Gnome) {
        // The extension names each icon in the top bar after the item's
        // bus name and path.
        const std::optional<std::string> keys =
            eval("Object.keys(imports.ui.main.panel.statusArea).join(' ')");
        if (keys &&
            (keys->find(service) != std::string::npos || keys->find(unique) != std::string::npos))
            return true;
        *why = "no icon for " + service + " (" + unique +
               ") in the top bar: " + keys.value_or("(Eval failed)");
        return false;
    }
    // The panel runs only after a start with the tray, so without one the answer is false and no
    // bus name is asked for.
    if (!panel_.started()) {
        *why = "no plasmashell";
        return false;
    }
    const CommandResult host =
        busCall({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.GetNameOwner",
                 "string:org.kde.StatusNotifierHost-" + std::to_string(panel_.pid())});
    const std::optional<std::string> hostName = replyString(host);
    if (!hostName) {
        *why = "plasmashell holds no StatusNotifierHost name";
        return false;
    }
    // dbus-monitor's line of a call: "method call ... sender=:1.7 ->
    // destination=:1.12 ... member=GetAll".
    for (const std::string& line : split(fileText(monitorLog()), '\n')) {
        // The space after each name keeps :1.7 from matching :1.70. The log goes back to the start
        // of the session, so true means that the tray has called the item at some time, not that
        // the icon is there now. The monitor records calls to the path /StatusNotifierItem, so an
        // item at another path is not found this way.
        if (line.find("sender=" + *hostName + " ") != std::string::npos &&
            (line.find("destination=" + unique + " ") != std::string::npos ||
             line.find("destination=" + service + " ") != std::string::npos))
            return true;
    }
    *why = "plasmashell's tray (" + *hostName + ") never called the item at " + service + " (" +
           unique + ")";
    return false;
}

bool ShellSession::screenshot(const fs::path& png) const
{
    if (!started())
        return false;
    // The two false values leave out the mouse pointer and the flash. GNOME Shell writes the file
    // itself, and its reply begins with whether that worked.
    if (shell_ == Shell::Gnome)
        return busCall({"--dest=org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                        "org.gnome.Shell.Screenshot.Screenshot", "boolean:false", "boolean:false",
                        "string:" + png.string()})
                   .out.find("boolean true") != std::string::npos;
    // KWin hands its screenshots over a file descriptor, which dbus-send
    // cannot take.
    return false;
}

} // namespace desktop
