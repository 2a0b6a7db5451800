// The main window's editor work, each beside the least a Qt program must do
// for the same result (its floor), timed in the same run in alternating
// rounds on Qt's offscreen platform:
//   date switch   picking a day whose entry is loaded, until the events are
//                 handled (repaints included); floor: the bare window's
//                 calendar set to the day, then read the file, decode it,
//                 setPlainText into its QPlainTextEdit of the same size. Wall
//                 and CPU time; where valgrind is installed, also the
//                 instructions of one switch of 1 KB, 1 MB and 10 MB, counted
//                 under callgrind in a process of each (a count is the same on
//                 a loaded machine)
//   save          Save with a 10 MB and a 50 MB entry; floor: toPlainText,
//                 encode, write and fsync the bytes. Wall and CPU time
//   UI pause after a key  with 50 MB loaded, the longest gap between ticks of
//                 a 5 ms timer in the UI thread's CPU time, for 1.5 s after a
//                 typed letter (the draft and the word count of the typing
//                 pause run then); floor: the same after the same letter in
//                 the bare editor. Also judged alone against one frame (16 ms)
//   keystroke     one typed letter in the middle of a 10 MB entry, with the
//                 diary keeping unsaved text as a draft; floor: the same key in
//                 the bare editor
//   draft 10 MB   what the UI thread spends when a typing pause keeps a 10 MB
//                 text as a draft after a one-letter edit (its snapshot and
//                 the hand-over; joining and writing are the writer thread's);
//                 floor: toPlainText and encode in the bare editor
//   keystroke while writing  a key typed right after that hand-over, while
//                 the writer thread writes and syncs the 10 MB, in the UI
//                 thread's CPU time (and wall time in the table); floor: the
//                 same key in the bare editor while a thread of its own
//                 writes and syncs the same 10 MB
//   peak memory   a fresh process that shows its window and loads 10 MB or
//                 50 MB; floor: a process with a bare window of the same
//                 controls doing the floor's load (VmHWM, one process each);
//                 also the resident memory a second after the load, while
//                 the entry is shown
// Prints a human-readable table, then one "row|..." line per figure and one
// "growth|..." line per entry size for bench/run-all.
//
// Usage: pagewren_editor_bench [--smoke] [--rounds-scale X] [--no-instructions]
//        (--smoke: one round at small sizes, to check that it runs)
#include "bench/measure.h"
#include "bench/read_floor.h"
#include "storage/app_settings.h"
#include "storage/entry_store.h"
#include "ui/desktop/tray_keeper.h"
#include "ui/handler_guard.h"
#include "ui/widgets/diary_editor.h"
#include "ui/windows/main_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QWidget>

// Instructions are counted through valgrind's client requests where its
// header is installed; PAGEWREN_NO_CALLGRIND builds the program without them,
// as on a machine that has no valgrind (the test build compiles both).
#if __has_include(<valgrind/callgrind.h>) && !defined(PAGEWREN_NO_CALLGRIND)
#include <valgrind/callgrind.h>
#define PAGEWREN_COUNTS_INSTRUCTIONS 1
constexpr bool kCanCountInstructions = true;
#else
constexpr bool kCanCountInstructions = false;
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using pagewren::bench::median;
using pagewren::bench::processCpuMs;
using pagewren::bench::statusKb;
using pagewren::bench::timeMs;

constexpr double kRatioBudget = 1.2;
constexpr double kSaveBudget = 1.5;
constexpr double kMemoryBudget = 1.1;
constexpr double kSmallSwitchBudgetMs = 1.0;
constexpr double kLargeSwitchBudget = 1.1;
constexpr int kIdleAfterSwitchMs = 1000;
// A pause of the UI thread longer than a frame at 60 Hz shows as a stutter.
constexpr double kLongestUiPauseMs = 16;
// Long enough for the typing pause's work (the draft, the word count) to run.
constexpr double kAfterTypingMs = 1500;

// ---- entries ---------------------------------------------------------------------

// CR LF lines of diary prose, a multi-byte character every few lines.
std::string diaryText(std::size_t size)
{
    static const char* const kLines[] = {
        "Today I walked along the river and the caf\xc3\xa9 was open again.",
        "Wrote three pages, crossed out two. Still, progress \xe2\x80\x94 of a kind.",
        "Called Anna about the weekend; she says the garden is finally green.",
        "Read forty pages before sleeping and dreamt of trains again.",
        "Long day at work. The new project starts on Monday, the old one never ends.",
        "M\xc3\xbcnchen next week; pack the umbrella and the long coat.",
    };
    std::string text;
    text.reserve(size + 128);
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += kLines[i % 6];
        text += "\r\n";
    }
    text.resize(size);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80))
        text.back() = '.';
    return text;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

void writeAndSync(const std::string& path, const QByteArray& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    qsizetype done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n <= 0)
            throw std::runtime_error("floor write failed");
        done += n;
    }
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0)
        throw std::runtime_error("floor write failed");
}

QDate dateOf(pagewren::EntryDate date)
{
    return QDate(date.year, date.month, date.day);
}

// The diary folder with two days per size, so that a switch always loads an
// entry of that size in place of another one of the same size.
class Diary {
public:
    explicit Diary(const std::vector<std::size_t>& sizes)
    {
        std::string pattern = (fs::temp_directory_path() / "pagewren-editor-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        folder_ = root_.string() + "/diary/";
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::string text = diaryText(sizes[i]) + "\r\n";
            for (int day = 0; day < 2; ++day)
                writeFile(path(dayFor(i, day)), text);
        }
    }
    ~Diary()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    Diary(const Diary&) = delete;
    Diary& operator=(const Diary&) = delete;

    const std::string& folder() const { return folder_; }
    const fs::path& root() const { return root_; }
    std::string path(pagewren::EntryDate date) const { return pagewren::entryPath(folder_, date); }
    // Size number `index`, day 0 or 1; the 28th of each month has no entry.
    static pagewren::EntryDate dayFor(std::size_t index, int day)
    {
        return {2020, static_cast<std::uint16_t>(1 + index), static_cast<std::uint16_t>(1 + day)};
    }
    static pagewren::EntryDate emptyDay() { return {2020, 12, 28}; }

private:
    fs::path root_;
    std::string folder_;
};

// ---- the two windows -------------------------------------------------------------

class FailingReport : public pagewren::ErrorReport {
public:
    void report(const std::string& message) override
    {
        std::fprintf(stderr, "editor benchmark: the diary reported \"%s\"\n", message.c_str());
        std::exit(1);
    }
};

// The floor: the bare window of bench/bare_window.cpp with the same controls.
class BareWindow {
public:
    BareWindow()
    {
        // The diary's controls where its layout rule puts them in a 709 x 344
        // window: an editor of another width wraps the same lines differently,
        // and every keystroke and load would be judged against other work.
        window.resize(709, 344);
        calendar = new QCalendarWidget(&window);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setGeometry(439, 20, 197, 160);
        editor = new QPlainTextEdit(&window);
        editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        editor->setGeometry(16, 20, 409, 304);
        (new QPushButton(QStringLiteral("Save"), &window))->setGeometry(439, 200, 75, 25);
        (new QPushButton(QStringLiteral("."), &window))->setGeometry(439, 299, 40, 25);
        (new QPushButton(QStringLiteral("?"), &window))->setGeometry(639, 299, 40, 25);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("the bare window was never exposed");
    }

    // A switch: the calendar shows the picked day, the editor its entry.
    void pick(const QDate& date, const std::string& path)
    {
        calendar->setSelectedDate(date);
        load(path);
    }

    void load(const std::string& path)
    {
        const std::string bytes = pagewren::bench::readFloor(path);
        editor->setPlainText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }

    void save(const std::string& path) { writeAndSync(path, editor->toPlainText().toUtf8()); }

    QWidget window;
    QCalendarWidget* calendar = nullptr;
    QPlainTextEdit* editor = nullptr;
};

class DiaryWindow {
public:
    explicit DiaryWindow(const std::string& folder)
    {
        settings = pagewren::designedSettings();
        settings.DiaryFolder = folder;
        window = std::make_unique<TForm1>(settings);
        window->tray().setHostProbe([] { return false; });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            throw std::runtime_error("the diary window was never exposed");
    }

    void pick(pagewren::EntryDate date) { window->pickCalendarDate(dateOf(date)); }

    DiaryEditor* editor() const
    {
        auto* memo = window->findChild<DiaryEditor*>(QStringLiteral("Memo1"));
        if (!memo)
            throw std::runtime_error("the diary window has no editor named Memo1");
        return memo;
    }

    pagewren::AppSettings settings;
    std::unique_ptr<TForm1> window;
};

void placeCursorInTheMiddle(QPlainTextEdit* editor)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    editor->setFocus();
}

// ---- timing ----------------------------------------------------------------------

struct Pair {
    double figure = 0; // median of the operation, ms
    double floor = 0;  // median of the floor, ms
};

// Wall and CPU time of some work with the events it posted, in milliseconds.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing timeWallAndCpu(const std::function<void()>& work)
{
    const double cpuBefore = processCpuMs();
    const double wall = timeMs(work);
    return {wall, processCpuMs() - cpuBefore};
}

// Rounds alternate which of the two goes first, so both see the same machine.
Pair alternate(int rounds, const std::function<double()>& operation,
               const std::function<double()>& floor)
{
    std::vector<double> ops;
    std::vector<double> floors;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) {
            ops.push_back(operation());
            floors.push_back(floor());
        } else {
            floors.push_back(floor());
            ops.push_back(operation());
        }
    }
    return {median(ops), median(floors)};
}

// The same for work timed in wall and CPU time: the wall times' medians, then the CPU times'.
std::pair<Pair, Pair> alternateTimed(int rounds, const std::function<void()>& operation,
                                     const std::function<void()>& floor)
{
    std::vector<Timing> ops;
    std::vector<Timing> floors;
    alternate(
        rounds,
        [&] {
            ops.push_back(timeWallAndCpu(operation));
            return 0.0;
        },
        [&] {
            floors.push_back(timeWallAndCpu(floor));
            return 0.0;
        });
    const auto medianOf = [](const std::vector<Timing>& list, double Timing::*part) {
        std::vector<double> values;
        for (const Timing& t : list)
            values.push_back(t.*part);
        return median(values);
    };
    return {{medianOf(ops, &Timing::wall), medianOf(floors, &Timing::wall)},
            {medianOf(ops, &Timing::cpu), medianOf(floors, &Timing::cpu)}};
}

std::string sizeLabel(std::size_t bytes)
{
    if (bytes >= (1u << 20))
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes >> 10) + " KB";
}

// ---- peak memory, one child process per measurement --------------------------------

// In the child: show the window, load the entry, print "before peak after":
// resident kB before loading, the peak, and resident after switching to a day
// without an entry and leaving the window idle for a second (as a user
// reading the next day would), the floor the same.
int memoryChild(bool diary, const std::string& folder, std::size_t index)
{
    const std::string path = pagewren::entryPath(folder, Diary::dayFor(index, 0));
    if (diary) {
        DiaryWindow window(folder);
        window.pick(Diary::emptyDay());
        QApplication::processEvents();
        const long before = statusKb("VmRSS");
        window.pick(Diary::dayFor(index, 0));
        QApplication::processEvents();
        const long peak = statusKb("VmHWM");
        QTest::qWait(kIdleAfterSwitchMs);
        const long shown = statusKb("VmRSS");
        window.pick(Diary::emptyDay());
        QTest::qWait(kIdleAfterSwitchMs);
        std::printf("%ld %ld %ld %ld\n", before, peak, shown, statusKb("VmRSS"));
    } else {
        BareWindow window;
        QApplication::processEvents();
        const long before = statusKb("VmRSS");
        window.load(path);
        QApplication::processEvents();
        const long peak = statusKb("VmHWM");
        QTest::qWait(kIdleAfterSwitchMs);
        const long shown = statusKb("VmRSS");
        window.editor->setPlainText(QString());
        QTest::qWait(kIdleAfterSwitchMs);
        std::printf("%ld %ld %ld %ld\n", before, peak, shown, statusKb("VmRSS"));
    }
    return 0;
}

struct Memory {
    double before = 0; // kB
    double peak = 0;
    double shown = 0; // resident a second after the load
    double after = 0;
};

Memory runMemoryChild(bool diary, const std::string& folder, std::size_t index)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const std::string indexText = std::to_string(index);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const char* argv[] = {"pagewren_editor_bench", "--memory-child",  diary ? "diary" : "bare",
                              folder.c_str(),          indexText.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Memory memory;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "%lf %lf %lf %lf", &memory.before, &memory.peak, &memory.shown,
                    &memory.after) != 4)
        throw std::runtime_error("the memory measurement process failed");
    return memory;
}

// ---- instructions of a date switch, one process under callgrind per window ----------

// The only code callgrind counts (it is told to by name): one switch with the
// events it posted.
__attribute__((noinline)) void countedSwitch(const std::function<void()>& pick)
{
    timeMs(pick);
}

// In the child: for each of the first `count` sizes, day 1 is loaded
// uncounted, then the switch to day 0 is counted.
int countChild(bool diary, const std::string& folder, std::size_t count)
{
    std::unique_ptr<DiaryWindow> diaryWindow;
    std::unique_ptr<BareWindow> bare;
    if (diary)
        diaryWindow = std::make_unique<DiaryWindow>(folder);
    else
        bare = std::make_unique<BareWindow>();
    const auto pick = [&](pagewren::EntryDate date) {
        if (diary)
            diaryWindow->pick(date);
        else
            bare->pick(dateOf(date), pagewren::entryPath(folder, date));
        QApplication::processEvents();
    };
    // Whatever the first switch of all sets up once is not counted.
    pick(Diary::dayFor(0, 0));
    for (std::size_t i = 0; i < count; ++i) {
        pick(Diary::dayFor(i, 1));
        countedSwitch([&] { pick(Diary::dayFor(i, 0)); });
#ifdef PAGEWREN_COUNTS_INSTRUCTIONS
        // This switch's count into a file of its own, numbered from 1.
        CALLGRIND_DUMP_STATS;
#endif
    }
    return 0;
}

// Starts the count of one window's switches; counts() reads them once it ended.
class SwitchCount {
public:
    SwitchCount(bool diary, const std::string& folder, const fs::path& output, std::size_t count)
        : output_(output), count_(count)
    {
        char self[4096];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            throw std::runtime_error("cannot find the benchmark program itself");
        self[length] = '\0';
        const std::string outFile = "--callgrind-out-file=" + output_.string();
        const std::string countText = std::to_string(count);
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            const char* args[] = {"valgrind",
                                  "--tool=callgrind",
                                  "--collect-atstart=no",
                                  "--toggle-collect=*countedSwitch*",
                                  outFile.c_str(),
                                  self,
                                  "--count-child",
                                  diary ? "diary" : "bare",
                                  folder.c_str(),
                                  countText.c_str(),
                                  nullptr};
            ::execvp("valgrind", const_cast<char* const*>(args));
            ::_exit(127);
        }
    }
    SwitchCount(const SwitchCount&) = delete;
    SwitchCount& operator=(const SwitchCount&) = delete;

    // Millions of instructions of each size's switch.
    std::vector<double> counts()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("the instruction count under callgrind failed");
        std::vector<double> result;
        for (std::size_t i = 1; i <= count_; ++i) {
            const std::string dump = output_.string() + "." + std::to_string(i);
            std::ifstream in(dump);
            double total = -1;
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("totals:", 0) == 0)
                    total = std::atof(line.c_str() + 7) / 1e6;
            }
            if (total < 0)
                throw std::runtime_error("callgrind wrote no count in " + dump);
            result.push_back(total);
        }
        return result;
    }

private:
    fs::path output_;
    std::size_t count_;
    pid_t pid_ = -1;
};

// ---- output ----------------------------------------------------------------------

// One line per figure for bench/run-all: name, figure, floor, unit, ratio, budget
// (the ratio's; for a row without a floor, the figure's), empty where none.
void row(const std::string& name, double figure, double floor, const char* unit, double budget,
         bool ratioRow = true)
{
    const double ratio = floor > 0 ? figure / floor : 0;
    std::printf("row|%s|%.3f|", name.c_str(), figure);
    if (ratioRow)
        std::printf("%.3f|%s|%.2f|", floor, unit, ratio);
    else
        std::printf("|%s||", unit);
    if (budget > 0)
        std::printf("%.2f", budget);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FailingReport report;
    pagewren::setErrorReport(&report);

    if (argc == 5 && std::strcmp(argv[1], "--memory-child") == 0)
        return memoryChild(std::strcmp(argv[2], "diary") == 0, argv[3],
                           static_cast<std::size_t>(std::atol(argv[4])));
    if (argc == 5 && std::strcmp(argv[1], "--count-child") == 0)
        return countChild(std::strcmp(argv[2], "diary") == 0, argv[3],
                          static_cast<std::size_t>(std::atol(argv[4])));

    bool smoke = false;
    bool instructions = true;
    double roundsScale = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--smoke") {
            smoke = true;
        } else if (arg == "--rounds-scale" && i + 1 < argc) {
            roundsScale = std::max(0.1, std::atof(argv[++i]));
        } else if (arg == "--no-instructions") {
            instructions = false;
        } else {
            std::fprintf(stderr, "usage: %s [--smoke] [--rounds-scale X] [--no-instructions]\n",
                         argv[0]);
            return 2;
        }
    }
    const auto rounds = [&](int normal) {
        return smoke ? 1 : std::max(3, static_cast<int>(std::lround(normal * roundsScale)) | 1);
    };

    // Sizes: 1 KB, 1 MB, 10 MB and 50 MB (smaller stand-ins for a smoke run).
    const std::vector<std::size_t> sizes =
        smoke ? std::vector<std::size_t>{1u << 10, 16u << 10, 64u << 10, 128u << 10}
              : std::vector<std::size_t>{1u << 10, 1u << 20, 10u << 20, 50u << 20};
    const std::vector<int> switchRounds = {301, 31, 9, 5};
    constexpr std::size_t kLarge = 2; // the 10 MB entry
    constexpr std::size_t kHuge = 3;  // the 50 MB entry

    try {
        Diary diary(sizes);
        // Drafts are kept in the working directory: the diary's temporary one.
        fs::current_path(diary.root());
        const std::string floorFile = diary.folder() + "floor.txt";

        // Date switches and the growth with size.
        std::vector<Pair> switches;
        std::vector<Pair> switchCpu;
        {
            DiaryWindow diaryWindow(diary.folder());
            BareWindow bare;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                int day = 1; // both start on day 1; the first switch goes to day 0
                int bareDay = 1;
                diaryWindow.pick(Diary::dayFor(i, 1));
                bare.load(diary.path(Diary::dayFor(i, 1)));
                QApplication::processEvents();
                const auto [wall, cpu] = alternateTimed(
                    rounds(switchRounds[i]), [&] { diaryWindow.pick(Diary::dayFor(i, day ^= 1)); },
                    [&] {
                        bareDay ^= 1;
                        const pagewren::EntryDate date = Diary::dayFor(i, bareDay);
                        bare.pick(dateOf(date), diary.path(date));
                    });
                switches.push_back(wall);
                switchCpu.push_back(cpu);
                const auto shown =
                    static_cast<std::size_t>(diaryWindow.editor()->document()->characterCount());
                if (shown < sizes[i] / 2)
                    throw std::runtime_error("the diary did not load the " + sizeLabel(sizes[i]) +
                                             " entry");
            }
        }

        // Ctrl+S in the diary against the bare editor's save, the same text loaded in both.
        // Wall time, then the CPU time of all threads.
        const auto saves = [&](DiaryWindow& diaryWindow, BareWindow& bare, int count) {
            return alternateTimed(
                count, [&] { diaryWindow.window->Button3Click(); }, [&] { bare.save(floorFile); });
        };

        // Save and keystroke with the 10 MB entry loaded in both.
        std::pair<Pair, Pair> save;
        Pair key;
        Pair draftPause;
        Pair keyWhileWriting;
        Pair keyWhileWritingCpu;
        {
            DiaryWindow diaryWindow(diary.folder());
            BareWindow bare;
            diaryWindow.pick(Diary::dayFor(kLarge, 0));
            bare.load(diary.path(Diary::dayFor(kLarge, 0)));
            QApplication::processEvents();
            save = saves(diaryWindow, bare, rounds(9));

            constexpr int kKeysPerRound = 10;
            DiaryEditor* memo = diaryWindow.editor();
            placeCursorInTheMiddle(memo);
            placeCursorInTheMiddle(bare.editor);
            const auto typing = [&](QWidget* target) {
                return timeMs([&] {
                           for (int k = 0; k < kKeysPerRound; ++k) {
                               QTest::keyClick(target, Qt::Key_A);
                               QApplication::processEvents();
                           }
                       }) /
                       kKeysPerRound;
            };
            key = alternate(
                rounds(21), [&] { return typing(memo); }, [&] { return typing(bare.editor); });

            auto* keeper = diaryWindow.window->findChild<pagewren::ShownDay*>("shownDay");
            if (!keeper)
                throw std::runtime_error("the diary window keeps no drafts");
            draftPause = alternate(
                rounds(9),
                [&] {
                    // The letter is typed outside the timing: only the pause is timed.
                    QTest::keyClick(memo, Qt::Key_A);
                    QApplication::processEvents();
                    return timeMs([&] { keeper->keepSoon(); });
                },
                [&] {
                    return timeMs([&] {
                        const QByteArray bytes = bare.editor->toPlainText().toUtf8();
                        if (bytes.isEmpty())
                            throw std::runtime_error("the bare editor is empty");
                    });
                });
            // The floor writes and syncs the same 10 MB on a thread of its own
            // while its keys are typed, as the diary's writer thread does: what
            // is left is what keeping the draft adds to a key.
            const QByteArray floorDraft = bare.editor->toPlainText().toUtf8();
            // Each round's UI-thread CPU time a key, beside its wall time: the
            // writer thread and the floor's competes for the machine's cores,
            // which moves the wall time with whatever else runs.
            std::vector<double> keyCpu;
            std::vector<double> floorKeyCpu;
            keyWhileWriting = alternate(
                rounds(9),
                [&] {
                    keeper->keepSoon();
                    const double cpu = pagewren::bench::threadCpuMs();
                    const double ms = typing(memo);
                    keyCpu.push_back((pagewren::bench::threadCpuMs() - cpu) / kKeysPerRound);
                    return ms;
                },
                [&] {
                    std::thread writer([&] { writeAndSync(floorFile, floorDraft); });
                    const double cpu = pagewren::bench::threadCpuMs();
                    const double ms = typing(bare.editor);
                    floorKeyCpu.push_back((pagewren::bench::threadCpuMs() - cpu) / kKeysPerRound);
                    writer.join();
                    return ms;
                });
            keyWhileWritingCpu = {median(keyCpu), median(floorKeyCpu)};
        }

        // Saving the 50 MB entry, where collecting the text weighs most.
        // Then the longest pause of the UI thread after a typed letter with
        // 50 MB loaded, while the typing pause's work runs (the draft and the
        // word count), beside the same letter in the bare editor.
        std::pair<Pair, Pair> hugeSave;
        Pair afterTyping;
        {
            DiaryWindow diaryWindow(diary.folder());
            BareWindow bare;
            diaryWindow.pick(Diary::dayFor(kHuge, 0));
            bare.load(diary.path(Diary::dayFor(kHuge, 0)));
            QApplication::processEvents();
            hugeSave = saves(diaryWindow, bare, rounds(5));

            DiaryEditor* memo = diaryWindow.editor();
            placeCursorInTheMiddle(memo);
            placeCursorInTheMiddle(bare.editor);
            const auto pauseAfterKey = [&](QWidget* target) {
                QTest::keyClick(target, Qt::Key_A);
                return pagewren::bench::longestGaps({}, kAfterTypingMs).cpuMs;
            };
            afterTyping = alternate(
                rounds(5), [&] { return pauseAfterKey(memo); },
                [&] { return pauseAfterKey(bare.editor); });
        }

        // The typing above left the 10 MB day a draft; the fresh processes
        // below must load the entry, as the floor does.
        fs::remove_all(diary.root() / "drafts");

        // Peak memory, each measurement in a fresh process.
        std::vector<std::pair<Memory, Memory>> memory; // diary, floor
        for (const std::size_t index : {kLarge, kHuge}) {
            std::vector<Memory> ours;
            std::vector<Memory> floors;
            for (int round = 0; round < rounds(3); ++round) {
                if (round % 2) {
                    ours.push_back(runMemoryChild(true, diary.folder(), index));
                    floors.push_back(runMemoryChild(false, diary.folder(), index));
                } else {
                    floors.push_back(runMemoryChild(false, diary.folder(), index));
                    ours.push_back(runMemoryChild(true, diary.folder(), index));
                }
            }
            const auto medianOf = [](const std::vector<Memory>& list) {
                std::vector<double> before, peak, shown, after;
                for (const Memory& m : list) {
                    before.push_back(m.before);
                    peak.push_back(m.peak);
                    shown.push_back(m.shown);
                    after.push_back(m.after);
                }
                return Memory{median(before), median(peak), median(shown), median(after)};
            };
            memory.emplace_back(medianOf(ours), medianOf(floors));
        }

        // After the timings, which the two counting processes would disturb;
        // they run side by side, as neither's count depends on the other. The
        // 50 MB switch would take minutes under callgrind.
        constexpr std::size_t kCountedSizes = 3;
        std::vector<double> diaryCounts;
        std::vector<double> floorCounts;
        const bool counting = kCanCountInstructions && instructions && !smoke &&
                              std::system("command -v valgrind >/dev/null 2>&1") == 0;
        if (counting) {
            SwitchCount diaryCount(true, diary.folder(), diary.root() / "count-diary",
                                   kCountedSizes);
            SwitchCount floorCount(false, diary.folder(), diary.root() / "count-floor",
                                   kCountedSizes);
            diaryCounts = diaryCount.counts();
            floorCounts = floorCount.counts();
        }

        // The human-readable table.
        std::printf("editor work against its floor (offscreen, medians of alternating rounds%s)\n",
                    smoke ? "; smoke run, one round, small sizes" : "");
        std::printf("  %-42s %12s %12s %7s\n", "", "diary", "floor", "ratio");
        for (std::size_t i = 0; i < sizes.size(); ++i)
            std::printf("  %-42s %9.2f ms %9.2f ms %7.2f\n",
                        ("date switch " + sizeLabel(sizes[i])).c_str(), switches[i].figure,
                        switches[i].floor, switches[i].figure / switches[i].floor);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            std::printf("  %-42s %9.2f ms %9.2f ms %7.2f\n",
                        ("date switch " + sizeLabel(sizes[i]) + ", CPU time").c_str(),
                        switchCpu[i].figure, switchCpu[i].floor,
                        switchCpu[i].figure / switchCpu[i].floor);
        for (std::size_t i = 0; i < diaryCounts.size(); ++i)
            std::printf("  %-42s %10.1f M %10.1f M %7.3f\n",
                        ("date switch " + sizeLabel(sizes[i]) + ", instructions").c_str(),
                        diaryCounts[i], floorCounts[i], diaryCounts[i] / floorCounts[i]);
        for (const auto& [size, timed] : {std::pair(kLarge, save), std::pair(kHuge, hugeSave)}) {
            std::printf("  %-42s %9.2f ms %9.2f ms %7.2f\n",
                        ("save " + sizeLabel(sizes[size])).c_str(), timed.first.figure,
                        timed.first.floor, timed.first.figure / timed.first.floor);
            std::printf("  %-42s %9.2f ms %9.2f ms %7.2f\n",
                        ("save " + sizeLabel(sizes[size]) + ", CPU time").c_str(),
                        timed.second.figure, timed.second.floor,
                        timed.second.figure / timed.second.floor);
        }
        std::printf("  %-42s %9.2f ms %9.2f ms %7.2f\n",
                    ("longest UI pause after a key, " + sizeLabel(sizes[kHuge])).c_str(),
                    afterTyping.figure, afterTyping.floor, afterTyping.figure / afterTyping.floor);
        std::printf("  %-42s %9.3f ms %9.3f ms %7.2f\n",
                    ("keystroke, " + sizeLabel(sizes[kLarge]) + " loaded").c_str(), key.figure,
                    key.floor, key.figure / key.floor);
        std::printf("  %-42s %9.3f ms %9.3f ms %7.2f\n",
                    ("draft " + sizeLabel(sizes[kLarge]) + ", UI thread").c_str(),
                    draftPause.figure, draftPause.floor, draftPause.figure / draftPause.floor);
        std::printf("  %-42s %9.3f ms %9.3f ms %7.2f\n",
                    ("keystroke while a " + sizeLabel(sizes[kLarge]) + " draft is written").c_str(),
                    keyWhileWriting.figure, keyWhileWriting.floor,
                    keyWhileWriting.figure / keyWhileWriting.floor);
        std::printf("  %-42s %9.3f ms %9.3f ms %7.2f\n", "  of it the UI thread's CPU time",
                    keyWhileWritingCpu.figure, keyWhileWritingCpu.floor,
                    keyWhileWritingCpu.figure / keyWhileWritingCpu.floor);
        for (std::size_t m = 0; m < memory.size(); ++m) {
            const auto& [ours, floor] = memory[m];
            const std::string size = sizeLabel(sizes[m == 0 ? kLarge : kHuge]);
            std::printf("  %-42s %9.1f MB %9.1f MB %7.2f\n",
                        ("peak memory loading " + size).c_str(), ours.peak / 1024,
                        floor.peak / 1024, ours.peak / floor.peak);
            std::printf("  %-42s %9.1f MB %9.1f MB %7.2f\n",
                        "  of it for the entry (peak - before)", (ours.peak - ours.before) / 1024,
                        (floor.peak - floor.before) / 1024,
                        (ours.peak - ours.before) / (floor.peak - floor.before));
            std::printf("  %-42s %9.1f MB %9.1f MB %7.2f\n", "  resident 1 s after loading",
                        ours.shown / 1024, floor.shown / 1024, ours.shown / floor.shown);
            std::printf("  %-42s %9.1f MB %9.1f MB %7.2f\n", "  resident 1 s after switching away",
                        ours.after / 1024, floor.after / 1024, ours.after / floor.after);
        }

        // Rows for bench/run-all; a smoke run checks no budget.
        const auto budget = [&](double value) { return smoke ? 0.0 : value; };
        for (std::size_t i = 0; i < 3; ++i)
            row("date switch " + sizeLabel(sizes[i]), switches[i].figure, switches[i].floor, "ms",
                budget(kRatioBudget));
        row("date switch " + sizeLabel(sizes[0]) + ", time", switches[0].figure, 0, "ms",
            budget(kSmallSwitchBudgetMs), false);
        // CPU time and instructions judge the large entry closer than wall
        // time can on a shared machine.
        const auto switchBudget = [&](std::size_t i) {
            return budget(i == kLarge ? kLargeSwitchBudget : kRatioBudget);
        };
        for (std::size_t i = 0; i < 3; ++i)
            row("date switch " + sizeLabel(sizes[i]) + ", CPU time", switchCpu[i].figure,
                switchCpu[i].floor, "ms", switchBudget(i));
        for (std::size_t i = 0; i < diaryCounts.size(); ++i)
            row("date switch " + sizeLabel(sizes[i]) + ", instructions", diaryCounts[i],
                floorCounts[i], "M", switchBudget(i));
        for (const auto& [size, timed] : {std::pair(kLarge, save), std::pair(kHuge, hugeSave)}) {
            row("save " + sizeLabel(sizes[size]), timed.first.figure, timed.first.floor, "ms",
                budget(kSaveBudget));
            row("save " + sizeLabel(sizes[size]) + ", CPU time", timed.second.figure,
                timed.second.floor, "ms", budget(kSaveBudget));
        }
        // The pause the user could feel, in the UI thread's CPU time; its
        // floor is the bare editor's longest pause after the same key.
        row("longest UI pause after a key, " + sizeLabel(sizes[kHuge]), afterTyping.figure,
            afterTyping.floor, "ms", 0);
        row("longest UI pause after a key, " + sizeLabel(sizes[kHuge]) + ", time",
            afterTyping.figure, 0, "ms", budget(kLongestUiPauseMs), false);
        row("keystroke, " + sizeLabel(sizes[kLarge]) + " loaded", key.figure, key.floor, "ms",
            budget(kRatioBudget));
        row("draft " + sizeLabel(sizes[kLarge]) + ", UI thread", draftPause.figure,
            draftPause.floor, "ms", budget(kRatioBudget));
        // In the UI thread's CPU time: in wall time the writer threads of
        // both sides compete for the cores with each other and the machine.
        row("keystroke while a " + sizeLabel(sizes[kLarge]) + " draft is written, UI CPU",
            keyWhileWritingCpu.figure, keyWhileWritingCpu.floor, "ms", budget(kRatioBudget));
        for (std::size_t m = 0; m < memory.size(); ++m) {
            const auto& [ours, floor] = memory[m];
            const std::string size = sizeLabel(sizes[m == 0 ? kLarge : kHuge]);
            row("peak memory loading " + size, ours.peak / 1024, floor.peak / 1024, "MB",
                budget(kMemoryBudget));
            row("resident while " + size + " is shown", ours.shown / 1024, floor.shown / 1024, "MB",
                budget(kMemoryBudget));
            row("resident after switching away from " + size, ours.after / 1024, floor.after / 1024,
                "MB", 0);
        }
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            std::printf("growth|%s|%.3f|%.3f|%.2f|%.3f\n", sizeLabel(sizes[i]).c_str(),
                        switches[i].figure, switches[i].floor,
                        switches[i].figure / switches[i].floor,
                        switches[i].figure / (static_cast<double>(sizes[i]) / (1 << 20)));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "editor benchmark: %s\n", error.what());
        return 1;
    }
    return 0;
}
