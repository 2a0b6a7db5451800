// Long-line benchmark: how long the editor takes to load an entry that is one
// unbroken run of characters, lay it out and show it, then take one
// keystroke, against its floor: an entry of the same size made of words,
// measured in the same run on the offscreen platform. The same for words
// joined by no-break spaces (text pasted from web pages), which no line may
// break at either. Prints the medians and their ratios per size.
//
// Usage: pagewren_long_line_bench [--rounds N] [--max-kb N]
#include "ui/widgets/diary_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One budget for every size: a line without breaks may cost at most this
// many times the same size of words.
constexpr double kBudget = 2.0;

std::string unbrokenLine(std::size_t bytes)
{
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += "abcdefghijklmnopqrstuvwxyz0123456789";
    text.resize(bytes);
    return text;
}

std::string words(std::size_t bytes)
{
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += "lorem ipsum dolor sit amet consectetur ";
    text.resize(bytes);
    return text;
}

std::string noBreakWords(std::size_t bytes)
{
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += "lorem\xC2\xA0"
                "ipsum\xC2\xA0"
                "dolor\xC2\xA0"
                "sit\xC2\xA0"
                "amet\xC2\xA0";
    // Never cut inside a character: the cut-off entry would not be UTF-8.
    while (text.size() > bytes)
        text.pop_back();
    if (!text.empty() && text.back() == '\xC2')
        text.pop_back();
    return text;
}

// Load, lay out, paint, then type one character at the end and paint again.
double loadAndType(const std::string& text)
{
    DiaryEditor editor;
    editor.resize(709, 300);
    const auto start = Clock::now();
    editor.setEntryText(text);
    editor.show();
    editor.grab();
    editor.moveCursor(QTextCursor::End);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(&editor, &press);
    editor.grab();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (editor.entryText().size() != text.size() + 1)
        std::abort(); // the keystroke must have arrived
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    std::size_t maxKb = 1024;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--max-kb") == 0)
            maxKb = static_cast<std::size_t>(std::max(64, std::atoi(argv[i + 1])));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bool withinBudget = true;
    std::printf("%-8s %12s %12s %8s %12s %8s\n", "size", "unbroken s", "words s", "ratio",
                "no-break s", "ratio");
    for (std::size_t kb = 64; kb <= maxKb; kb *= 4) {
        const std::string line = unbrokenLine(kb * 1024);
        const std::string joined = noBreakWords(kb * 1024);
        const std::string floor = words(kb * 1024);
        std::vector<double> lineTimes, joinedTimes, floorTimes;
        for (int round = 0; round < rounds; ++round) {
            floorTimes.push_back(loadAndType(floor));
            lineTimes.push_back(loadAndType(line));
            joinedTimes.push_back(loadAndType(joined));
        }
        const double ratio = median(lineTimes) / median(floorTimes);
        const double joinedRatio = median(joinedTimes) / median(floorTimes);
        std::printf("%5zu KB %12.3f %12.3f %8.2f %12.3f %8.2f\n", kb, median(lineTimes),
                    median(floorTimes), ratio, median(joinedTimes), joinedRatio);
        withinBudget = withinBudget && ratio <= kBudget && joinedRatio <= kBudget;
    }
    std::printf("budget %.1fx: %s\n", kBudget, withinBudget ? "met" : "MISSED");
    return withinBudget ? 0 : 1;
}
