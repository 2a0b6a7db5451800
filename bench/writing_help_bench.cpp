// Exporting and spell checking against their floors, timed in the same run in
// alternating rounds (medians), on Qt's offscreen platform:
//   export html   ten years of daily entries gathered, written as one HTML
//                 file; floor: the same text read from the same files through
//                 a bare QTextDocument, written out as its HTML
//   export pdf    the same ten years as PDF; floor: the same text through a
//                 bare QTextDocument printed to a QPdfWriter
//   spelled key   a key typed in the middle of a 10 MB entry with spell
//                 checking on (English); floor: the same key in a bare
//                 QPlainTextEdit holding the same text
// Prints one "row|..." line per figure for bench/run-all.
#include "bench/measure.h"
#include "storage/entry_export.h"
#include "storage/entry_path.h"
#include "ui/widgets/diary_editor.h"
#include "ui/widgets/spell_checker.h"
#include "ui/windows/diary_document.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using pagewren::bench::median;
using pagewren::bench::timeMs;

constexpr double kExportBudget = 1.5;
constexpr double kKeyBudget = 1.1;

std::string dayText(int day)
{
    std::string text = "Walked to the lighthouse and back, day " + std::to_string(day) + ".\r\n";
    text += "Wrote two pages; the caf\xc3\xa9 was closed, so tea at home.\r\n";
    text += "Anna called about the weekend and the garden.";
    return text;
}

std::pair<double, double> alternate(int rounds, const std::function<void()>& operation,
                                    const std::function<void()>& floor)
{
    std::vector<double> ops;
    std::vector<double> floors;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) {
            ops.push_back(timeMs(operation));
            floors.push_back(timeMs(floor));
        } else {
            floors.push_back(timeMs(floor));
            ops.push_back(timeMs(operation));
        }
    }
    return {median(ops), median(floors)};
}

void row(const char* name, std::pair<double, double> pair, double budget)
{
    std::printf("row|%s|%.3f|%.3f|ms|%.2f|%.2f\n", name, pair.first, pair.second,
                pair.second > 0 ? pair.first / pair.second : 0, budget);
}

std::string readAllOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAllOf(const std::string& path, const QByteArray& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    if (!out.flush())
        throw std::runtime_error("floor write failed");
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Enchant keeps its personal word lists under the home folder: the
    // benchmark's own, not the user's.
    const fs::path root = fs::temp_directory_path() / "pagewren-writing-bench";
    fs::remove_all(root);
    fs::create_directories(root / "home");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "home").c_str(), 1);
    QApplication application(argc, argv);
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int years = smoke ? 1 : 10;
    const int rounds = smoke ? 1 : 5;

    try {
        const std::string folder = (root / "diary").string() + "/";
        std::vector<std::string> paths;
        std::vector<pagewren::EntryDate> days;
        int index = 0;
        for (int year = 2016; year < 2016 + years; ++year) {
            for (int month = 1; month <= 12; ++month) {
                for (int day = 1; day <= 28; ++day) {
                    const pagewren::EntryDate date{std::uint16_t(year), std::uint16_t(month),
                                                   std::uint16_t(day)};
                    const std::string path = pagewren::entryPath(folder, date);
                    fs::create_directories(fs::path(path).parent_path());
                    std::ofstream(path, std::ios::binary) << dayText(++index) << "\r\n";
                    paths.push_back(path);
                }
            }
        }
        const pagewren::EntryDate from{2016, 1, 1};
        const pagewren::EntryDate to{std::uint16_t(2016 + years - 1), 12, 31};
        const std::string target = (root / "export").string();
        const std::string floorTarget = (root / "floor").string();

        // The floor reads the same files and hands their text to Qt as one string.
        auto floorDocument = [&] {
            QString all;
            for (const std::string& path : paths)
                all += QString::fromUtf8(readAllOf(path));
            auto document = std::make_unique<QTextDocument>();
            document->setPlainText(all);
            return document;
        };

        const auto html = alternate(
            rounds,
            [&] {
                const auto entries = pagewren::gatherEntries(folder, from, to);
                pagewren::writeDocument(target + ".html",
                                        pagewren::htmlDocument(*entries, "Diary"));
            },
            [&] { writeAllOf(floorTarget + ".html", floorDocument()->toHtml().toUtf8()); });
        row("export ten years to HTML", html, kExportBudget);

        const auto pdf = alternate(
            rounds,
            [&] {
                const auto entries = pagewren::gatherEntries(folder, from, to);
                auto document = pagewren::diaryDocument(*entries, QStringLiteral("Diary"));
                const QByteArray bytes = pagewren::pdfOf(*document, QStringLiteral("Diary"));
                pagewren::writeDocument(
                    target + ".pdf",
                    std::string_view(bytes.constData(), std::size_t(bytes.size())));
            },
            [&] {
                auto document = floorDocument();
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                {
                    QPdfWriter writer(&buffer);
                    document->print(&writer);
                }
                writeAllOf(floorTarget + ".pdf", bytes);
            });
        row("export ten years to PDF", pdf, kExportBudget);

        // A key in a 10 MB entry, spell checking on, beside the bare editor.
        std::string big;
        while (big.size() < (smoke ? (256u << 10) : (10u << 20)))
            big += dayText(int(big.size() % 97)) + " a wrnog word\r\n";
        DiaryEditor editor;
        editor.resize(450, 300);
        editor.setEntryText(big);
        auto* checker = new pagewren::SpellChecker(editor, QStringLiteral("en_US"));
        QPlainTextEdit bare;
        bare.resize(450, 300);
        bare.setPlainText(QString::fromUtf8(big));
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&editor), &bare}) {
            e->show();
            QTextCursor middle(e->document());
            middle.setPosition(e->document()->characterCount() / 2);
            e->setTextCursor(middle);
            e->centerCursor();
        }
        QApplication::processEvents();
        checker->checkVisibleNow();
        if (!checker->dictionaryAvailable())
            throw std::runtime_error("no English dictionary (hunspell-en-us)");
        constexpr int kKeys = 10;
        const auto typing = [](QWidget* keyTarget) {
            return [keyTarget] {
                for (int k = 0; k < kKeys; ++k) {
                    QTest::keyClick(keyTarget, Qt::Key_A);
                    QApplication::processEvents();
                }
            };
        };
        auto key = alternate(smoke ? 1 : 21, typing(&editor), typing(&bare));
        key.first /= kKeys;
        key.second /= kKeys;
        row("key in 10 MB, spell checking on", key, kKeyBudget);
        fs::remove_all(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "writing help benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
