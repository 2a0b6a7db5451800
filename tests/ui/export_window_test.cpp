// The Export window on the offscreen platform, over a real diary folder: the
// summary before exporting, each format written to the chosen file, PDF pages
// read back with the poppler tools, cancel and failures; and the main
// window's print document, word count and menu entries.
#include "storage/entry_export.h"
#include "storage/entry_path.h"
#include "ui/widgets/diary_editor.h"
#include "ui/widgets/writing_help.h"
#include "ui/windows/diary_document.h"
#include "ui/windows/export_window.h"
#include "ui/windows/main_window.h"
#include "ui/windows/written_file.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Takes the place of the desktop's file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they arrived, so a test can check both which folder was opened and
    // that it was opened just once.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, given as the string "open", so it has to stay a
    // slot taking one QUrl. Renaming it would still compile but the handler would no longer be
    // found.
    void open(const QUrl& url) { opened.append(url); }
};

using pagewren::EntryDate;
using pagewren::testing::controlNamed;
using pagewren::testing::eventually;
using pagewren::testing::readBytes;
using pagewren::testing::writeBytes;

// The output of a poppler tool run on `pdf`, or "" when it failed.
std::string popplerOutput(const QString& tool, QStringList arguments, const std::string& pdf)
{
    // A tool that can't be started, runs longer than 30 seconds or exits with an error gives "",
    // so callers see a failed search rather than a crash.
    QProcess process;
    // The trailing "-" tells pdftotext to write to standard output instead of a file beside the
    // PDF. pdfinfo takes just the file, so the dash is dropped again for it.
    arguments << QString::fromStdString(pdf) << QStringLiteral("-");
    if (tool == QStringLiteral("pdfinfo"))
        arguments.removeLast();
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().toStdString();
}

// Reads the count from pdfinfo's "Pages:" line. The 6 skips the label itself, and stoi passes over
// the blanks before the number. Without that line, as when the tool failed, the result is -1,
// which matches no expected count.
int pageCount(const std::string& pdf)
{
    const std::string info = popplerOutput(QStringLiteral("pdfinfo"), {}, pdf);
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

class ExportWindowTest : public pagewren::testing::MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base comes first because window_, used below, belongs to it. The three entries
        // straddle a month and a year boundary as seen from 20 October 2026: one day in that
        // month, one more in that year, and one in the year before.
        MainWindowFixture::SetUp();
        entry({2026, 10, 5}, "a < b & \"c\"\r\nsecond line\r\n");
        entry({2026, 1, 1}, "Привет, мир\r\n");
        entry({2025, 12, 31}, "last of the year before\r\n");
        window_->setCalendarDate(QDate(2026, 10, 20));
        makeExportWindow();
    }

    void TearDown() override
    {
        // The export window holds a reference to *window_, so it has to go before the base fixture
        // takes the main window down.
        export_.reset();
        MainWindowFixture::TearDown();
    }

    // Also called in the middle of a test, after export_ was reset. The connection to the earlier
    // window ended with that window, so a request reaches just the new one.
    void makeExportWindow()
    {
        export_ = std::make_unique<ExportWindow>(settings_, *window_);
        // As the application wires the two.
        QObject::connect(window_.get(), &TForm1::exportRequested, export_.get(),
                         &ExportWindow::openFor);
        // Stands in for the file dialog. target_ is read when the dialog would open, so a test
        // sets it before starting the export; an empty target_ acts as a dismissed dialog.
        export_->setTargetChooser([this](const QString& suggested, const QString& filter) {
            suggestions_.push_back(suggested);
            filters_.push_back(filter);
            return QString::fromStdString(target_);
        });
    }

    // Writes the raw bytes straight to the day's file, line ends included, without going through
    // the main window.
    static void entry(EntryDate date, const std::string& bytes)
    {
        writeBytes(pagewren::entryPath("diary/", date), bytes);
    }

    // These helpers look the control up on each call instead of keeping a pointer, so they stay
    // right after export_ is replaced.
    QComboBox* rangeChoice() const { return controlNamed<QComboBox>(*export_, "rangeChoice"); }
    QComboBox* formatChoice() const { return controlNamed<QComboBox>(*export_, "formatChoice"); }
    QLabel* summary() const { return controlNamed<QLabel>(*export_, "summaryLabel"); }
    QPushButton* exportButton() const
    {
        return controlNamed<QPushButton>(*export_, "exportButton");
    }

    void choose(ExportWindow::Range range, ExportWindow::Format format)
    {
        // Finds the item by the enum value stored as its data, so the tests don't depend on the
        // order of the items in either box.
        rangeChoice()->setCurrentIndex(rangeChoice()->findData(int(range)));
        formatChoice()->setCurrentIndex(formatChoice()->findData(int(format)));
    }

    ::testing::AssertionResult countsTo(const std::string& expected)
    {
        // The count runs on after a choice is made, so the label is compared only once counting()
        // is false. A count that never ends is reported apart from a wrong summary.
        if (!eventually([&] { return !export_->counting(); }))
            return ::testing::AssertionFailure() << "the count never ended";
        if (summary()->text().toStdString() != expected)
            return ::testing::AssertionFailure() << "summary \"" << summary()->text().toStdString()
                                                 << "\", expected \"" << expected << "\"";
        return ::testing::AssertionSuccess();
    }

    // Exports as the user does: the button, the file dialog's answer, the wait.
    bool exportAndWait()
    {
        // The spy is in place before the click, so a signal sent during the click itself is caught
        // too.
        QSignalSpy finished(export_.get(), &ExportWindow::exportFinished);
        QTest::mouseClick(exportButton(), Qt::LeftButton);
        // A timeout gives false just as a failed export does. A test expecting failure therefore
        // needs a second check, such as the reported message.
        if (!eventually([&] { return finished.count() > 0; }))
            return false;
        return finished.front().front().toBool();
    }

    // Builds the expected bytes with the same storage functions, called directly. The comparison
    // thus tests the range, title and format the window picks and that the bytes reach the file
    // whole, not the wording of the document.
    std::string documentOf(EntryDate from, EntryDate to, ExportWindow::Format format)
    {
        const auto entries = pagewren::gatherEntries("diary/", from, to);
        if (format == ExportWindow::Format::Text)
            return pagewren::plainTextDocument(*entries);
        return pagewren::htmlDocument(*entries, pagewren::documentTitle(from, to));
    }

    std::unique_ptr<ExportWindow> export_;
    std::string target_;
    std::vector<QString> suggestions_;
    std::vector<QString> filters_;
};

TEST_F(ExportWindowTest, ShowsTheRangesSummaryBeforeExporting)
{
    window_->openExportWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(export_.get()));
    EXPECT_EQ(export_->windowTitle(), "Export");
    EXPECT_EQ(rangeChoice()->itemText(0), "This month (October 2026)");
    EXPECT_EQ(rangeChoice()->itemText(1), "This year (2026)");
    // Only 5 October falls in the month. Its first line has 5 words, as "<" and "&" stand alone
    // between blanks, and 11 characters; the second has 2 and 11. That makes 7 and 22, so line
    // ends are not counted.
    EXPECT_TRUE(countsTo("1 day, 7 words, 22 characters"));

    auto* from = controlNamed<QDateEdit>(*export_, "fromDate");
    auto* to = controlNamed<QDateEdit>(*export_, "toDate");
    EXPECT_EQ(from->date(), QDate(2026, 10, 1));
    EXPECT_EQ(to->date(), QDate(2026, 10, 31));

    choose(ExportWindow::Range::Year, ExportWindow::Format::Pdf);
    // Adds 1 January with 2 words and 11 characters: 7 + 2 = 9 and 22 + 11 = 33. The Cyrillic
    // letters count as one each, though they take two bytes in the file.
    EXPECT_TRUE(countsTo("2 days, 9 words, 33 characters"));
    EXPECT_TRUE(exportButton()->isEnabled());
    EXPECT_EQ(from->date(), QDate(2026, 1, 1));
    EXPECT_EQ(to->date(), QDate(2026, 12, 31));
    EXPECT_FALSE(from->isEnabled());

    choose(ExportWindow::Range::Everything, ExportWindow::Format::Pdf);
    // Adds 31 December 2025 with 5 words and 23 characters: 9 + 5 = 14 and 33 + 23 = 56.
    EXPECT_TRUE(countsTo("3 days, 14 words, 56 characters"));

    choose(ExportWindow::Range::FromTo, ExportWindow::Format::Pdf);
    EXPECT_TRUE(from->isEnabled());
    // 1 February to 30 September lies between the entries of 1 January and 5 October, so the range
    // is valid but empty.
    from->setDate(QDate(2026, 2, 1));
    to->setDate(QDate(2026, 9, 30));
    EXPECT_TRUE(countsTo("No entries in this range"));
    EXPECT_FALSE(exportButton()->isEnabled());

    // The end now lies one day before the start. The message is expected at once, without waiting
    // for a count.
    to->setDate(QDate(2026, 1, 31));
    EXPECT_EQ(summary()->text(), "The first day comes after the last day");
    EXPECT_FALSE(exportButton()->isEnabled());
    EXPECT_TRUE(report_.messages.empty());
}

TEST_F(ExportWindowTest, WritesHtmlAndTextOfTheRangeToTheChosenFile)
{
    struct Case {
        ExportWindow::Range range;
        ExportWindow::Format format;
        const char* fileName;
        EntryDate from, to;
        const char* suggested;
        const char* filter;
    };
    const Case cases[] = {
        {ExportWindow::Range::Year,
         ExportWindow::Format::Html,
         "year.html",
         {2026, 1, 1},
         {2026, 12, 31},
         "Diary 2026.html",
         "Web page (*.html)"},
        {ExportWindow::Range::Month,
         ExportWindow::Format::Text,
         "month.txt",
         {2026, 10, 1},
         {2026, 10, 31},
         "Diary 2026-10.txt",
         "Plain text (*.txt)"},
        // Everything is titled by its first and last day.
        {ExportWindow::Range::Everything,
         ExportWindow::Format::Html,
         "all.html",
         {2025, 12, 31},
         {2026, 10, 5},
         "Diary.html",
         "Web page (*.html)"},
    };
    window_->openExportWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        choose(c.range, c.format);
        target_ = dir_ / c.fileName;
        ASSERT_TRUE(exportAndWait());
        EXPECT_EQ(readBytes(target_), documentOf(c.from, c.to, c.format));
        // It ends saying where the file went, with its folder one click away.
        const QString where = summary()->text();
        EXPECT_TRUE(where.startsWith(QStringLiteral("Exported to ") + c.fileName))
            << where.toStdString();
        // A long folder may be shortened with an ellipsis in the label, so either form passes; the
        // tooltip has to hold the full path.
        EXPECT_TRUE(where.contains(QString::fromStdString(dir_.path())) ||
                    where.contains(QStringLiteral("\u2026")))
            << where.toStdString();
        EXPECT_EQ(summary()->toolTip(), QString::fromStdString(target_));
        QPushButton* openFolder = controlNamed<QPushButton>(*export_, "openFolderButton");
        ASSERT_TRUE(openFolder->isVisible());
        UrlCatcher catcher;
        // Catches the "file" address in place of the desktop. The handler is removed again before
        // catcher goes out of scope at the end of the round, or Qt would keep pointing to a dead
        // object.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QTest::mouseClick(openFolder, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler("file");
        EXPECT_EQ(catcher.opened,
                  QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(dir_.path()))});
        // Only the end is compared, since the folder in front depends on the machine.
        EXPECT_TRUE(suggestions_.back().endsWith(QString::fromUtf8(c.suggested)))
            << suggestions_.back().toStdString();
        EXPECT_EQ(filters_.back(), QString::fromUtf8(c.filter));
    }
    EXPECT_TRUE(report_.messages.empty());
}

TEST_F(ExportWindowTest, PdfHasItsPagesAndItsTextExtracts)
{
    window_->openExportWindow();
    choose(ExportWindow::Range::Everything, ExportWindow::Format::Pdf);
    target_ = dir_ / "diary.pdf";
    ASSERT_TRUE(exportAndWait());
    EXPECT_EQ(readBytes(target_).substr(0, 5), "%PDF-");
    EXPECT_EQ(pageCount(target_), 1);
    const std::string text = popplerOutput(QStringLiteral("pdftotext"), {}, target_);
    const auto first = text.find("Wednesday, 31 December 2025");
    const auto second = text.find("Thursday, 1 January 2026");
    const auto third = text.find("Monday, 5 October 2026");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // A long title may wrap.
    std::string oneLine = text.substr(0, first);
    // What precedes the first heading is the title. Its line breaks become blanks, the one that
    // ends it too, which is why the expected string ends with a blank.
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    EXPECT_EQ(oneLine, "Diary, 31 December 2025 to 5 October 2026 ");
    EXPECT_NE(text.find("Привет, мир"), std::string::npos);
    EXPECT_NE(text.find("a < b & \"c\"\nsecond line"), std::string::npos);

    // A year of long days runs over many pages, in order to its last day.
    for (int day = 1; day <= 60; ++day) {
        // Day 1 is 1 January and day 60 is 29 February, as 2024 is a leap year (31 + 29 = 60).
        // With 20 lines each, that is 1200 lines besides the headings.
        const QDate date = QDate(2024, 1, 1).addDays(day - 1);
        std::string lines;
        for (int line = 0; line < 20; ++line)
            lines += "Line " + std::to_string(line) + " of day " + std::to_string(day) + "\r\n";
        entry({std::uint16_t(date.year()), std::uint16_t(date.month()), std::uint16_t(date.day())},
              lines);
    }
    // The ranges follow the calendar's date, so the calendar is moved and the window opened again
    // before "this year" means 2024.
    window_->setCalendarDate(QDate(2024, 5, 1));
    window_->openExportWindow();
    choose(ExportWindow::Range::Year, ExportWindow::Format::Pdf);
    target_ = dir_ / "2024.pdf";
    ASSERT_TRUE(exportAndWait());
    const int pages = pageCount(target_);
    EXPECT_GT(pages, 20);
    // First and last page are both set to the final page, so a match shows that the last line of
    // the last day was not cut off or put earlier.
    const std::string last = popplerOutput(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-f"), QString::number(pages),
                                            QStringLiteral("-l"), QString::number(pages)},
                                           target_);
    EXPECT_NE(last.find("Line 19 of day 60"), std::string::npos) << last;
    EXPECT_TRUE(report_.messages.empty());
}

TEST_F(ExportWindowTest, CancelOrFailureLeavesNoFileAndFailuresAreReported)
{
    // 2000 days, 1 January 2010 to 23 June 2015, give the export plenty to do when the cancel
    // comes.
    for (int day = 0; day < 2000; ++day) {
        const QDate date = QDate(2010, 1, 1).addDays(day);
        entry({std::uint16_t(date.year()), std::uint16_t(date.month()), std::uint16_t(date.day())},
              "a day among many\r\n");
    }
    window_->openExportWindow();
    choose(ExportWindow::Range::Everything, ExportWindow::Format::Html);
    const std::string exports = dir_ / "exports";
    // The target already exists, so the test can tell that a cancelled export keeps the earlier
    // file instead of emptying or removing it.
    writeBytes(exports + "/old.html", "the export before");
    target_ = exports + "/old.html";
    QSignalSpy finished(export_.get(), &ExportWindow::exportFinished);
    // Called directly rather than through exportAndWait(), because the test has to step in between
    // the start and the end.
    export_->exportClicked();
    ASSERT_TRUE(export_->exporting());
    // A child widget reports itself invisible while its window is not shown, hence the second
    // condition.
    EXPECT_TRUE(controlNamed<QWidget>(*export_, "progressBar")->isVisible() ||
                !export_->isVisible());
    EXPECT_EQ(controlNamed<QPushButton>(*export_, "closeButton")->text(), "Cancel");
    QTest::mouseClick(controlNamed<QPushButton>(*export_, "closeButton"), Qt::LeftButton);
    EXPECT_FALSE(export_->exporting());
    EXPECT_EQ(summary()->text(), "Export cancelled");
    // The end is announced exactly once, as not successful, and by the time the click returns.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.front().front().toBool());
    export_.reset(); // joins the worker: whatever it would write is written now
    EXPECT_EQ(readBytes(exports + "/old.html"), "the export before");
    // The old file is the only one in the folder, so no half-written or temporary file stays
    // behind.
    EXPECT_EQ(pagewren::testing::folderEntries(exports), std::vector<std::string>{"old.html"});
    EXPECT_TRUE(report_.messages.empty());

    makeExportWindow();
    window_->openExportWindow();
    choose(ExportWindow::Range::Everything, ExportWindow::Format::Text);
    target_ = dir_ / "no/such/folder.txt";
    EXPECT_FALSE(exportAndWait());
    // Tells a refused file from a mere timeout, since exportAndWait() gives false for both.
    EXPECT_EQ(report_.messages, std::vector<std::string>{"Invalid filename"});
    EXPECT_FALSE(pagewren::testing::exists(target_));
    report_.messages.clear();

    // No file chosen: nothing happens.
    target_.clear();
    export_->exportClicked();
    EXPECT_FALSE(export_->exporting());
}

class WritingHelpTest : public pagewren::testing::MainWindowFixture {};

TEST_F(WritingHelpTest, PrintDocumentIsTheShownTextUnderItsDate)
{
    window_->setCalendarDate(QDate(2026, 10, 5));
    // Set in the editor and never saved, so the document has to come from the shown text and not
    // from the day's file. The "<" would be lost if the text were read as HTML.
    memo()->setPlainText(QStringLiteral("first line\nsecond < line"));
    const auto document = window_->findChild<WritingHelp*>()->dayDocument();
    const QTextBlock heading = document->firstBlock();
    EXPECT_EQ(heading.text(), "Monday, 5 October 2026");
    EXPECT_EQ(heading.blockFormat().headingLevel(), 2);
    EXPECT_EQ(heading.next().text(), "first line");
    EXPECT_EQ(heading.next().next().text(), "second < line");
    // One block for the heading and one for each of the two lines, with no empty block at the end.
    EXPECT_EQ(document->blockCount(), 3);
}

// Print to a file: the dialog starts in the documents folder on the same
// paper as the PDF export, the file is the user's alone, and the print ends
// saying where it went.
TEST_F(WritingHelpTest, PrintToAFileStartsInDocumentsAndWritesAPrivateFile)
{
    auto* help = window_->findChild<WritingHelp*>();
    ASSERT_NE(help, nullptr);
    window_->setCalendarDate(QDate(2026, 10, 5));
    memo()->setPlainText(QStringLiteral("printed words"));
    const std::string target = dir_ / "printed.pdf";
    QString offered;
    // Starts as a size the export is not expected to use, so the later comparison depends on the
    // dialog having run.
    QPageSize::PageSizeId paper = QPageSize::Custom;
    // Receives the printer already set up, notes what was offered, then changes the file as a user
    // would. Returning true means the dialog was accepted.
    help->setPrintDialog([&](QPrinter& printer) {
        offered = printer.outputFileName();
        paper = printer.pageLayout().pageSize().id();
        printer.setOutputFileName(QString::fromStdString(target));
        return true;
    });
    QStringList told;
    help->setPrintedToFileNotice([&](const QString& path) { told.append(path); });
    // With this mask a file created the ordinary way gets 0666 less 022, that is 0644. Finding
    // 0600 below therefore shows that printing restricts the file itself. The old mask is put back
    // right after, as it applies to the whole process.
    const mode_t oldMask = ::umask(022);
    help->printDay();
    ::umask(oldMask);

    EXPECT_EQ(offered, QDir(pagewren::documentsFolder()).filePath("2026-10-05.pdf"));
    EXPECT_EQ(paper, pagewren::paperSize());
    EXPECT_EQ(told, QStringList{QString::fromStdString(target)});
    EXPECT_EQ(readBytes(target).substr(0, 5), "%PDF-");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable by others";
    EXPECT_EQ(pageCount(target), 1);
    EXPECT_TRUE(report_.messages.empty());

    // Cancelled: nothing written, nothing said.
    help->setPrintDialog([](QPrinter&) { return false; });
    // Removes the first print's file, so its absence afterwards speaks for the cancelled one.
    std::filesystem::remove(target);
    help->printDay();
    EXPECT_FALSE(pagewren::testing::exists(target));
    // Still the single notice from the first print.
    EXPECT_EQ(told.size(), 1);
}

TEST_F(WritingHelpTest, SaveTooltipCountsTheWordsOnLoadAndAfterTyping)
{
    writeBytes(pathOf(QDate(2026, 10, 5)), "three little words\r\n");
    window_->FormCreate();
    pickDate(QDate(2026, 10, 5));
    EXPECT_EQ(saveButton()->toolTip(), "Save (Ctrl+S): 3 words");
    memo()->moveCursor(QTextCursor::End);
    // Adds two words to the three loaded. The count may follow the typing with a delay, so it is
    // waited for, while after loading a day it has to be right at once.
    QTest::keyClicks(memo(), " and more");
    EXPECT_TRUE(eventually([&] { return saveButton()->toolTip() == "Save (Ctrl+S): 5 words"; }))
        << saveButton()->toolTip().toStdString();
    pickDate(QDate(2026, 10, 6));
    EXPECT_EQ(saveButton()->toolTip(), "Save (Ctrl+S): 0 words");
}

TEST_F(WritingHelpTest, ExportAndPrintAreInTheMenuWithTheirKeysAndCtrlEOpensExport)
{
    const auto* exportAction = window_->findChild<QAction*>(QStringLiteral("ExportAction"));
    const auto* printAction = window_->findChild<QAction*>(QStringLiteral("PrintAction"));
    ASSERT_TRUE(exportAction && printAction);
    EXPECT_EQ(exportAction->text(), QStringLiteral("Export\u2026"));
    EXPECT_EQ(exportAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(printAction->text(), QStringLiteral("Print\u2026"));
    EXPECT_EQ(printAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

    // This fixture has no Export window of its own. As a local it is destroyed at the end of the
    // test, before TearDown ends the main window it refers to.
    ExportWindow exportWindow(settings_, *window_);
    QObject::connect(window_.get(), &TForm1::exportRequested, &exportWindow,
                     &ExportWindow::openFor);
    window_->setCalendarDate(QDate(2026, 3, 9));
    showWindow();
    // Sent to the editor, which has to leave the key to the menu's shortcut.
    QTest::keyClick(memo(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(exportWindow.isVisible());
    EXPECT_TRUE(memo()->toPlainText().isEmpty()); // the key was not typed
    EXPECT_EQ(controlNamed<QComboBox>(exportWindow, "rangeChoice")->itemText(0),
              "This month (March 2026)");
    // Lets the count begun by opening the window end before the window goes out of scope.
    EXPECT_TRUE(eventually([&] { return !exportWindow.counting(); }));
}

} // namespace

#include "export_window_test.moc"
