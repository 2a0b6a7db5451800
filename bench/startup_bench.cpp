// Start-up benchmark: the wall time from starting a program until its main
// window ("Pagewren") is mapped and viewable on the X server, for the diary
// and for its floor (a bare Qt window with the same controls), measured in
// the same run on a private Xvfb with openbox and a tray host, rounds
// alternating between the two. Prints both medians and their ratio, and the
// same for the CPU time each process had used when its window became
// viewable (all its threads; steadier than wall time on a busy machine).
//
// Where valgrind is installed, each program also starts --instruction-rounds
// times under callgrind, and the instructions it ran until its window became
// viewable are counted: the same on any machine, loaded or not.
//
// Also measures each program's resident and anonymous memory 2 s after its
// window showed, in the first --memory-rounds recorded rounds.
//
// Usage: pagewren_startup_bench [--rounds N] [--memory-rounds N] [--instruction-rounds N]
//                               [--program PATH] [--bare PATH] [--keep]
#include "storage/app_settings.h"
#include "storage/entry_store.h"
#include "storage/settings_file.h"
#include "tests/support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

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
// Memory 2 s after the window showed, resident and anonymous, against the bare window's.
constexpr double kMemoryBudget = 1.10;
// Start-up's CPU time and instructions until the window is viewable.
constexpr double kCpuBudget = 1.05;
constexpr auto kWindowTimeout = 30s;
// Under callgrind a program runs some fifty times slower.
constexpr auto kCountedWindowTimeout = 180s;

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

    // Starts `argv` in `cwd` and returns the time until a top-level window
    // titled "Pagewren" is viewable, and the CPU time the process had used by
    // then. The program is left running.
    std::pair<Clock::duration, double> timeToWindow(desktop::Process& child,
                                                    const std::vector<std::string>& argv,
                                                    const desktop::XSession& session,
                                                    const fs::path& cwd,
                                                    Clock::duration timeout = kWindowTimeout)
    {
        drainEvents();
        std::set<Window> titled; // top-level windows titled "Pagewren"
        const std::string& program = argv.back();
        const auto started = Clock::now();
        child.start(argv, session.environment(), cwd, session.logFile());
        const auto deadline = started + timeout;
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
                    if (isViewable(window)) {
                        const auto wall = Clock::now() - started;
                        return {wall, cpuMillisOf(child.pid())};
                    }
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
    // The CPU time of all the process's threads so far, ended ones included.
    static double cpuMillisOf(pid_t pid)
    {
        clockid_t clock;
        timespec used{};
        if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
            return -1;
        return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
    }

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
    std::vector<double> cpuMs;        // used when the window became viewable
    std::vector<double> instructions; // the same moment, counted under callgrind
    std::vector<double> residentMb;   // 2 s after the window showed
    std::vector<double> anonymousMb;
};

// Resident and anonymous memory of a running process, in MB, from the
// kernel's rollup of its mappings; nothing when it cannot be read. The
// anonymous part (heap, stacks, copied-on-write pages) is the process's own:
// its share of the libraries' pages, counted in "private" memory, moves with
// whatever other processes map at that moment.
std::optional<std::pair<double, double>> memoryOf(pid_t pid)
{
    // The first line names the range the rollup covers; then "Key: value kB".
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    double resident = -1;
    double anonymousKb = -1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        double kb = 0;
        if (!(fields >> key >> kb))
            continue;
        if (key == "Rss:")
            resident = kb;
        else if (key == "Pss_Anon:")
            anonymousKb = kb;
    }
    if (resident < 0 || anonymousKb < 0)
        return std::nullopt;
    return std::pair{resident / 1024, anonymousKb / 1024};
}

// Whether `name` is a program in PATH.
bool inPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// The instruction total of a callgrind dump; -1 when the file has none.
double callgrindTotal(const fs::path& file)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("totals:", 0) == 0)
            return std::atof(line.c_str() + 7);
    }
    return -1;
}

void printSpread(const char* name, const std::vector<double>& values, const char* format)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("  %-12s median ", name);
    std::printf(format, median(values));
    std::printf("   min ");
    std::printf(format, *low);
    std::printf("   max ");
    std::printf(format, *high);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    int memoryRounds = 5;      // recorded rounds per program that also measure memory
    int instructionRounds = 1; // starts per program under callgrind (a count does not vary)
    std::string program = PAGEWREN_PROGRAM;
    std::string bare = BARE_WINDOW_PROGRAM;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--memory-rounds" && i + 1 < argc)
            memoryRounds = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--instruction-rounds" && i + 1 < argc)
            instructionRounds = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (arg == "--bare" && i + 1 < argc)
            bare = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--rounds N] [--memory-rounds N] [--instruction-rounds N] "
                         "[--program PATH] [--bare PATH] [--keep]\n",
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
        Program diary{"pagewren", program, dir / "diary-work", {}, {}, {}, {}, {}};
        Program floor{"bare window", bare, dir / "bare-work", {}, {}, {}, {}, {}};
        writeTypicalDiary(diary.cwd);
        fs::create_directories(floor.cwd);

        desktop::XSession session(dir);
        session.start(/*withTrayHost=*/true);
        WindowWatch watch(session.display());

        const auto measure = [&](Program& p, bool record) {
            desktop::Process child;
            const auto [wall, cpu] = watch.timeToWindow(child, {p.path}, session, p.cwd);
            const double ms = millis(wall);
            if (record && memoryRounds > 0 &&
                static_cast<int>(p.residentMb.size()) < memoryRounds) {
                // Memory once the start-up work that follows the first paint is done.
                std::this_thread::sleep_for(2s);
                if (const auto memory = memoryOf(child.pid())) {
                    p.residentMb.push_back(memory->first);
                    p.anonymousMb.push_back(memory->second);
                }
            }
            child.stop();
            watch.settle();
            if (record) {
                p.times.push_back(ms);
                p.cpuMs.push_back(cpu);
            }
        };
        // Counted from the start of valgrind itself, whose own set-up is the
        // same for both programs; callgrind dumps its count when asked. The
        // request travels through pipes named after a prefix, the user and
        // the host as each side's environment gives them: the child has the
        // desktop's, so the request is sent from that same environment, with
        // the prefix in our own folder.
        const auto count = [&](Program& p) {
            desktop::Process child;
            const fs::path out = dir / "callgrind.out";
            const std::string prefix = "--vgdb-prefix=" + (dir / "vgdb").string();
            watch.timeToWindow(child,
                               {"valgrind", "--tool=callgrind", prefix,
                                "--callgrind-out-file=" + out.string(), p.path},
                               session, p.cwd, kCountedWindowTimeout);
            const bool dumped = desktop::runCommand({"callgrind_control", "-d", prefix,
                                                     std::to_string(child.pid())},
                                                    session.environment(), session.logFile(), 60s)
                                    .exitCode == 0;
            const double total = callgrindTotal(out.string() + ".1");
            child.stop();
            watch.settle();
            std::error_code ignored;
            fs::remove(out.string() + ".1", ignored);
            fs::remove(out, ignored);
            if (!dumped || total < 0)
                throw std::runtime_error("callgrind counted nothing for " + p.path);
            p.instructions.push_back(total);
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
        if (instructionRounds > 0 && !inPath("valgrind"))
            std::printf("no valgrind: start-up instructions not counted\n");
        else {
            for (int round = 0; round < instructionRounds; ++round) {
                count(diary);
                count(floor);
            }
        }

        std::printf("start-up until the main window is viewable (%d rounds, ms)\n", rounds);
        for (const Program* p : {&floor, &diary})
            printSpread(p->name.c_str(), p->times, "%7.1f");
        const double ratio = median(diary.times) / median(floor.times);
        std::printf("startup ratio: %.2f (budget %.2f)\n", ratio, kBudget);
        std::printf("CPU time used until the main window is viewable (ms)\n");
        for (const Program* p : {&floor, &diary})
            printSpread(p->name.c_str(), p->cpuMs, "%7.1f");
        const double cpu = median(diary.cpuMs);
        const double cpuFloor = median(floor.cpuMs);
        std::printf("row|start-up CPU time to a viewable window|%.1f|%.1f|ms|%.3f|%.2f\n", cpu,
                    cpuFloor, cpu / cpuFloor, kCpuBudget);
        if (!diary.instructions.empty() && !floor.instructions.empty()) {
            std::printf("instructions until the main window is viewable (callgrind, millions)\n");
            for (Program* p : {&floor, &diary}) {
                for (double& millions : p->instructions)
                    millions /= 1e6;
                printSpread(p->name.c_str(), p->instructions, "%7.1f");
            }
            const double counted = median(diary.instructions);
            const double countedFloor = median(floor.instructions);
            std::printf("row|start-up instructions to a viewable window|%.1f|%.1f|M|%.3f|%.2f\n",
                        counted, countedFloor, counted / countedFloor, kCpuBudget);
        }
        if (!diary.residentMb.empty() && !floor.residentMb.empty()) {
            // The same figures for bench/run-all: name, figure, floor, unit, ratio, budget.
            const double resident = median(diary.residentMb);
            const double residentFloor = median(floor.residentMb);
            const double anonymous = median(diary.anonymousMb);
            const double anonymousFloor = median(floor.anonymousMb);
            std::printf("row|memory 2 s after showing, resident|%.1f|%.1f|MB|%.2f|%.2f\n", resident,
                        residentFloor, resident / residentFloor, kMemoryBudget);
            std::printf("row|memory 2 s after showing, anonymous|%.1f|%.1f|MB|%.2f|%.2f\n",
                        anonymous, anonymousFloor, anonymous / anonymousFloor, kMemoryBudget);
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
