// The main window on the offscreen platform: layout, applied settings,
// shortcuts, the save confirmation, the calendar, the editor's line breaks
// through load and save, and hiding to and showing from the tray.
#include "storage/entry_store.h"
#include "ui/color_table.h"
#include "ui/diary_editor.h"
#include "ui/handler_guard.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using pagewren::testing::readBytes;
using pagewren::testing::RecordingReport;
using pagewren::testing::writeBytes;

// Offscreen window changes may arrive through the event loop; gives them a
// bounded time. (QtTest's QTRY macros would not fail a GoogleTest test.)
template <typename Condition>
bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// A main window in a fresh working directory with the diary folder "diary/".
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        pagewren::setErrorReport(&report_);
        settings_ = pagewren::designedSettings();
        settings_.DiaryFolder = "diary/";
        window_ = std::make_unique<TForm1>(settings_);
        window_->setProcessExit([this] { ++exits_; });
        window_->setTrayHostProbe([this] { return trayHost_; });
    }

    void TearDown() override
    {
        window_.reset();
        pagewren::setErrorReport(nullptr);
        QDir::setCurrent(previousDir_);
    }

    void showWindow()
    {
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // What the user does on picking a day: the calendar's own signal fires.
    void pickDate(const QDate& date) { window_->Calendar1->setSelectedDate(date); }

    static std::string pathOf(const QDate& date)
    {
        return pagewren::entryPath("diary/", {static_cast<std::uint16_t>(date.year()),
                                              static_cast<std::uint16_t>(date.month()),
                                              static_cast<std::uint16_t>(date.day())});
    }

    QTemporaryDir dir_;
    QString previousDir_;
    RecordingReport report_;
    pagewren::AppSettings settings_;
    std::unique_ptr<TForm1> window_;
    bool trayHost_ = true;
    int exits_ = 0;
};

TEST_F(MainWindowTest, DesignedWindowBeforeStartUp)
{
    EXPECT_EQ(window_->windowTitle(), "Pagewren");
    EXPECT_EQ(window_->size(), QSize(709, 344));
    EXPECT_EQ(window_->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(window_->Calendar1->selectedDate(), QDate(2012, 8, 30));
    EXPECT_EQ(window_->Calendar1->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    EXPECT_EQ(window_->Button3->text(), "Save");
    EXPECT_EQ(window_->Button2->text(), ".");
    EXPECT_EQ(window_->Button2->toolTip(), "minimize to systemtray");
    EXPECT_EQ(window_->Button1->text(), "?");
    EXPECT_EQ(window_->Label1->text(), "Label1");
    EXPECT_EQ(window_->Label1->font().pixelSize(), 12);
    EXPECT_FALSE(window_->Label1->isVisibleTo(window_.get()));
    EXPECT_EQ(window_->pagewren_TrayIcon1->toolTip(), "pagewren");
    EXPECT_EQ(window_->pagewren_TrayIcon1->contextMenu(), nullptr);
    EXPECT_EQ(window_->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(window_->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(MainWindowTest, FocusStartsInTheEditorAndTabSkipsCalendar)
{
    showWindow();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    EXPECT_EQ(QApplication::focusWidget(), window_->Memo1);

    std::vector<QWidget*> visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    // Tab leaves the editor: it types no tab character.
    const std::vector<QWidget*> expected{window_->Button3, window_->Button1, window_->Button2,
                                         window_->Memo1};
    EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, ResizeLaysOutTheControlsAndRecordsTheSize)
{
    struct Case {
        QSize size;
        QRect memo;
        QPoint calendar, question, dot, save, label;
    };
    const Case cases[] = {
        {{1000, 500}, {16, 20, 700, 460}, {730, 20}, {930, 455}, {730, 455}, {730, 356}, {730, 388}},
        {{709, 344}, {16, 20, 409, 304}, {439, 20}, {639, 299}, {439, 299}, {439, 200}, {439, 232}},
    };
    showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        window_->resize(c.size);
        ASSERT_TRUE(eventually([&] { return window_->size() == c.size; }));
        EXPECT_EQ(window_->Memo1->geometry(), c.memo);
        EXPECT_EQ(window_->Calendar1->pos(), c.calendar);
        EXPECT_EQ(window_->Calendar1->size(), QSize(197, 160));
        EXPECT_EQ(window_->Button1->pos(), c.question);
        EXPECT_EQ(window_->Button2->pos(), c.dot);
        EXPECT_EQ(window_->Button3->pos(), c.save);
        EXPECT_EQ(window_->Label1->pos(), c.label);
        EXPECT_EQ(settings_.WindowWidth, c.size.width());
        EXPECT_EQ(settings_.WindowHeight, c.size.height());
    }
}

TEST_F(MainWindowTest, SizeSetWhileHiddenIsLaidOutAtTheNextShow)
{
    window_->resize(1000, 500);
    EXPECT_EQ(settings_.WindowWidth, 709) << "laid out while hidden";
    EXPECT_EQ(window_->Calendar1->x(), 488);
    showWindow();
    EXPECT_EQ(settings_.WindowWidth, 1000);
    EXPECT_EQ(settings_.WindowHeight, 500);
    EXPECT_EQ(window_->Calendar1->x(), 730);
}

TEST_F(MainWindowTest, AppliesTheSettingsFileWhileReadingIt)
{
    // red window, blue editor, yellow text, 14 points
    writeBytes("PagewrenSettings.txt", "normal\r\n800\r\n400\r\n255\r\n9\r\n16711680\r\n12\r\n"
                                       "65535\r\n11\r\n14\r\n4\r\nnotes/\r\n\r\n");
    window_->FormCreate();
    EXPECT_TRUE(report_.messages.empty());
    EXPECT_EQ(window_->size(), QSize(800, 400));
    EXPECT_EQ(window_->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(window_->Memo1->palette().color(QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(window_->Memo1->palette().color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_EQ(window_->Memo1->font().pointSize(), 14);
    EXPECT_EQ(settings_.DiaryFolder, "notes/");
    EXPECT_EQ(settings_.FontSizeIndex, 4);
}

TEST_F(MainWindowTest, SystemColoursAndTheDefaultFontSize)
{
    const auto btnFace = static_cast<pagewren::ColorValue>(0x8000000Fu);
    window_->setWindowColor(btnFace);
    EXPECT_EQ(window_->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Active, QPalette::Button));
    window_->setEditorFontSize(30);
    ASSERT_EQ(window_->Memo1->font().pointSize(), 30);
    for (const int zeroOrWorse : {0, -7}) {
        window_->setEditorFontSize(zeroOrWorse);
        EXPECT_EQ(window_->Memo1->font().pointSizeF(), QApplication::font().pointSizeF());
    }
}

TEST_F(MainWindowTest, ShortcutsWorkFromEveryControlAndOnlyWithExactlyCtrl)
{
    const QDate date(2026, 3, 4);
    window_->setCalendarDate(date);
    window_->pagewren_TrayIcon1->show();
    showWindow();
    QWidget* const calendarTable = window_->Calendar1->findChild<QTableView*>();
    ASSERT_NE(calendarTable, nullptr);
    const std::vector<std::pair<const char*, QWidget*>> controls{
        {"Memo1", window_->Memo1},     {"Button1", window_->Button1}, {"Button2", window_->Button2},
        {"Button3", window_->Button3}, {"Calendar1", calendarTable}};
    const std::string file = pathOf(date);

    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        window_->Memo1->setEntryText("text of " + std::string(name));

        // Not shortcuts: nothing saved, nothing hidden.
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::ControlModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::AltModifier),
              Qt::ControlModifier | Qt::AltModifier,
              Qt::ControlModifier | Qt::GroupSwitchModifier}) {
            QTest::keyClick(control, Qt::Key_S, modifiers);
            QTest::keyClick(control, Qt::Key_M, modifiers);
        }
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(window_->isVisible());
        // Those keys are ordinary typing for the editor.
        window_->Memo1->setEntryText("text of " + std::string(name));

        QTest::keyClick(control, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(readBytes(file), "text of " + std::string(name) + "\r\n");
        EXPECT_TRUE(window_->isVisible()) << "a focused button was pressed";
        EXPECT_EQ(window_->Memo1->entryText(), "text of " + std::string(name))
            << "Ctrl+S typed into the editor";

        QTest::keyClick(control, Qt::Key_M, Qt::ControlModifier);
        EXPECT_FALSE(window_->isVisible());
        EXPECT_EQ(window_->Memo1->entryText(), "text of " + std::string(name));

        std::filesystem::remove(file);
        window_->ShowFromTray();
    }

    // Plain S is typing, and the keypad flag does not spoil an exact Ctrl.
    window_->Memo1->setEntryText("");
    QTest::keyClick(window_->Memo1, Qt::Key_S);
    EXPECT_EQ(window_->Memo1->entryText(), "s");
    EXPECT_TRUE(window_->Memo1KeyDown(Qt::Key_S, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_EQ(readBytes(file), "s\r\n");
}

TEST_F(MainWindowTest, SaveConfirmationLivesUntilTheNextTextOrDateChange)
{
    const QDate date(2026, 9, 5);
    window_->setCalendarDate(date);
    showWindow();

    window_->Memo1->setEntryText("hello");
    window_->Button3->click();
    EXPECT_TRUE(window_->Label1->isVisible());
    EXPECT_EQ(window_->Label1->text(), "2026-09-05.txt saved");
    EXPECT_GE(window_->Label1->width(), window_->Label1->sizeHint().width());

    QTest::keyClick(window_->Memo1, Qt::Key_X);
    EXPECT_FALSE(window_->Label1->isVisible());

    window_->Button3->click();
    ASSERT_TRUE(window_->Label1->isVisible());
    pickDate(date.addDays(1));
    EXPECT_FALSE(window_->Label1->isVisible());
}

TEST_F(MainWindowTest, FailedSaveIsReportedAndShowsNoConfirmation)
{
    settings_.DiaryFolder = "missing-parent/diary/";
    window_->Memo1->setEntryText("kept");
    window_->Button3->click();
    ASSERT_EQ(report_.messages.size(), 1u);
    EXPECT_FALSE(window_->Label1->isVisibleTo(window_.get()));
    EXPECT_EQ(window_->Memo1->entryText(), "kept");
}

TEST_F(MainWindowTest, PickingAnotherDateLoadsItsEntry)
{
    const QDate withEntry(2026, 5, 10);
    const QDate withoutEntry(2026, 5, 11);
    writeBytes(pathOf(withEntry), "written on the tenth\r\n");
    window_->setCalendarDate(withoutEntry);
    showWindow();

    window_->Memo1->setEntryText("unsaved words");
    pickDate(withEntry);
    EXPECT_EQ(window_->Memo1->entryText(), "written on the tenth");

    window_->Memo1->setEntryText("more unsaved words");
    pickDate(withoutEntry);
    EXPECT_EQ(window_->Memo1->entryText(), "");
    EXPECT_EQ(readBytes(pathOf(withEntry)), "written on the tenth\r\n");
    EXPECT_FALSE(std::filesystem::exists(pathOf(withoutEntry)));
}

TEST_F(MainWindowTest, SettingTheDateByCodeLoadsNothing)
{
    writeBytes(pathOf(QDate(2026, 5, 10)), "entry\r\n");
    window_->Memo1->setEntryText("mine");
    window_->setCalendarDate(QDate(2026, 5, 10));
    EXPECT_EQ(window_->Memo1->entryText(), "mine");
}

TEST_F(MainWindowTest, PagingMonthsMovesTheSelectionToTheSameDayClamped)
{
    struct Case {
        QDate from;
        const char* button;
        QDate to;
    };
    const Case cases[] = {
        {{2026, 1, 31}, "qt_calendar_nextmonth", {2026, 2, 28}},
        {{2024, 3, 31}, "qt_calendar_prevmonth", {2024, 2, 29}},
        {{2026, 12, 15}, "qt_calendar_nextmonth", {2027, 1, 15}},
    };
    showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        writeBytes(pathOf(c.to), "paged to\r\n");
        window_->setCalendarDate(c.from);
        auto* button = window_->Calendar1->findChild<QToolButton*>(c.button);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(window_->Calendar1->selectedDate(), c.to);
        EXPECT_EQ(window_->Memo1->entryText(), "paged to");
    }
}

TEST_F(MainWindowTest, KeyboardAndMouseSelectionLoadButTheSameDayReloadsNothing)
{
    const QDate start(2026, 6, 30);
    writeBytes(pathOf(start.addDays(1)), "first of July\r\n");
    writeBytes(pathOf(start), "last of June\r\n");
    window_->setCalendarDate(start);
    showWindow();
    auto* table = window_->Calendar1->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);

    QTest::keyClick(table, Qt::Key_Right); // across the month's end
    EXPECT_EQ(window_->Calendar1->selectedDate(), start.addDays(1));
    EXPECT_EQ(window_->Memo1->entryText(), "first of July");

    QTest::keyClick(table, Qt::Key_Left);
    EXPECT_EQ(window_->Memo1->entryText(), "last of June");

    window_->Memo1->setEntryText("edited, not saved");
    const QModelIndex selected = table->selectionModel()->currentIndex();
    ASSERT_TRUE(selected.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(selected).center());
    EXPECT_EQ(window_->Calendar1->selectedDate(), start);
    EXPECT_EQ(window_->Memo1->entryText(), "edited, not saved");
    pickDate(start);
    EXPECT_EQ(window_->Memo1->entryText(), "edited, not saved");
}

TEST_F(MainWindowTest, EditorKeepsEachLoadedBreakAndTypesCrLf)
{
    const QDate date(2026, 7, 1);
    writeBytes(pathOf(date), std::string("a\r\nbb\nc\rd\r\n"));
    window_->setCalendarDate(QDate(2026, 7, 2));
    showWindow();
    pickDate(date);

    // Enter between the two b's: the typed break is CR LF, the line keeps its LF.
    QTextCursor cursor = window_->Memo1->textCursor();
    cursor.setPosition(3); // "a", the block end, "b"
    window_->Memo1->setTextCursor(cursor);
    QTest::keyClick(window_->Memo1, Qt::Key_Return);
    QTest::keyClick(window_->Memo1, Qt::Key_S, Qt::ControlModifier);

    // The lone CR is repaired by the save, the final CR LF added.
    EXPECT_EQ(readBytes(pathOf(date)), "a\r\nb\r\nb\nc\r\nd\r\n");
}

TEST_F(MainWindowTest, HidingGoesToTheTrayOnlyWhenThereIsOne)
{
    window_->pagewren_TrayIcon1->show();
    showWindow();

    trayHost_ = false;
    window_->Button2->click();
    EXPECT_TRUE(window_->isVisible()) << "hidden with no way back";
    EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);

    window_->setWindowState(Qt::WindowNoState);
    trayHost_ = true;
    window_->Button2->click();
    EXPECT_FALSE(window_->isVisible());

    // A tray icon that was never shown is no way back either.
    window_->pagewren_TrayIcon1->hide();
    window_->ShowFromTray();
    window_->HideToTray();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);
}

TEST_F(MainWindowTest, TrayClickTogglesAndRestoresNormalSizeCentred)
{
    window_->pagewren_TrayIcon1->show();
    showWindow();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centred(screen.x() + (screen.width() - 709) / 2,
                         screen.y() + (screen.height() - 344) / 2);
    window_->move(3, 4);
    window_->showMaximized();
    ASSERT_TRUE(eventually([&] { return window_->isMaximized(); }));

    const auto click = [this](QSystemTrayIcon::ActivationReason reason) {
        emit window_->pagewren_TrayIcon1->activated(reason);
    };
    click(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window_->isVisible());
    click(QSystemTrayIcon::Context);
    EXPECT_FALSE(window_->isVisible()) << "only the left click does anything";

    click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->isMaximized());
    EXPECT_TRUE(eventually([&] { return window_->size() == QSize(709, 344); }));
    EXPECT_EQ(window_->pos(), centred);

    // Minimised to the taskbar still counts as showing.
    window_->showMinimized();
    click(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->windowState() & Qt::WindowMinimized);
    click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(MainWindowTest, FocusedControlComesBackAfterHideAndShow)
{
    window_->pagewren_TrayIcon1->show();
    showWindow();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->Memo1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window_->Memo1);

    window_->HideToTray();
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == nullptr; }));
    window_->ShowFromTray();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The offscreen platform does not activate a window shown again; a
    // desktop does, and this is what it tells Qt.
    QApplication::setActiveWindow(window_.get());
    EXPECT_EQ(QApplication::focusWidget(), window_->Memo1);
}

TEST_F(MainWindowTest, CloseWritesTheSettingsAndEndsTheProcess)
{
    showWindow();
    window_->resize(900, 450);
    ASSERT_TRUE(eventually([&] { return settings_.WindowWidth == 900; }));
    window_->Memo1->setEntryText("never saved");
    window_->close();
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(readBytes("PagewrenSettings.txt"),
              "normal\r\n900\r\n450\r\n65280\r\n10\r\n-2147483643\r\n28\r\n-2147483640\r\n30\r\n"
              "10\r\n0\r\ndiary/\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(pathOf(window_->Calendar1->selectedDate())));
}

} // namespace
