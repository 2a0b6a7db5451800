// Find in all entries, in the real windows on Qt's offscreen platform, each
// figure beside the same window idle in the same run:
//   longest UI stall  the longest gap between two ticks of a 5 ms timer on
//                     the UI thread while a search runs over a diary whose
//                     newest entry is one 4 MB line holding the word many
//                     times, until its row is in the list and painted; floor:
//                     the longest gap over the same time with the window idle
//   peak memory       the process's peak resident size while that search
//                     runs (VmHWM, reset before it); floor: resident size
//                     of the idle window just before
//   1 GB diary        the same two memory figures for a search of a word
//                     found in every one of 3653 entries of 300 kB (each one
//                     long line), a diary made once in a temporary folder
//                     and reused by later runs
// Prints a human-readable table, then one "row|..." line per figure for
// bench/run-all.
//
// Usage: pagewren_find_bench [--smoke]
//        (--smoke: a 256 kB entry and a diary of 20 entries of 30 kB, in a
//        temporary folder, to check that it runs)
#include "bench/measure.h"
#include "storage/app_settings.h"
#include "storage/entry_path.h"
#include "ui/handler_guard.h"
#include "ui/windows/find_window.h"
#include "ui/windows/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using pagewren::bench::longestGaps;
using pagewren::bench::statusKb;

// From now on VmHWM counts from the present resident size.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

// One line of `bytes` bytes: words, with the searched word now and then.
std::string oneLongLine(std::size_t bytes)
{
    static const std::string words = "walked along the harbour and counted boats ";
    std::string line;
    line.reserve(bytes + words.size());
    for (std::size_t i = 0; line.size() < bytes; ++i)
        line += (i % 50 == 49) ? std::string("quetzal ") : words;
    line.resize(bytes);
    return line;
}

// A diary of `count` entries of `bytes` each, one a day back from 2026-12-31.
void makeDiary(const std::string& folder, std::size_t count, std::size_t bytes)
{
    const std::string line = oneLongLine(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        const int back = static_cast<int>(i);
        const QDate date = QDate(2026, 12, 31).addDays(-back);
        writeFile(pagewren::entryPath(folder, {static_cast<std::uint16_t>(date.year()),
                                               static_cast<std::uint16_t>(date.month()),
                                               static_cast<std::uint16_t>(date.day())}),
                  line);
    }
}

struct Measured {
    double stallMs = 0;
    double idleStallMs = 0;
    double peakKb = 0;
    double idleKb = 0;
    double seconds = 0;
};

Measured searchInWindow(const std::string& folder, const QString& word)
{
    pagewren::AppSettings settings = pagewren::designedSettings();
    settings.DiaryFolder = folder;
    TForm1 window(settings);
    window.setCalendarDate(QDate(2026, 12, 31));
    FindWindow find(settings, window);
    window.show();
    find.openFromMainWindow();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    Measured measured;
    auto* field = find.findChild<QLineEdit*>(QStringLiteral("queryField"));
    auto* list = find.findChild<QListView*>(QStringLiteral("resultList"));
    field->setText(word);
    measured.idleKb = double(statusKb("VmRSS"));
    resetPeakMemory();

    QSignalSpy finished(&find, &FindWindow::searchFinished);
    QElapsedTimer clock;
    clock.start();
    find.openFromMainWindow(); // searches again for the text in the field
    measured.stallMs = longestGaps(
                           [&] {
                               if (finished.count() == 0)
                                   return false;
                               list->viewport()->repaint();
                               return true;
                           },
                           0)
                           .wallMs;
    measured.seconds = double(clock.elapsed()) / 1000;
    measured.peakKb = double(statusKb("VmHWM"));
    measured.idleStallMs = longestGaps({}, std::max(200.0, measured.seconds * 1000)).wallMs;
    if (list->model()->rowCount() == 0)
        throw std::runtime_error("the search found nothing");
    return measured;
}

void row(const char* name, double figure, double floor, const char* unit, double budget)
{
    std::printf("row|%s|%.3f|%.3f|%s|%.3f|%.2f\n", name, figure, floor, unit,
                floor > 0 ? figure / floor : 0, budget);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    try {
        QTemporaryDir work;
        // The windows keep drafts beside the working directory.
        std::filesystem::current_path(work.path().toStdString());
        const std::string oneLine = work.path().toStdString() + "/one-line/";
        makeDiary(oneLine, 1, smoke ? 256 * 1024 : 4 * 1024 * 1024);
        const Measured line = searchInWindow(oneLine, QStringLiteral("quetzal"));

        // Made once: writing a gigabyte takes longer than searching it.
        const std::size_t count = smoke ? 20 : 3653;
        const std::size_t bytes = smoke ? 30 * 1024 : 300 * 1024;
        std::string large = work.path().toStdString() + "/large/";
        if (!smoke) {
            large = (std::filesystem::temp_directory_path() / "pagewren-find-bench-1gb/").string();
            const std::string ready = large + "complete";
            if (!std::filesystem::exists(ready)) {
                std::fprintf(stderr, "making the 1 GB diary in %s (once) ...\n", large.c_str());
                makeDiary(large, count, bytes);
                writeFile(ready, "");
            }
        } else {
            makeDiary(large, count, bytes);
        }
        const Measured many = searchInWindow(large, QStringLiteral("quetzal"));

        std::printf("%-48s %10s %10s\n", "figure", "diary", "idle");
        std::printf("%-48s %7.1f ms %7.1f ms\n", "4 MB line: longest UI stall", line.stallMs,
                    line.idleStallMs);
        std::printf("%-48s %7.1f MB %7.1f MB\n", "4 MB line: peak memory", line.peakKb / 1024,
                    line.idleKb / 1024);
        std::printf("%-48s %7.1f ms %7.1f ms\n", "1 GB diary: longest UI stall", many.stallMs,
                    many.idleStallMs);
        std::printf("%-48s %7.1f MB %7.1f MB\n", "1 GB diary: peak memory", many.peakKb / 1024,
                    many.idleKb / 1024);
        std::printf("%-48s %7.2f s\n", "1 GB diary: whole search", many.seconds);
        // About 50 ms against an idle tick of 5 ms.
        row("Find 4 MB line: longest UI stall", line.stallMs, line.idleStallMs, "ms", 10);
        row("Find 4 MB line: peak memory", line.peakKb / 1024, line.idleKb / 1024, "MB", 1.2);
        row("Find 1 GB diary: longest UI stall", many.stallMs, many.idleStallMs, "ms", 10);
        row("Find 1 GB diary: peak memory", many.peakKb / 1024, many.idleKb / 1024, "MB", 1.2);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pagewren_find_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
