// Start-up and shut-down of the whole diary in a temporary working
// directory: the settings file, today's entry, the tray picture, the start
// mode, and the close that writes the settings.
#include "app/diary_app.h"
#include "storage/entry_store.h"
#include "ui/widgets/diary_editor.h"
#include "ui/windows/about_window.h"
#include "ui/windows/export_window.h"
#include "ui/windows/find_window.h"
#include "ui/windows/main_window.h"
#include "ui/windows/settings_window.h"

#include <QCalendarWidget>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/file.h>

namespace {

// The path is relative, so the tests and the application share this file only because both run in
// the fixture's temporary working directory.
const char* const kSettings = "PagewrenSettings.txt";

// The record a first start writes back when nothing was changed.
const std::string kDesignedFile = "normal\r\n709\r\n344\r\n65280\r\n10\r\n-2147483643\r\n28\r\n"
                                  "-2147483640\r\n30\r\n10\r\n0\r\n\r\n\r\n";

using pagewren::testing::controlNamed;
using pagewren::testing::eventually;
using pagewren::testing::FileSizeLimit;
using pagewren::testing::LockHolder;
using pagewren::testing::readBytes;
using pagewren::testing::writeBytes;

// Builds a whole 13-line record in the byte form the application writes, with the start mode first
// and the folder twelfth. Tests can therefore compare the file after a close with this string byte
// for byte. With "normal" and an empty folder the result equals kDesignedFile.
std::string settingsFile(const std::string& startMode, const std::string& folder = "diary/")
{
    return startMode +
           "\r\n709\r\n344\r\n65280\r\n10\r\n-2147483643\r\n28\r\n-2147483640\r\n30\r\n"
           "10\r\n0\r\n" +
           folder + "\r\n\r\n";
}

// The folder is passed with its trailing slash, and an empty one means the working directory. The
// default must stay the same as the one of settingsFile(), or the entry a test writes is not the
// one the started diary looks for.
std::string todaysEntryPath(const std::string& folder = "diary/")
{
    return pagewren::testing::entryPathOf(folder, QDate::currentDate());
}

// Runs a real DiaryApplication whose ways out to the user and the system are replaced by hooks:
// questions land in reports_, process ends are counted in exits_, and tray support follows
// trayHost_. A test writes its files and sets trayHost_ first, then calls start(), then looks at
// the windows and files. The window accessors dereference diary_, so they are valid only between
// start() and a reset.
class StartupTest : public pagewren::testing::InTemporaryWorkingDirectory,
                    public pagewren::testing::MainWindowControls {
protected:
    // The application must go while the working directory is still set up. Left to the member's
    // own destruction it would outlive the base TearDown, which runs before the fixture is
    // destroyed.
    void TearDown() override
    {
        diary_.reset();
        InTemporaryWorkingDirectory::TearDown();
    }

    // Builds the application and pumps events until start-up reports its end. It resets none of
    // the recording fields, so a test that starts more than once clears what it wants to count
    // afresh.
    pagewren::DiaryApplication& start()
    {
        pagewren::DiaryApplication::Options options;
        // The hooks capture the fixture, not the values, so a test can change answerOk_ after
        // start() and the next question gets the new answer. True stands for OK, false for Cancel.
        options.askIgnore = [this](const std::string& message) {
            reports_.push_back(message);
            return answerOk_;
        };
        // Counting instead of ending keeps the test process alive, so a test can read the written
        // files afterwards and even close the window a second time.
        options.endProcess = [this] { ++exits_; };
        options.trayHostAvailable = [this] { return trayHost_; };
        // The new object is constructed before the assignment destroys an old one. Tests that
        // start again therefore reset diary_ first, so that two applications never exist side by
        // side.
        diary_ = std::make_unique<pagewren::DiaryApplication>(options);
        diary_->start();
        // A start with the window completes after its first paint.
        QDeadlineTimer deadline(10000);
        // Each round handles pending events for at most about 20 ms, so the deadline is checked
        // often and a start-up that hangs ends in a failure instead of a stuck test.
        while (!diary_->startFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // An ASSERT cannot be used in a function that returns a value, so a late start-up is
        // recorded as a failure and the test still goes on.
        EXPECT_TRUE(diary_->startFinished()) << "start-up did not complete within 10 s";
        return *diary_;
    }

    TForm1& window() { return diary_->mainWindow(); }
    // Gives the base classes the same window that the tests reach through window(). It too needs a
    // started application.
    TForm1& mainWindow() const override { return diary_->mainWindow(); }

    std::unique_ptr<pagewren::DiaryApplication> diary_;
    // Messages pile up over all starts of one test, so an emptiness check in a later round of a
    // loop also covers the rounds before it.
    std::vector<std::string> reports_;
    bool answerOk_ = true;
    bool trayHost_ = true;
    int exits_ = 0;
};

TEST_F(StartupTest, FirstStartUsesTheDesignedValuesSilentlyAndWritesThemAtClose)
{
    // No settings file means no diary folder: entries live in the working directory.
    writeBytes(todaysEntryPath(""), "today's words\r\n");
    start();
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().size(), QSize(709, 344));
    // The colour line of the record is 65280, which is 255 * 256: the middle byte is full and the
    // others are zero, hence pure green.
    EXPECT_EQ(window().palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(calendar()->selectedDate(), QDate::currentDate());
    EXPECT_EQ(memo()->entryText(), "today's words");
    EXPECT_TRUE(trayIcon()->isVisible());

    // No events are processed between the close and the checks, so the file must be written and
    // the end requested before close() returns.
    window().close();
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(readBytes(kSettings), kDesignedFile);
}

// A window closed maximised starts maximised; the settings file keeps the
// normal size it had before, and leaving the maximised state gives it back.
TEST_F(StartupTest, AWindowClosedMaximisedComesBackMaximisedOverItsNormalSize)
{
    writeBytes(kSettings, settingsFile("normal"));
    start();
    window().resize(640, 300);
    // The window system may apply a new size later than the call. Closing or maximising before it
    // has arrived would leave 640x300 unproven as the normal size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().size() == QSize(640, 300); }));
    window().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().isMaximized(); }));
    // The maximised state can be reported before the new geometry arrives. Waiting for the size as
    // well makes sure that the close really has a maximised size it could wrongly record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().size() != QSize(640, 300); }));
    window().close();
    ASSERT_EQ(exits_, 1);
    const std::string written = readBytes(kSettings);
    // The first three lines take 8 + 5 + 5 = 18 characters, line ends included. The start mode
    // stays "normal" because the maximised state is kept in a file of its own.
    EXPECT_EQ(written.substr(0, 18), "normal\r\n640\r\n300\r\n") << "the maximised size was kept";
    EXPECT_EQ(readBytes("PagewrenWindowState.txt"), "maximized\r\n");
    diary_.reset();

    start();
    EXPECT_TRUE(window().isMaximized());
    window().showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window().size() == QSize(640, 300); }))
        << window().width() << "x" << window().height();
    window().close();
    // The state file is rewritten, not only added to when maximised. A leftover "maximized" would
    // make the third start come up maximised again.
    EXPECT_EQ(readBytes("PagewrenWindowState.txt"), "normal\r\n");
    EXPECT_EQ(readBytes(kSettings).substr(0, 18), "normal\r\n640\r\n300\r\n");
    diary_.reset();

    start();
    EXPECT_FALSE(window().isMaximized());
    EXPECT_EQ(window().size(), QSize(640, 300));
    EXPECT_TRUE(reports_.empty());
}

TEST_F(StartupTest, NormalStartLoadsTodaysEntryAndNormalisesTheStartMode)
{
    struct Case {
        const char* startMode;
    };
    // Only the exact lower-case word counts as a tray start. Another letter case, a trailing blank
    // or an empty line falls back to "normal", and the close writes that word back while the other
    // lines keep their bytes.
    for (const Case c :
         {Case{"Minimizedintray"}, Case{"minimizedintray "}, Case{""}, Case{"normal"}}) {
        SCOPED_TRACE(c.startMode);
        writeBytes(kSettings, settingsFile(c.startMode));
        writeBytes(todaysEntryPath(), "today's words\r\n");
        start();
        EXPECT_TRUE(reports_.empty());
        EXPECT_TRUE(diary_->showsMainWindow());
        EXPECT_TRUE(window().isVisible());
        EXPECT_EQ(memo()->entryText(), "today's words");
        EXPECT_EQ(diary_->settings().StartMode, "normal");
        window().close();
        EXPECT_EQ(readBytes(kSettings), settingsFile("normal"));
        diary_.reset();
    }
}

TEST_F(StartupTest, MinimizedInTrayStartsHiddenWithTheTrayIconAndComesBackLoaded)
{
    writeBytes(kSettings, settingsFile("minimizedintray"));
    writeBytes(todaysEntryPath(), "today's words\r\n");
    start();
    EXPECT_TRUE(reports_.empty());
    EXPECT_FALSE(diary_->showsMainWindow());
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(trayIcon()->isVisible());
    EXPECT_EQ(diary_->settings().StartMode, "minimizedintray");

    // Emitting the signal stands in for a click on the icon, so the test does not depend on a
    // desktop that really shows one.
    emit trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(memo()->entryText(), "today's words");
    window().close();
    // Having been brought back does not turn the tray start into a normal one: the record written
    // at close is the one that was read.
    EXPECT_EQ(readBytes(kSettings), settingsFile("minimizedintray"));
}

TEST_F(StartupTest, MinimizedInTrayWithoutATrayHostStartsMinimised)
{
    trayHost_ = false;
    writeBytes(kSettings, settingsFile("minimizedintray"));
    start();
    // Qt counts a minimised window as visible. Both checks together tell this state from the
    // hidden one, which could not be undone without a tray icon to click.
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().windowState() & Qt::WindowMinimized);
}

TEST_F(StartupTest, ALaterStartBringsTheWindowBackFromTheTrayOrFromMinimised)
{
    struct Case {
        const char* what;
        bool trayHost;
        std::string token;
    };
    const Case cases[] = {
        {"hidden in the tray", true, "token_TIME1"},
        {"minimised for lack of a tray", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trayHost_ = c.trayHost;
        writeBytes(kSettings, settingsFile("minimizedintray"));
        writeBytes(todaysEntryPath(), "today's words\r\n");
        start();
        // Holds for both starting states: in the tray the window is not visible at all, and
        // without a tray host it is visible but minimised. Only a window already open in front of
        // the user stops the case.
        ASSERT_FALSE(window().isVisible() && !(window().windowState() & Qt::WindowMinimized));
        diary_->bringForward(c.token);
        EXPECT_TRUE(window().isVisible());
        EXPECT_FALSE(window().windowState() & Qt::WindowMinimized);
        EXPECT_EQ(memo()->entryText(), "today's words");
        // The start mode is the user's choice, not changed by coming forward.
        EXPECT_EQ(diary_->settings().StartMode, "minimizedintray");
        EXPECT_TRUE(reports_.empty());
        diary_.reset();
    }
}

TEST_F(StartupTest, StartUpThatFailsBeforeTheTrayIconShowsTheWindowEvenForATrayStart)
{
    // Today's entry cannot be loaded: the settings were read, the tray icon
    // never came, and hiding now would leave nothing on screen to click.
    writeBytes(kSettings, settingsFile("minimizedintray"));
    writeBytes(todaysEntryPath(), "locked away\r\n");
    // Only the entry is locked, so the settings are still read and the tray start is known by the
    // time loading fails. The lock lasts until the test ends and so covers the whole start-up.
    const LockHolder lock(todaysEntryPath(), LOCK_EX);
    ASSERT_TRUE(lock.holding());
    start();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(diary_->showsMainWindow());
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(window().windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(trayIcon()->isVisible());
    // Showing the window is a rescue for this run only; the recorded choice of a tray start is
    // left alone.
    EXPECT_EQ(diary_->settings().StartMode, "minimizedintray");
}

TEST_F(StartupTest, SizeBelowOneFromTheSettingsFileIsTheDesignedSizeAndIsWrittenSo)
{
    // The window, the record and the file written at close all hold the
    // size the window really has, whatever the file said.
    struct Case {
        const char* name;
        std::string bytes;
        QSize size;
    };
    // Writes only the first five lines of the record, so these cases also cover a file that ends
    // early.
    const auto file = [](const std::string& startMode, const std::string& width,
                         const std::string& height) {
        return startMode + "\r\n" + width + "\r\n" + height + "\r\n65280\r\n10\r\n";
    };
    // Width and height are judged separately: "abc" with 500 gives 709x500, and 700 with -5 gives
    // 700x344. The junk string needs its explicit length of 16 because it contains zero bytes;
    // without it the string would end at the first of them.
    const Case cases[] = {
        {"usable size", file("normal", "700", "450"), {700, 450}},
        {"empty file", "", {709, 344}},
        {"short file", "normal\r\n", {709, 344}},
        {"trailing blank", file("normal", "709 ", "400"), {709, 400}},
        {"letters", file("normal", "abc", "500"), {709, 500}},
        {"negative height", file("normal", "700", "-5"), {700, 344}},
        {"zeros", file("normal", "0", "0"), {709, 344}},
        {"junk bytes",
         std::string("\x89\xff\x00\x01\x1b[2J\xfe\r\n\x80\x80\r\n\x00", 16),
         {709, 344}},
        // Hidden in the tray the window is not laid out, yet the record is right.
        {"start in the tray", file("minimizedintray", "0", "-1"), {709, 344}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(kSettings, c.bytes);
        // start() leaves the counter alone, so without this the check for exactly one end would
        // fail from the second case on.
        exits_ = 0;
        start();
        EXPECT_TRUE(reports_.empty());
        EXPECT_EQ(window().size(), c.size);
        EXPECT_EQ(diary_->settings().WindowWidth, c.size.width());
        EXPECT_EQ(diary_->settings().WindowHeight, c.size.height());

        window().close();
        ASSERT_EQ(exits_, 1);
        const std::string written = readBytes(kSettings);
        const std::string sizeLines =
            std::to_string(c.size.width()) + "\r\n" + std::to_string(c.size.height()) + "\r\n";
        // Skips the first line whatever its length, then compares just the two size lines. After
        // "normal" they begin at 6 + 2 = 8, after "minimizedintray" at 15 + 2 = 17.
        EXPECT_EQ(written.substr(written.find("\r\n") + 2, sizeLines.size()), sizeLines);
        diary_.reset();
    }
}

// A maximised window records the maximised size, and a damaged file any size:
// the next start fits the window, title bar and all, into the screen's free
// area, and the record and the file keep what it really got.
TEST_F(StartupTest, SizeLargerThanTheScreenIsAppliedWithinItsFreeAreaAndWrittenSo)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string fullWidth = std::to_string(area.width());
    const std::string fullHeight = std::to_string(area.height());
    struct Case {
        const char* name;
        std::string width, height;
        bool widthKept, heightKept;
    };
    // The largest number is the top of a 32-bit int, so adding a frame to it would overflow. The
    // last case shows that a width that fits is kept while only the height is cut.
    const Case cases[] = {
        {"the largest number", "2147483647", "2147483647", false, false},
        {"the whole screen", fullWidth, fullHeight, false, false},
        {"only too tall", "600", "100000", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(kSettings, "normal\r\n" + c.width + "\r\n" + c.height + "\r\n65280\r\n10\r\n");
        exits_ = 0;
        start();
        EXPECT_TRUE(reports_.empty());
        const QSize got = window().size();
        EXPECT_LT(got.width(), area.width());
        EXPECT_LT(got.height(), area.height());
        // On a free area 1080 high, heights from 980 to 1079 pass: smaller than the area because
        // size() leaves out the frame, yet with at most 100 given up for it.
        EXPECT_GE(got.height(), area.height() - 100) << "no more is taken than the frame needs";
        if (c.widthKept) {
            EXPECT_EQ(std::to_string(got.width()), c.width);
        }
        if (c.heightKept) {
            EXPECT_EQ(std::to_string(got.height()), c.height);
        }
        // Centred, the frame's top stays on the screen.
        EXPECT_GE(window().frameGeometry().top(), area.top());
        EXPECT_EQ(diary_->settings().WindowWidth, got.width());
        EXPECT_EQ(diary_->settings().WindowHeight, got.height());

        window().close();
        ASSERT_EQ(exits_, 1);
        const std::string written = readBytes(kSettings);
        const std::string sizeLines =
            std::to_string(got.width()) + "\r\n" + std::to_string(got.height()) + "\r\n";
        EXPECT_EQ(written.substr(written.find("\r\n") + 2, sizeLines.size()), sizeLines);
        diary_.reset();
    }
}

TEST_F(StartupTest, UnreadableSettingsFileIsReportedAndTheDesignedValuesStay)
{
    // Start mode and folder both differ from the designed ones, so a value that slipped through
    // from the locked file would show in the comparison with designedSettings().
    writeBytes(kSettings, settingsFile("minimizedintray", "elsewhere/"));
    const LockHolder lock(kSettings, LOCK_EX);
    ASSERT_TRUE(lock.holding());
    start();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "Access denied");

    // The rest of the creation work is abandoned: no date, no entry, no tray
    // icon; the window still shows, and a hide cannot lose it.
    EXPECT_EQ(calendar()->selectedDate(), QDate(2012, 8, 30));
    EXPECT_FALSE(trayIcon()->isVisible());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(diary_->settings(), pagewren::designedSettings());
    // trayHost_ is still true here, but no tray icon is showing. Hiding must go by the icon, and
    // so it minimises the window instead.
    hideButton()->click();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().windowState() & Qt::WindowMinimized);
}

TEST_F(StartupTest, TrayPictureFileOrTheBuiltInIcon)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // through the working directory alone.
        void (*prepare)();
        std::vector<std::string> reports;
        // Zero is free to serve as the mark because qRgb() sets full opacity, which makes even
        // black a non-zero value.
        QRgb trayPixel; // 0: the built-in picture
    };
    const Case cases[] = {
        {"missing", [] {}, {}, 0},
        {"an icon",
         [] {
             QImage red(16, 16, QImage::Format_ARGB32);
             red.fill(QColor(255, 0, 0));
             QImageWriter writer(QStringLiteral("pagewren.ico"), "ico");
             writer.write(red);
         },
         {},
         qRgb(255, 0, 0)},
        {"not an icon",
         [] { writeBytes("pagewren.ico", "just some text\n"); },
         {"Stream is not an Icon type"},
         0},
        {"a folder",
         [] { std::filesystem::create_directory("pagewren.ico"); },
         {"Unable to open file \"pagewren.ico\""},
         0},
    };
    const QImage builtIn = QIcon(QStringLiteral(":/icons/pagewren-16.png")).pixmap(16).toImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name may be left over as a file or as a folder from the case before, and remove_all
        // copes with both as well as with nothing there.
        std::filesystem::remove_all("pagewren.ico");
        c.prepare();
        writeBytes(kSettings, settingsFile("Normal"));
        reports_.clear();
        start();
        EXPECT_EQ(reports_, c.reports);
        // Start-up went on: the tray icon shows and the start mode was decided.
        EXPECT_TRUE(trayIcon()->isVisible());
        EXPECT_EQ(diary_->settings().StartMode, "normal");
        // The size asked for matches the 16x16 test picture, so pixel (8, 8) lies well inside it.
        // The built-in picture is compared whole, after conversion, because images of different
        // formats never compare equal.
        const QImage shown = trayIcon()->icon().pixmap(16).toImage();
        if (c.trayPixel)
            EXPECT_EQ(shown.pixel(8, 8), c.trayPixel);
        else
            EXPECT_EQ(shown.convertToFormat(builtIn.format()), builtIn);
        diary_.reset();
    }
}

TEST_F(StartupTest, FailingSettingsWriteAtCloseOkKeepsTheWindowCancelEndsWithoutWriting)
{
    const std::string before = settingsFile("normal", "a folder name long enough to not fit/");
    writeBytes(kSettings, before);
    start();
    ASSERT_TRUE(reports_.empty());

    {
        // The limit is confined to this block so that only the close runs under it. The full
        // record is far longer than 16 bytes, so the write has to fail.
        const FileSizeLimit full(16); // the settings file cannot grow past a few bytes
        window().close();
    }
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "Disk Full");
    EXPECT_EQ(exits_, 0);
    EXPECT_TRUE(window().isVisible());
    // The failed write must not cost the old record: the file is neither cut short nor half
    // replaced.
    EXPECT_EQ(readBytes(kSettings), before);

    answerOk_ = false;
    {
        const FileSizeLimit full(16);
        window().close();
    }
    EXPECT_EQ(reports_.size(), 2u);
    EXPECT_EQ(exits_, 1) << "Cancel ends the process once, and nothing after it does again";
    EXPECT_EQ(readBytes(kSettings), before);

    // Once the disk has room the next close writes and ends.
    answerOk_ = true;
    window().close();
    // One end from the Cancel and one from this close. The third close is possible only because
    // the endProcess hook returns.
    EXPECT_EQ(exits_, 2);
    EXPECT_EQ(readBytes(kSettings),
              settingsFile("normal", "a folder name long enough to not fit/"));
}

TEST_F(StartupTest, ClosingTheOtherWindowsNeverEndsTheProgram)
{
    start();
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    // With the main window hidden, each window closed below is the last visible one, which is the
    // case where Qt would by default quit the program.
    window().HideToTray();
    QWidget* others[] = {Form2, Form3, diary_->findWindow()};
    for (QWidget* other : others) {
        ASSERT_NE(other, nullptr);
        other->show();
        other->close();
    }
    EXPECT_EQ(exits_, 0);
    // The settings are written when the main window closes, so a missing file shows that none of
    // these closes was taken for that.
    EXPECT_FALSE(std::filesystem::exists(kSettings));
}

TEST_F(StartupTest, TheWindowsReachEachOtherFromTheEndOfStartUpUntilTheEnd)
{
    const QDate today = QDate::currentDate();
    // Three days forward or back never leaves the month: the 14th gives the 17th, the 15th gives
    // the 12th, and the 31st gives the 28th.
    const QDate otherDay = today.addDays(today.day() < 15 ? 3 : -3); // in the month shown
    writeBytes(kSettings, settingsFile("normal"));
    writeBytes(todaysEntryPath(), "old\r\n");
    writeBytes(pagewren::testing::entryPathOf("other/", otherDay), "new\r\n");
    start();
    ASSERT_EQ(calendar()->markedDates(), QSet<QDate>{today});

    // "?" opens the settings window, and its "about" the about window.
    settingsButton()->click();
    ASSERT_NE(Form2, nullptr);
    EXPECT_TRUE(Form2->isVisible());
    controlNamed<QPushButton>(*Form2, "Button3")->click();
    ASSERT_NE(Form3, nullptr);
    EXPECT_TRUE(Form3->isVisible());

    // A folder typed in the settings window marks its days at once; opening
    // the window again does not change that.
    settingsButton()->click();
    QLineEdit* const folderField = controlNamed<QLineEdit>(*Form2, "Edit1");
    // Selecting the old text first makes the typed folder replace it instead of being added to it.
    // No Enter follows, so the change must take effect from the typing itself.
    folderField->selectAll();
    QTest::keyClicks(folderField, "other/");
    EXPECT_EQ(diary_->settings().DiaryFolder, "other/");
    EXPECT_EQ(calendar()->markedDates(), QSet<QDate>{otherDay});

    // Ctrl+F opens the Find window, and a day chosen there shows in the
    // main window; Ctrl+E opens the Export window for the selected day.
    QTest::keyClick(memo(), Qt::Key_F, Qt::ControlModifier);
    FindWindow* const find = diary_->findWindow();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    QTest::keyClicks(controlNamed<QLineEdit>(*find, "queryField"), "new");
    const QAbstractItemModel* found = controlNamed<QListView>(*find, "resultList")->model();
    // Both conditions are needed: the search runs on while events are processed, and "not
    // searching" alone could also be true before it has begun. One row is expected because only
    // the entry in "other/" holds the word.
    ASSERT_TRUE(eventually([&] { return !find->searching() && found->rowCount() == 1; }));
    find->chooseResult(0);
    EXPECT_EQ(calendar()->selectedDate(), otherDay);
    EXPECT_EQ(memo()->textCursor().selectedText(), "new");
    QTest::keyClick(memo(), Qt::Key_E, Qt::ControlModifier);
    const ExportWindow* exportWindow = nullptr;
    // The export window is looked for among the application's top-level widgets by its type, which
    // works only if it was really created by the key press.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (const auto* made = qobject_cast<const ExportWindow*>(window))
            exportWindow = made;
    }
    ASSERT_NE(exportWindow, nullptr);
    EXPECT_TRUE(exportWindow->isVisible());

    // Nothing can reach a window that is gone.
    diary_.reset();
    EXPECT_EQ(Form2, nullptr);
    EXPECT_EQ(Form3, nullptr);
    EXPECT_TRUE(reports_.empty());
}

} // namespace
