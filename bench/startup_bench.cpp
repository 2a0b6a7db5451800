// Start-up benchmark: the wall time from starting a program until its main
// window ("Pagewren") is mapped and viewable on the X server, for the diary
// and for its floor (a bare Qt window with the same controls), measured in
// the same run on a private Xvfb with openbox and a tray host, rounds
// alternating between the two. Prints both medians and their ratio.
//
// Usage: pagewren_startup_bench [--rounds N] [--program PATH] [--bare PATH] [--keep]
#include "storage/app_settings.h"
#include "storage/entry_store.h"
#include "storage/settings_file.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* kWindowTitle = "Pagewren";
constexpr double kBudget = 1.15;
constexpr auto kWindowTimeout = 30s;

// ---- child processes -------------------------------------------------------------

struct CStrings {
    explicit CStrings(const std::vector<std::string>& strings)
    {
        for (const auto& s : strings)
            pointers.push_back(const_cast<char*>(s.c_str()));
        pointers.push_back(nullptr);
    }
    std::vector<char*> pointers;
};

// A child we started; stopped (and reaped) when it goes out of scope.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // argv and env are prepared before fork, so the child only calls
    // async-signal-safe functions until exec.
    void start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& cwd, const fs::path& log, int inheritFd = -1)
    {
        const CStrings cArgv(argv);
        const CStrings cEnv(env);
        const std::string cwdText = cwd.string();
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (logFd < 0)
            throw std::runtime_error("cannot open " + log.string() + ": " + std::strerror(errno));
        const pid_t pid = fork();
        if (pid < 0) {
            close(logFd);
            throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
        }
        if (pid == 0) {
            // Nothing we start may outlive the benchmark.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int devNull = open("/dev/null", O_RDONLY);
            if (devNull >= 0)
                dup2(devNull, STDIN_FILENO);
            dup2(logFd, STDOUT_FILENO);
            dup2(logFd, STDERR_FILENO);
            if (inheritFd >= 0)
                fcntl(inheritFd, F_SETFD, 0);
            if (chdir(cwdText.c_str()) != 0)
                _exit(126);
            execvpe(cArgv.pointers[0], cArgv.pointers.data(), cEnv.pointers.data());
            _exit(127);
        }
        close(logFd);
        pid_ = pid;
    }

    bool running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        const pid_t result = waitpid(pid_, &status, WNOHANG);
        if (result == pid_) {
            pid_ = -1;
            status_ = status;
            return false;
        }
        return result == 0;
    }

    std::string describeExit() const
    {
        if (WIFEXITED(status_))
            return "exit code " + std::to_string(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_))
            return "signal " + std::to_string(WTERMSIG(status_));
        return "status " + std::to_string(status_);
    }

    void stop()
    {
        if (!running())
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 250 && running(); ++i)
            std::this_thread::sleep_for(20ms);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// ---- the X server -----------------------------------------------------------------

int ignoreXError(Display*, XErrorEvent*)
{
    // Windows come and go while we look at them; a vanished one is simply no match.
    return 0;
}

std::optional<std::string> textProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success ||
        type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    std::string text;
    if (data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

class Desktop {
public:
    explicit Desktop(fs::path dir) : dir_(std::move(dir))
    {
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "runtime");
        fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~Desktop()
    {
        if (display_)
            XCloseDisplay(display_);
        trayHost_.stop();
        windowManager_.stop();
        xvfb_.stop();
    }

    void start()
    {
        startXvfb();
        XSetErrorHandler(ignoreXError);
        display_ = XOpenDisplay(displayName_.c_str());
        if (!display_)
            throw std::runtime_error("cannot connect to " + displayName_);
        root_ = DefaultRootWindow(display_);

        windowManager_.start({"openbox", "--sm-disable"}, environment(), dir_, log());
        const Atom wmCheck = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        if (!waitUntil([&] { return textPropertyExists(root_, wmCheck); }))
            throw std::runtime_error("openbox did not take over " + displayName_);

        // Qt puts its tray icon into whoever owns this selection.
        const Atom tray = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
        for (int attempt = 1;; ++attempt) {
            trayHost_.start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                             "--width", "100", "--height", "24", "--transparent", "false"},
                            environment(), dir_, log());
            if (waitUntil([&] { return XGetSelectionOwner(display_, tray) != None; }, 10s))
                break;
            trayHost_.stop();
            if (attempt == 3)
                throw std::runtime_error("trayer did not take the tray on " + displayName_);
        }
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }

    // A clean environment: nothing from the caller's desktop may change what
    // either program does at start-up.
    std::vector<std::string> environment() const
    {
        std::vector<std::string> env;
        const char* path = std::getenv("PATH");
        env.push_back(std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"));
        for (const char* name : {"TZ", "LD_LIBRARY_PATH"}) {
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        }
        const fs::path home = dir_ / "home";
        env.push_back("HOME=" + home.string());
        env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
        env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
        env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
        env.push_back("XDG_RUNTIME_DIR=" + (dir_ / "runtime").string());
        env.push_back("LANG=C.UTF-8");
        if (!displayName_.empty())
            env.push_back("DISPLAY=" + displayName_);
        // Keeps the tray icon on the X11 tray host rather than a D-Bus one.
        env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
        env.push_back("NO_AT_BRIDGE=1");
        env.push_back("QT_QPA_PLATFORM=xcb");
        return env;
    }

    fs::path log() const { return dir_ / "session.log"; }

    // Starts `program` in `cwd` and returns the time until a top-level window
    // titled "Pagewren" is viewable. The program is left running.
    Clock::duration timeToWindow(Child& child, const std::string& program, const fs::path& cwd)
    {
        drainEvents();
        static const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
        std::set<Window> titled; // top-level windows titled "Pagewren"
        const auto started = Clock::now();
        child.start({program}, environment(), cwd, log());
        const auto deadline = started + kWindowTimeout;
        for (;;) {
            // Only the few windows with the title are asked about, and only
            // when something may have changed, so the X server stays free
            // for the program being measured.
            bool look = false;
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == CreateNotify && event.xcreatewindow.parent == root_) {
                    const Window created = event.xcreatewindow.window;
                    // Its own map and title changes reach us from now on; a
                    // title set before that is read right here.
                    XSelectInput(display_, created, StructureNotifyMask | PropertyChangeMask);
                    if (hasMainWindowTitle(created)) {
                        titled.insert(created);
                        look = true;
                    }
                } else if (event.type == PropertyNotify &&
                           (event.xproperty.atom == netName || event.xproperty.atom == XA_WM_NAME)) {
                    if (hasMainWindowTitle(event.xproperty.window)) {
                        titled.insert(event.xproperty.window);
                        look = true;
                    }
                } else if (event.type == MapNotify) {
                    look = true;
                }
            }
            if (look) {
                for (const Window window : titled) {
                    if (isViewable(window))
                        return Clock::now() - started;
                }
            }
            if (!child.running())
                throw std::runtime_error(program + " ended before its window showed (" +
                                         child.describeExit() + "), see " + log().string());
            if (Clock::now() > deadline)
                throw std::runtime_error(program + " showed no viewable \"" +
                                         std::string(kWindowTitle) + "\" window in time");
            pollfd ready{ConnectionNumber(display_), POLLIN, 0};
            // Events wake us at once; the timeout only notices a child that died.
            poll(&ready, 1, 50);
        }
    }

    // Lets the X server, the window manager and the tray host forget the
    // previous program before the next one starts.
    void settle()
    {
        std::this_thread::sleep_for(150ms);
        XSync(display_, False);
        drainEvents();
    }

private:
    template <typename Condition>
    bool waitUntil(Condition condition, Clock::duration timeout = 30s)
    {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return condition();
    }

    bool textPropertyExists(Window window, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(display_, window, property, 0, 1, False,
                                              AnyPropertyType, &type, &format, &count, &after,
                                              &data) == Success &&
                           type != None;
        if (data)
            XFree(data);
        return found;
    }

    bool isViewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    bool hasMainWindowTitle(Window window)
    {
        static const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
        auto name = textProperty(display_, window, netName);
        if (!name)
            name = textProperty(display_, window, XA_WM_NAME);
        return name && *name == kWindowTitle;
    }

    void drainEvents()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    void startXvfb()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        // -displayfd: the server picks a free display and writes its number
        // once it accepts connections. -noreset: no reset when a program leaves.
        xvfb_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"},
                    environment(), dir_, log(), fds[1]);
        close(fds[1]);
        std::string number;
        const auto deadline = Clock::now() + 30s;
        while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            throw std::runtime_error("Xvfb did not report a display");
        displayName_ = ":" + number.substr(0, number.find('\n'));
    }

    fs::path dir_;
    std::string displayName_;
    Child xvfb_;
    Child windowManager_;
    Child trayHost_;
    Display* display_ = nullptr;
    Window root_ = None;
};

// ---- the diary's working folder ---------------------------------------------------

// A typical diary: the settings file with a diary folder, and today's entry
// of a few kilobytes in it.
void writeTypicalDiary(const fs::path& work)
{
    fs::create_directories(work);
    pagewren::AppSettings settings = pagewren::designedSettings();
    settings.DiaryFolder = "diary/";
    pagewren::writeSettings(settings, (work / pagewren::kSettingsFileName).string());

    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    const pagewren::EntryDate today{static_cast<std::uint16_t>(parts.tm_year + 1900),
                                    static_cast<std::uint16_t>(parts.tm_mon + 1),
                                    static_cast<std::uint16_t>(parts.tm_mday)};
    const fs::path entry = work / pagewren::entryPath(settings.DiaryFolder, today);
    fs::create_directories(entry.parent_path());
    std::ofstream out(entry, std::ios::binary);
    for (int line = 1; line <= 60; ++line)
        out << "Line " << line << " of today's entry: a walk by the river, notes, plans.\r\n";
    if (!out.flush())
        throw std::runtime_error("cannot write " + entry.string());
}

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Program {
    std::string name;
    std::string path;
    fs::path cwd;
    std::vector<double> times;
};

} // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    std::string program = PAGEWREN_PROGRAM;
    std::string bare = BARE_WINDOW_PROGRAM;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (arg == "--bare" && i + 1 < argc)
            bare = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--rounds N] [--program PATH] [--bare PATH] [--keep]\n",
                         argv[0]);
            return 2;
        }
    }

    // Both programs start in their own working folders.
    for (std::string* path : {&program, &bare}) {
        if (path->find('/') != std::string::npos)
            *path = fs::absolute(*path).string();
    }

    std::string pattern = (fs::temp_directory_path() / "pagewren-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    int result = 0;
    try {
        Program diary{"pagewren", program, dir / "diary-work", {}};
        Program floor{"bare window", bare, dir / "bare-work", {}};
        writeTypicalDiary(diary.cwd);
        fs::create_directories(floor.cwd);

        Desktop desktop(dir);
        desktop.start();

        const auto measure = [&](Program& p, bool record) {
            Child child;
            const double ms = millis(desktop.timeToWindow(child, p.path, p.cwd));
            child.stop();
            desktop.settle();
            if (record)
                p.times.push_back(ms);
        };
        // One unrecorded start each fills the page cache for both.
        measure(diary, false);
        measure(floor, false);
        for (int round = 0; round < rounds; ++round) {
            // Swapping the order each round spreads any drift over both.
            Program& first = round % 2 ? diary : floor;
            Program& second = round % 2 ? floor : diary;
            measure(first, true);
            measure(second, true);
        }

        std::printf("start-up until the main window is viewable (%d rounds, ms)\n", rounds);
        for (const Program* p : {&floor, &diary}) {
            const auto [low, high] = std::minmax_element(p->times.begin(), p->times.end());
            std::printf("  %-12s median %7.1f   min %7.1f   max %7.1f\n", p->name.c_str(),
                        median(p->times), *low, *high);
        }
        const double ratio = median(diary.times) / median(floor.times);
        std::printf("startup ratio: %.2f (budget %.2f)\n", ratio, kBudget);
        // Judged as printed, so the verdict never contradicts the figure.
        if (std::round(ratio * 100) / 100 > kBudget)
            std::printf("start-up is over budget\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup benchmark: %s\n", error.what());
        result = 1;
        keep = true; // the session log says why
    }
    if (keep) {
        std::printf("files kept in %s\n", dir.c_str());
    } else {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    return result;
}
