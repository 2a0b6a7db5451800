// Start-up benchmark: the wall time from starting a program until its main
// window ("Pagewren") is mapped and viewable on the X server, for the diary
// and for its floor (a bare Qt window with the same controls), measured in
// the same run on a private Xvfb with openbox and a tray host, rounds
// alternating between the two. Prints both medians and their ratio.
//
// Also measures each program's resident and private memory 2 s after its
// window showed, in the first --memory-rounds recorded rounds.
//
// Usage: pagewren_startup_bench [--rounds N] [--memory-rounds N] [--program PATH]
//                               [--bare PATH] [--keep]
#include "storage/app_settings.h"
#include "storage/entry_store.h"
#include "storage/settings_file.h"
#include "tests/support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* kWindowTitle = "Pagewren";
constexpr double kBudget = 1.10;
// Memory 2 s after the window showed, resident and private, against the bare window's.
constexpr double kMemoryBudget = 1.10;
constexpr auto kWindowTimeout = 30s;

// ---- the main window appearing ---------------------------------------------------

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

// Watches the X server for the main window: its own connection, told of every
// new top-level window, so that the moment a window becomes viewable is seen
// as it happens rather than at the next poll of a command-line tool.
class WindowWatch {
public:
    explicit WindowWatch(const std::string& displayName) : displayName_(displayName)
    {
        XSetErrorHandler(ignoreXError);
        display_ = XOpenDisplay(displayName_.c_str());
        if (!display_)
            throw std::runtime_error("cannot connect to " + displayName_);
        root_ = DefaultRootWindow(display_);
        netName_ = XInternAtom(display_, "_NET_WM_NAME", False);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;
    ~WindowWatch() { XCloseDisplay(display_); }

    // Starts `program` in `cwd` and returns the time until a top-level window
    // titled "Pagewren" is viewable. The program is left running.
    Clock::duration timeToWindow(desktop::Process& child, const std::string& program,
                                 const desktop::XSession& session, const fs::path& cwd)
    {
        drainEvents();
        std::set<Window> titled; // top-level windows titled "Pagewren"
        const auto started = Clock::now();
        child.start({program}, session.environment(), cwd, session.logFile());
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
                } else if (event.type == PropertyNotify && (event.xproperty.atom == netName_ ||
                                                            event.xproperty.atom == XA_WM_NAME)) {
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
                                         child.describe() + "), see " + session.logFile().string());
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
    bool isViewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    bool hasMainWindowTitle(Window window)
    {
        auto name = textProperty(display_, window, netName_);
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

    std::string displayName_;
    Display* display_ = nullptr;
    Window root_ = None;
    Atom netName_ = None;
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
    std::vector<double> residentMb; // 2 s after the window showed
    std::vector<double> privateMb;
};

// Resident and private memory of a running process, in MB, from the
// kernel's rollup of its mappings; nothing when it cannot be read.
std::optional<std::pair<double, double>> memoryOf(pid_t pid)
{
    // The first line names the range the rollup covers; then "Key: value kB".
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    double resident = -1;
    double privateKb = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        double kb = 0;
        if (!(fields >> key >> kb))
            continue;
        if (key == "Rss:")
            resident = kb;
        else if (key == "Private_Clean:" || key == "Private_Dirty:")
            privateKb += kb;
    }
    if (resident < 0)
        return std::nullopt;
    return std::pair{resident / 1024, privateKb / 1024};
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    int memoryRounds = 5; // recorded rounds per program that also measure memory
    std::string program = PAGEWREN_PROGRAM;
    std::string bare = BARE_WINDOW_PROGRAM;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--memory-rounds" && i + 1 < argc)
            memoryRounds = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (arg == "--bare" && i + 1 < argc)
            bare = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(
                stderr,
                "usage: %s [--rounds N] [--memory-rounds N] [--program PATH] [--bare PATH] "
                "[--keep]\n",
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
        Program diary{"pagewren", program, dir / "diary-work", {}, {}, {}};
        Program floor{"bare window", bare, dir / "bare-work", {}, {}, {}};
        writeTypicalDiary(diary.cwd);
        fs::create_directories(floor.cwd);

        desktop::XSession session(dir);
        session.start(/*withTrayHost=*/true);
        WindowWatch watch(session.display());

        const auto measure = [&](Program& p, bool record) {
            desktop::Process child;
            const double ms = millis(watch.timeToWindow(child, p.path, session, p.cwd));
            if (record && memoryRounds > 0 &&
                static_cast<int>(p.residentMb.size()) < memoryRounds) {
                // Memory once the start-up work that follows the first paint is done.
                std::this_thread::sleep_for(2s);
                if (const auto memory = memoryOf(child.pid())) {
                    p.residentMb.push_back(memory->first);
                    p.privateMb.push_back(memory->second);
                }
            }
            child.stop();
            watch.settle();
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
        if (!diary.residentMb.empty() && !floor.residentMb.empty()) {
            // The same figures for bench/run-all: name, figure, floor, unit, ratio, budget.
            const double resident = median(diary.residentMb);
            const double residentFloor = median(floor.residentMb);
            const double privateMb = median(diary.privateMb);
            const double privateFloor = median(floor.privateMb);
            std::printf("row|memory 2 s after showing, resident|%.1f|%.1f|MB|%.2f|%.2f\n", resident,
                        residentFloor, resident / residentFloor, kMemoryBudget);
            std::printf("row|memory 2 s after showing, private|%.1f|%.1f|MB|%.2f|%.2f\n", privateMb,
                        privateFloor, privateMb / privateFloor, kMemoryBudget);
        }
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
