// The main window on the offscreen platform: layout, applied settings,
// shortcuts, the save confirmation, the calendar, the editor's line breaks
// through load and save, and hiding to and showing from the tray.
#include "storage/entry_store.h"
#include "ui/command_table.h"
#include "ui/desktop/tray_keeper.h"
#include "ui/handler_guard.h"
#include "ui/widgets/color_table.h"
#include "ui/widgets/diary_calendar.h"
#include "ui/widgets/diary_editor.h"
#include "ui/widgets/spell_checker.h"
#include "ui/windows/day_view.h"
#include "ui/windows/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/file.h>

namespace {

using pagewren::testing::eventually;
using pagewren::testing::readBytes;
using pagewren::testing::writeBytes;

using MainWindowTest = pagewren::testing::MainWindowFixture;

// The test itself neither shows the window nor calls FormCreate, so these are the values a window
// has before any settings are applied. Other tests lean on them: 709 by 344 is the size the tray
// test expects back, and the green background is what the close test finds written as 65280.
TEST_F(MainWindowTest, DesignedWindowBeforeStartUp)
{
    EXPECT_EQ(window_->windowTitle(), "Pagewren");
    EXPECT_EQ(window_->size(), QSize(709, 344));
    EXPECT_EQ(window_->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(calendar()->selectedDate(), QDate(2012, 8, 30));
    EXPECT_EQ(calendar()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    EXPECT_EQ(saveButton()->text(), "Save");
    EXPECT_EQ(hideButton()->text(), ".");
    EXPECT_EQ(hideButton()->toolTip(), "minimize to systemtray");
    EXPECT_EQ(settingsButton()->text(), "?");
    EXPECT_EQ(confirmation()->text(), "Label1");
    EXPECT_EQ(confirmation()->font().pixelSize(), 12);
    // isVisible() is false for every child of a hidden window and would prove nothing here.
    // isVisibleTo() asks whether the label would appear once the window is shown.
    EXPECT_FALSE(confirmation()->isVisibleTo(window_.get()));
    EXPECT_EQ(trayIcon()->toolTip(), "pagewren");
    EXPECT_EQ(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(MainWindowTest, FocusStartsInTheEditorAndTabSkipsCalendar)
{
    showWindow();
    window_->activateWindow();
    // Qt reports a focus widget only while one of its windows is active, so focus is not looked at
    // before the activation has arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    EXPECT_EQ(QApplication::focusWidget(), memo());

    // Four presses for three buttons: the last one has to come round to the editor, which shows
    // that the chain closes and that the calendar is nowhere in it.
    std::vector<QWidget*> visited;
    for (int i = 0; i < 4; ++i) {
        // Each Tab goes to the control the previous one reached, so a control that swallowed the
        // key would show up twice in the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    // Tab leaves the editor: it types no tab character.
    const std::vector<QWidget*> expected{saveButton(), settingsButton(), hideButton(), memo()};
    EXPECT_EQ(visited, expected);
}

// A click on "?" leaves the focus in the editor: once the settings window
// closes, typing goes on into the diary, and a space does not open it again.
TEST_F(MainWindowTest, AClickOnSettingsLeavesTheFocusInTheEditor)
{
    showWindow();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QTest::mouseClick(settingsButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), memo());
    // The space in the text matters: a focused button takes a space as a press, so with the focus
    // on "?" the settings would open again and the words would not reach the editor.
    QTest::keyClicks(QApplication::focusWidget(), "Saturday walk");
    EXPECT_EQ(memo()->entryText(), "Saturday walk");
}

TEST_F(MainWindowTest, ResizeLaysOutTheControlsAndRecordsTheSize)
{
    struct Case {
        QSize size;
        QRect memo;
        // These are named after what the controls show: question is the settings button, dot the
        // hide button and label the save confirmation.
        QPoint calendar, question, dot, save, label;
    };
    // The controls hang on the right and bottom edges. Everything right of the editor starts at
    // the width less 270 (1000 gives 730, 709 gives 439), except "?" at the width less 70. The
    // editor is 300 narrower and 40 lower than the window, both buttons of the bottom row sit at
    // the height less 45, Save at the height less 144 and the confirmation at the height less 112.
    // The second case shrinks the window again, so the layout is tried in both directions.
    const Case cases[] = {
        {{1000, 500},
         {16, 20, 700, 460},
         {730, 20},
         {930, 455},
         {730, 455},
         {730, 356},
         {730, 388}},
        {{709, 344}, {16, 20, 409, 304}, {439, 20}, {639, 299}, {439, 299}, {439, 200}, {439, 232}},
    };
    showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        window_->resize(c.size);
        // The layout and the recorded size follow from the resize event, so the geometry is
        // compared only after the window reports the new size.
        ASSERT_TRUE(eventually([&] { return window_->size() == c.size; }));
        EXPECT_EQ(memo()->geometry(), c.memo);
        EXPECT_EQ(calendar()->pos(), c.calendar);
        EXPECT_EQ(calendar()->size(), QSize(197, 160));
        EXPECT_EQ(settingsButton()->pos(), c.question);
        EXPECT_EQ(hideButton()->pos(), c.dot);
        EXPECT_EQ(saveButton()->pos(), c.save);
        EXPECT_EQ(confirmation()->pos(), c.label);
        // The settings object follows each resize while the window is open. Closing writes these
        // numbers to the file, as the close test shows.
        EXPECT_EQ(settings_.WindowWidth, c.size.width());
        EXPECT_EQ(settings_.WindowHeight, c.size.height());
    }
}

TEST_F(MainWindowTest, SizeSetWhileHiddenIsLaidOutAtTheNextShow)
{
    // Qt holds back the resize event of a hidden window until it is shown. Until then the calendar
    // keeps its designed x of 488, which is not the 439 the layout would give it at a width of
    // 709. A layout run at this point would already have changed both values.
    window_->resize(1000, 500);
    EXPECT_EQ(settings_.WindowWidth, 709) << "laid out while hidden";
    EXPECT_EQ(calendar()->x(), 488);
    showWindow();
    EXPECT_EQ(settings_.WindowWidth, 1000);
    EXPECT_EQ(settings_.WindowHeight, 500);
    EXPECT_EQ(calendar()->x(), 730);
}

TEST_F(MainWindowTest, AppliesTheSettingsFileWhileReadingIt)
{
    // red window, blue editor, yellow text, 14 points
    writeBytes("PagewrenSettings.txt", "normal\r\n700\r\n400\r\n255\r\n9\r\n16711680\r\n12\r\n"
                                       "65535\r\n11\r\n14\r\n4\r\nnotes/\r\n\r\n");
    // Colours in the file are decimal numbers with red in the lowest byte: 255 is red, 16711680
    // (0xFF0000) is blue and 65535 (0x00FFFF) is red plus green, so yellow. Reading them in the
    // usual RRGGBB order would swap red and blue.
    window_->FormCreate();
    EXPECT_TRUE(report_.messages.empty());
    EXPECT_EQ(window_->size(), QSize(700, 400));
    EXPECT_EQ(window_->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(memo()->palette().color(QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(memo()->palette().color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_EQ(memo()->font().pointSize(), 14);
    EXPECT_EQ(settings_.DiaryFolder, "notes/");
    EXPECT_EQ(settings_.FontSizeIndex, 4);
}

// The editor's font size is set once at start: the file's when the file
// holds one, the designed one without a file or when the file cannot be read.
TEST_F(MainWindowTest, TheEditorFontSizeAtStartIsTheFilesOrTheDesignedOne)
{
    // The expected size is taken from designedSettings() rather than written out, so a change of
    // the design does not break this test as long as the size still differs from Qt's default.
    const int designed = pagewren::designedSettings().FontSize;
    ASSERT_NE(QApplication::font(memo()).pointSize(), designed)
        << "the designed size must differ from Qt's default for the cases to tell";
    const std::string withFourteen = "normal\r\n700\r\n400\r\n255\r\n9\r\n16711680\r\n12\r\n"
                                     "65535\r\n11\r\n14\r\n4\r\nnotes/\r\n\r\n";
    // The order of the cases counts, because one window goes through all of them. Each case that
    // expects the designed size comes after one that left 14 points in the editor, so a start that
    // simply did not touch the font would fail.
    const struct {
        const char* name;
        bool file;
        bool locked; // by another process, so that reading it fails
        int points;
        std::vector<std::string> reports;
    } cases[] = {
        {"a file of 14 points", true, false, 14, {}},
        {"no file", false, false, designed, {}},
        {"a file of 14 points again", true, false, 14, {}},
        {"a file that cannot be read", true, true, designed, {"Access denied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the round before has to go first, or the case without a file would read the
        // old one.
        std::filesystem::remove("PagewrenSettings.txt");
        if (c.file)
            writeBytes("PagewrenSettings.txt", withFourteen);
        // Declared inside the loop so that the holder is destroyed at the end of the round, before
        // the next one replaces the file.
        std::optional<pagewren::testing::LockHolder> lock;
        if (c.locked) {
            lock.emplace("PagewrenSettings.txt", LOCK_EX);
            ASSERT_TRUE(lock->holding());
        }
        // FormCreate changes settings_, and reports pile up in report_. Both are reset so that a
        // 14 or a message left by the previous round cannot decide this one.
        settings_ = pagewren::designedSettings();
        report_.messages.clear();
        // The locked file makes the start fail part way. Run through guarded, that failure is
        // expected as the report "Access denied", and the editor must have its designed size all
        // the same.
        pagewren::guarded([&] { window_->FormCreate(); });
        EXPECT_EQ(memo()->font().pointSize(), c.points);
        EXPECT_EQ(report_.messages, c.reports);
    }
}

TEST_F(MainWindowTest, SystemColoursAndTheDefaultFontSize)
{
    // A value with the top bit set names a system colour instead of holding red, green and blue,
    // so it has to be looked up in the palette. In the settings file such values appear as
    // negative numbers: 0x80000005 is written as -2147483643.
    const auto btnFace = static_cast<pagewren::ColorValue>(0x8000000Fu);
    window_->settingsTarget().setWindowColor(btnFace);
    EXPECT_EQ(window_->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Active, QPalette::Button));
    // A size far from the default comes first, so that falling back is a visible change. QFont
    // ignores a point size of zero or less, so passing such a value straight on would leave the 30
    // in place.
    window_->settingsTarget().setEditorFontSize(30);
    ASSERT_EQ(memo()->font().pointSize(), 30);
    for (const int zeroOrWorse : {0, -7}) {
        window_->settingsTarget().setEditorFontSize(zeroOrWorse);
        EXPECT_EQ(memo()->font().pointSizeF(), QApplication::font().pointSizeF());
    }
}

TEST_F(MainWindowTest, ShortcutsWorkFromEveryControlAndOnlyWithExactlyCtrl)
{
    const QDate date(2026, 3, 4);
    window_->setCalendarDate(date);
    // Ctrl+M hides the window only when its tray icon is shown. Without this line it would be
    // minimised instead, which still counts as visible, and the check after Ctrl+M would fail.
    trayIcon()->show();
    showWindow();
    // Keys on the calendar are received by the table of days inside it, so that is where they are
    // sent.
    QWidget* const calendarTable = calendarDays();
    const std::vector<std::pair<const char*, QWidget*>> controls{{"Memo1", memo()},
                                                                 {"Button1", settingsButton()},
                                                                 {"Button2", hideButton()},
                                                                 {"Button3", saveButton()},
                                                                 {"Calendar1", calendarTable}};
    const std::string file = pathOf(date);
    // Each round removes the file its save wrote: the next save writes it again.
    window_->dayView().setDeletedOnDiskQuestion(
        [](const QString&) { return DayView::DeletedOnDiskAnswer::SaveAgain; });

    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        // The control's name is part of the text, so the file read back below can only come from
        // this round's save.
        memo()->setEntryText("text of " + std::string(name));

        // Not shortcuts: nothing saved, nothing hidden.
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::ControlModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::AltModifier),
              Qt::ControlModifier | Qt::AltModifier,
              Qt::ControlModifier | Qt::GroupSwitchModifier}) {
            // Ctrl+Alt and the group switch are the two ways AltGr is reported. Taking either for
            // Ctrl would save or hide the window while someone types a character with AltGr.
            QTest::keyClick(control, Qt::Key_S, modifiers);
            QTest::keyClick(control, Qt::Key_M, modifiers);
        }
        // This holds in later rounds only because each round removes its file at the end.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(window_->isVisible());
        // Those keys are ordinary typing for the editor.
        memo()->setEntryText("text of " + std::string(name));

        // The key goes to the control under test, yet the editor's text must be saved. The file
        // ends in CR LF although the text has no final break: the save adds it.
        QTest::keyClick(control, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(readBytes(file), "text of " + std::string(name) + "\r\n");
        EXPECT_TRUE(window_->isVisible()) << "a focused button was pressed";
        EXPECT_EQ(memo()->entryText(), "text of " + std::string(name))
            << "Ctrl+S typed into the editor";

        QTest::keyClick(control, Qt::Key_M, Qt::ControlModifier);
        EXPECT_FALSE(window_->isVisible());
        EXPECT_EQ(memo()->entryText(), "text of " + std::string(name));

        std::filesystem::remove(file);
        // The window has to be back before the next round, which sends its keys to a visible
        // window and checks that it stays so.
        window_->ShowFromTray();
    }

    // Plain S is typing, and the keypad flag does not spoil an exact Ctrl.
    memo()->setEntryText("");
    QTest::keyClick(memo(), Qt::Key_S);
    EXPECT_EQ(memo()->entryText(), "s");
    // Called directly, with the keypad flag added to Ctrl. The result true means the key was taken
    // as a shortcut, and the file then holds the "s" typed just before.
    EXPECT_TRUE(window_->Memo1KeyDown(Qt::Key_S, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_EQ(readBytes(file), "s\r\n");
}

// A day saved with nothing but blanks and line breaks is not drawn as a
// written day; its file stays as saved.
TEST_F(MainWindowTest, ADaySavedBlankIsNotMarked)
{
    const QDate date(2026, 3, 4);
    window_->setCalendarDate(date);
    showWindow();
    // A day with words is saved first, so that the blank save has a mark to take away and not
    // merely none to add.
    memo()->setEntryText("words");
    saveButton()->click();
    EXPECT_TRUE(calendar()->markedDates().contains(date));
    memo()->setEntryText("  \r\n\t\r\n");
    saveButton()->click();
    EXPECT_FALSE(calendar()->markedDates().contains(date));
    // The typed text is seven bytes: two blanks, CR LF, a tab, CR LF. The comparison ends there
    // and leaves open what the save may add after them.
    EXPECT_EQ(readBytes(pathOf(date)).substr(0, 7), "  \r\n\t\r\n") << "saved as typed";
    // Saving an empty text writes an empty day over the old one; it does not delete the file.
    memo()->setEntryText("");
    saveButton()->click();
    EXPECT_FALSE(calendar()->markedDates().contains(date));
    EXPECT_TRUE(std::filesystem::exists(pathOf(date)));
    EXPECT_TRUE(report_.messages.empty());
}

// The spelling language chosen in the menu is the next start's, kept in a
// small file of its own: the settings file keeps its twelve lines.
TEST_F(MainWindowTest, TheChosenSpellingLanguageIsRememberedBesideTheSettings)
{
    // The checker is looked up anew on each call because the test replaces the window twice. The
    // pointer fetched below belongs to the first window and must not be used after that window is
    // reset.
    auto languageOf = [this] {
        return window_->findChild<pagewren::SpellChecker*>()->language().toStdString();
    };
    auto* checker = window_->findChild<pagewren::SpellChecker*>();
    ASSERT_NE(checker, nullptr);
    QMenu menu;
    checker->extendMenu(menu, QPoint(5, 5));
    QAction* english = nullptr;
    // The languages are told apart by the code stored in the action's data, which does not depend
    // on how the caption is worded.
    for (QAction* action : menu.findChild<QMenu*>("SpellingLanguage")->actions()) {
        if (action->data().toString() == "en_US")
            english = action;
    }
    ASSERT_NE(english, nullptr) << "the test dependencies install the English dictionary";
    english->trigger();
    EXPECT_EQ(languageOf(), "en_US");
    EXPECT_EQ(readBytes("PagewrenSpelling.txt"), "en_US\r\n");

    // The old window goes before the new one is made, as in a real restart. The language can then
    // only come from the file, not from an object still alive.
    window_.reset();
    makeWindow();
    EXPECT_EQ(languageOf(), "en_US");
    window_->close();
    const std::string settingsFile = readBytes("PagewrenSettings.txt");
    EXPECT_EQ(std::count(settingsFile.begin(), settingsFile.end(), '\n'), 13)
        << "twelve lines and the empty one";

    // A language written by hand, different from the one chosen above, shows that the start really
    // reads this file.
    writeBytes("PagewrenSpelling.txt", "pl_PL\r\n");
    window_.reset();
    makeWindow();
    EXPECT_EQ(languageOf(), "pl_PL");
    EXPECT_TRUE(report_.messages.empty());
}

// Alt with a letter nothing is bound to types nothing; AltGr types what the
// layout gives it, whichever way the platform reports it.
TEST_F(MainWindowTest, UnboundAltLettersTypeNothingAndAltGrTypes)
{
    showWindow();
    memo()->setFocus();
    // text is what the platform delivers with the key and typed is what the editor must make of
    // it. Alt+x arrives with the text "x", so the presence of text alone cannot decide whether
    // something is typed: the modifiers have to be looked at too.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::string typed;
    } cases[] = {
        {"Alt+x", Qt::Key_X, Qt::AltModifier, "x", ""},
        {"Alt+Shift+x", Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, "X", ""},
        {"Alt+7", Qt::Key_7, Qt::AltModifier, "7", ""},
        {"AltGr+q on X11, German", Qt::Key_Q, Qt::GroupSwitchModifier, "@", "@"},
        {"AltGr+a as Ctrl+Alt, Polish", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier,
         QString::fromUtf8("\xc4\x85"), "\xc4\x85"},
        {"plain x", Qt::Key_X, Qt::NoModifier, "x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo()->setEntryText("");
        // The event is built by hand because QTest's key functions derive the text from the key,
        // while a layout may pair them freely, as Q with "@" here.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(memo(), &press);
        EXPECT_EQ(memo()->entryText(), c.typed);
    }
}

// Alt with Home, the arrows and Page Up/Down (and Ctrl+T) move the date as a
// pick does, from the editor and the other controls alike, and type nothing.
TEST_F(MainWindowTest, TodayDayAndMonthKeysPickTheDateAndTypeNothing)
{
    const QDate today = QDate::currentDate();
    // Only today and 1 March 2026 get an entry. The cases that end on another day expect an empty
    // editor.
    writeBytes(pathOf(today), "today's entry\r\n");
    writeBytes(pathOf({2026, 3, 1}), "first of March\r\n");
    showWindow();
    struct Case {
        const char* name;
        QDate from;
        int key;
        Qt::KeyboardModifiers modifiers;
        QDate to;
    };
    // A month step keeps the day where it can and otherwise takes the last one: 31 January 2026
    // goes to 28 February. Day steps simply run on, so 28 February 2026 is followed by 1 March and
    // 1 January by 31 December of the year before.
    const Case cases[] = {
        {"today from far away", {2012, 8, 30}, Qt::Key_Home, Qt::AltModifier, today},
        {"Ctrl+T", {1999, 1, 1}, Qt::Key_T, Qt::ControlModifier, today},
        {"next day into another month",
         {2026, 2, 28},
         Qt::Key_Right,
         Qt::AltModifier,
         {2026, 3, 1}},
        {"previous day into another year",
         {2026, 1, 1},
         Qt::Key_Left,
         Qt::AltModifier,
         {2025, 12, 31}},
        {"next month, shorter", {2026, 1, 31}, Qt::Key_PageDown, Qt::AltModifier, {2026, 2, 28}},
        {"previous month", {2026, 4, 1}, Qt::Key_PageUp, Qt::AltModifier, {2026, 3, 1}},
    };
    const std::vector<std::pair<const char*, QWidget*>> controls{
        {"Memo1", memo()}, {"Button3", saveButton()}, {"Calendar1", calendarDays()}};
    for (const auto& [control, widget] : controls) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(control) + ": " + c.name);
            window_->setCalendarDate(c.from);
            // Setting the date by code loads nothing, so the editor is empty when the key arrives.
            // Whatever it holds afterwards was loaded by the key's date change or typed by the key
            // itself.
            memo()->setEntryText("");
            QTest::keyClick(widget, Qt::Key(c.key), c.modifiers);
            EXPECT_EQ(calendar()->selectedDate(), c.to);
            // The selection and the month on display are separate in a calendar widget, so both
            // are checked: a jump must also turn the page to the new date.
            EXPECT_EQ(calendar()->yearShown(), c.to.year());
            EXPECT_EQ(calendar()->monthShown(), c.to.month());
            // The day's entry loaded, and the key itself typed nothing.
            const std::string expected = c.to == today               ? "today's entry"
                                         : c.to == QDate(2026, 3, 1) ? "first of March"
                                                                     : "";
            EXPECT_EQ(memo()->entryText(), expected);
        }
    }
    // Ctrl+S and Ctrl+M keep their meaning; plain Home and arrows still move
    // the cursor.
    window_->setCalendarDate({2026, 3, 1});
    // Home puts the cursor before "a", Right moves it behind, and the "x" lands between the
    // letters. Had either key been taken as a date command, the date checked below would have
    // moved.
    memo()->setEntryText("ab");
    QTest::keyClick(memo(), Qt::Key_Home);
    QTest::keyClick(memo(), Qt::Key_Right);
    QTest::keyClicks(memo(), "x");
    EXPECT_EQ(memo()->entryText(), "axb");
    EXPECT_EQ(calendar()->selectedDate(), QDate(2026, 3, 1));
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(pathOf({2026, 3, 1})), "axb\r\n");
    EXPECT_TRUE(report_.messages.empty());
}

// Every action the keys reach is listed, with its key, in the editor's
// context menu, and choosing it there does what the key does.
TEST_F(MainWindowTest, ContextMenuListsEveryCommandWithItsKey)
{
    showWindow();
    QStringList listed;
    QAction* today = nullptr;
    // The timer is set before the event is sent because the menu runs its own event loop inside
    // sendEvent. The lambda fires in that loop, reads the actions and closes the menu; without it
    // the test would stay there. Its results are ready when sendEvent returns.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->shortcut().isEmpty())
                listed << action->text() + " " + action->shortcut().toString();
            if (action->text() == "Today")
                today = action;
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            memo()->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(memo()->viewport(), &event);
    // The check runs one way: each command with a key must be in the menu, while the menu may hold
    // further entries. Only a command's first key is compared, since a menu entry shows a single
    // shortcut.
    for (const pagewren::CommandRow& row : pagewren::commandRows()) {
        if (row.keys[0] == QKeyCombination())
            continue;
        const QString expected =
            QString::fromUtf8(row.caption) + " " + QKeySequence(row.keys[0]).toString();
        EXPECT_TRUE(listed.contains(expected))
            << expected.toStdString() << " not in: " << listed.join(", ").toStdString();
    }
    // The action is triggered after its menu has closed, so it must not be owned by that menu.
    ASSERT_NE(today, nullptr);
    // Moved far from today first, so that the action has something to change. The same is done
    // before the click on the button below.
    window_->setCalendarDate({2012, 8, 30});
    today->trigger();
    EXPECT_EQ(calendar()->selectedDate(), QDate::currentDate());

    // The calendar's own button, in its navigation bar.
    auto* button = calendar()->findChild<QToolButton*>("todayButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // It says what it is: in words to a screen reader and under the pointer,
    // and as a calendar leaf with today's number to the eye.
    EXPECT_EQ(button->accessibleName(), "Today");
    EXPECT_EQ(button->toolTip(), "Today (Alt+Home)");
    const QColor ink = calendar()->palette().color(QPalette::HighlightedText);
    // Icons cannot be compared directly, so both are drawn at 16 pixels and compared as images.
    // The ink has to be the colour the calendar itself used, or the pixels would differ.
    EXPECT_EQ(button->icon().pixmap(16).toImage(),
              DiaryCalendar::todayIcon(QDate::currentDate(), ink).pixmap(16).toImage());
    // Both dates lie in the same month, so the day's number is what can make the two pictures
    // differ.
    EXPECT_NE(DiaryCalendar::todayIcon(QDate(2026, 12, 1), ink).pixmap(16).toImage(),
              DiaryCalendar::todayIcon(QDate(2026, 12, 28), ink).pixmap(16).toImage())
        << "the number is on it";
    window_->setCalendarDate({2012, 8, 30});
    button->click();
    EXPECT_EQ(calendar()->selectedDate(), QDate::currentDate());
    EXPECT_EQ(calendar()->monthShown(), QDate::currentDate().month());
}

// A save whose earlier text cannot be kept as a version (here a file where
// the versions folder would be; a link there is refused the same way) still
// saves, and its confirmation says so, within the window.
TEST_F(MainWindowTest, SaveConfirmationSaysWhenTheEarlierTextWasNotKept)
{
    const QDate date(2026, 9, 5);
    window_->setCalendarDate(date);
    showWindow();
    // The first save leaves an earlier text on disk. Only then does the second save have something
    // to keep as a version, and something to fail at.
    memo()->setEntryText("first");
    saveButton()->click();
    writeBytes("diary/versions", "a file where the versions folder would be");

    memo()->setEntryText("second");
    saveButton()->click();
    EXPECT_EQ(readBytes("diary/2026/09-september/2026-09-05.txt"), "second\r\n");
    ASSERT_TRUE(confirmation()->isVisible());
    EXPECT_EQ(confirmation()->text().toStdString(),
              "2026-09-05.txt" + std::string(pagewren::kSavedWithoutVersion));
    // The longer message needs more room than the usual one, so its right edge is checked against
    // the window.
    EXPECT_LE(confirmation()->geometry().right(), window_->width());

    memo()->setEntryText("third");
    // With the obstacle gone the plain message has to return: the notice belongs to a single save
    // and does not stick.
    std::filesystem::remove("diary/versions");
    saveButton()->click();
    EXPECT_EQ(confirmation()->text(), "2026-09-05.txt saved");
}

TEST_F(MainWindowTest, SaveConfirmationLivesUntilTheNextTextOrDateChange)
{
    const QDate date(2026, 9, 5);
    window_->setCalendarDate(date);
    showWindow();

    memo()->setEntryText("hello");
    saveButton()->click();
    EXPECT_TRUE(confirmation()->isVisible());
    EXPECT_EQ(confirmation()->text(), "2026-09-05.txt saved");
    // The label must be at least as wide as its text asks for, or the end of the file name or
    // message would be cut off.
    EXPECT_GE(confirmation()->width(), confirmation()->sizeHint().width());

    QTest::keyClick(memo(), Qt::Key_X);
    EXPECT_FALSE(confirmation()->isVisible());

    // Typing has hidden the label, so a second save brings it back. Otherwise the check after the
    // date change would pass without testing anything.
    saveButton()->click();
    ASSERT_TRUE(confirmation()->isVisible());
    pickDate(date.addDays(1));
    EXPECT_FALSE(confirmation()->isVisible());
}

TEST_F(MainWindowTest, FailedSaveIsReportedAndShowsNoConfirmation)
{
    // The folder above the diary folder does not exist, which makes the save fail.
    settings_.DiaryFolder = "missing-parent/diary/";
    memo()->setEntryText("kept");
    saveButton()->click();
    ASSERT_EQ(report_.messages.size(), 1u);
    // The window is never shown in this test, so isVisibleTo() is needed again. The text must also
    // survive the failure, so that it can still be saved once the cause is gone.
    EXPECT_FALSE(confirmation()->isVisibleTo(window_.get()));
    EXPECT_EQ(memo()->entryText(), "kept");
}

TEST_F(MainWindowTest, PickingAnotherDateLoadsItsEntry)
{
    const QDate withEntry(2026, 5, 10);
    const QDate withoutEntry(2026, 5, 11);
    writeBytes(pathOf(withEntry), "written on the tenth\r\n");
    window_->setCalendarDate(withoutEntry);
    showWindow();

    // Picking a day replaces the editor's text without saving it. The files are checked at the end
    // to show that the unsaved words reached neither the day that was left nor the one that was
    // opened.
    memo()->setEntryText("unsaved words");
    pickDate(withEntry);
    EXPECT_EQ(memo()->entryText(), "written on the tenth");

    memo()->setEntryText("more unsaved words");
    pickDate(withoutEntry);
    EXPECT_EQ(memo()->entryText(), "");
    EXPECT_EQ(readBytes(pathOf(withEntry)), "written on the tenth\r\n");
    EXPECT_FALSE(std::filesystem::exists(pathOf(withoutEntry)));
}

TEST_F(MainWindowTest, SettingTheDateByCodeLoadsNothing)
{
    // The day has an entry, so a load would be noticed. The other tests rely on this rule when
    // they use setCalendarDate to prepare a date and pickDate to act as the user.
    writeBytes(pathOf(QDate(2026, 5, 10)), "entry\r\n");
    memo()->setEntryText("mine");
    window_->setCalendarDate(QDate(2026, 5, 10));
    EXPECT_EQ(memo()->entryText(), "mine");
}

TEST_F(MainWindowTest, PagingMonthsMovesTheSelectionToTheSameDayClamped)
{
    struct Case {
        QDate from;
        const char* button;
        QDate to;
    };
    // The day is cut to the length of the new month: 31 January 2026 becomes 28 February, and 31
    // March 2024 becomes 29 February because 2024 is a leap year. The 15th exists in every month,
    // so the last case changes the month and the year alone.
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
        auto* button = calendar()->findChild<QToolButton*>(c.button);
        // The names are those QCalendarWidget gives its own inner buttons. Should Qt rename them,
        // the test stops here instead of using a null pointer.
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(calendar()->selectedDate(), c.to);
        EXPECT_EQ(memo()->entryText(), "paged to");
    }
}

TEST_F(MainWindowTest, KeyboardAndMouseSelectionLoadButTheSameDayReloadsNothing)
{
    const QDate start(2026, 6, 30);
    writeBytes(pathOf(start.addDays(1)), "first of July\r\n");
    writeBytes(pathOf(start), "last of June\r\n");
    window_->setCalendarDate(start);
    showWindow();
    QTableView* const table = calendarDays();

    QTest::keyClick(table, Qt::Key_Right); // across the month's end
    EXPECT_EQ(calendar()->selectedDate(), start.addDays(1));
    EXPECT_EQ(memo()->entryText(), "first of July");

    QTest::keyClick(table, Qt::Key_Left);
    EXPECT_EQ(memo()->entryText(), "last of June");

    // The file still says "last of June", so a reload by either the click or the pick below would
    // show at once by wiping out this edit.
    memo()->setEntryText("edited, not saved");
    // The current cell is the day already selected. Clicking its centre is the pick that must not
    // count as a change.
    const QModelIndex selected = table->selectionModel()->currentIndex();
    ASSERT_TRUE(selected.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(selected).center());
    EXPECT_EQ(calendar()->selectedDate(), start);
    EXPECT_EQ(memo()->entryText(), "edited, not saved");
    pickDate(start);
    EXPECT_EQ(memo()->entryText(), "edited, not saved");
}

TEST_F(MainWindowTest, EditorKeepsEachLoadedBreakAndTypesCrLf)
{
    const QDate date(2026, 7, 1);
    // Three kinds of break in one file: CR LF after "a", a bare LF after "bb" and a lone CR
    // between "c" and "d".
    writeBytes(pathOf(date), std::string("a\r\nbb\nc\rd\r\n"));
    // Another day is selected first, because picking the day already selected loads nothing.
    window_->setCalendarDate(QDate(2026, 7, 2));
    showWindow();
    pickDate(date);

    // Enter between the two b's: the typed break is CR LF, the line keeps its LF.
    QTextCursor cursor = memo()->textCursor();
    // Each break counts as one position however many bytes it has in the file: "a" is 0, its CR LF
    // is 1 and the first "b" is 2, so 3 lies between the two b's.
    cursor.setPosition(3); // "a", the block end, "b"
    memo()->setTextCursor(cursor);
    QTest::keyClick(memo(), Qt::Key_Return);
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);

    // The lone CR is repaired by the save, the final CR LF added.
    EXPECT_EQ(readBytes(pathOf(date)), "a\r\nb\r\nb\nc\r\nd\r\n");
}

TEST_F(MainWindowTest, HidingGoesToTheTrayOnlyWhenThereIsOne)
{
    trayIcon()->show();
    showWindow();

    trayHost_ = false;
    hideButton()->click();
    EXPECT_TRUE(window_->isVisible()) << "hidden with no way back";
    // Qt still calls a minimised window visible, so the check above cannot tell it from one left
    // alone. The window state can.
    EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);

    // The minimised state is taken off so that the next click starts from an ordinary window.
    window_->setWindowState(Qt::WindowNoState);
    trayHost_ = true;
    hideButton()->click();
    EXPECT_FALSE(window_->isVisible());

    // A tray icon that was never shown is no way back either.
    trayIcon()->hide();
    window_->ShowFromTray();
    // The tray is available again here and only the icon is missing: both are needed before the
    // window may hide.
    window_->HideToTray();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);
}

TEST_F(MainWindowTest, AWindowHiddenInATrayThatGoesAwayShowsOnlyWhenTheTrayStaysAway)
{
    constexpr auto grace = std::chrono::milliseconds(300);
    // A short grace keeps the test quick. The waits below are measured against it.
    window_->tray().setGrace(grace);
    trayIcon()->show();
    showWindow();
    window_->HideToTray();
    ASSERT_FALSE(window_->isVisible());

    // A panel that restarts: gone, and back before the grace runs out.
    trayHost_ = false;
    // The flag changes before the signal is sent, so whoever reacts to the signal finds the new
    // state.
    emit trayIcon()->hostChanged();
    trayHost_ = true;
    emit trayIcon()->hostChanged();
    // Twice the grace, 600 ms, is long enough for a timer that was started and not stopped to run
    // out and show the window.
    QTest::qWait(static_cast<int>(2 * grace.count()));
    EXPECT_FALSE(window_->isVisible()) << "a tray that came back lost the window to the desktop";

    // A tray that stays away: the window comes back by itself.
    trayHost_ = false;
    emit trayIcon()->hostChanged();
    // No event loop has run since the signal, so a visible window here could only have been shown
    // directly, without any grace.
    EXPECT_FALSE(window_->isVisible()) << "shown before the tray had a moment to come back";
    // The 6000 ms are an upper limit for slow machines; the wait ends as soon as the window is
    // visible.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->isVisible(); }, 6000))
        << "hidden in a tray that is gone, with no way back";
    EXPECT_FALSE(window_->windowState() & Qt::WindowMinimized);
}

TEST_F(MainWindowTest, TrayClickTogglesAndRestoresNormalSizeCentred)
{
    trayIcon()->show();
    showWindow();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The centre is that of the whole screen, with the halves rounded down. On a screen of 800 by
    // 800 it would be x = (800 - 709) / 2 = 45 and y = (800 - 344) / 2 = 228.
    const QPoint centred(screen.x() + (screen.width() - 709) / 2,
                         screen.y() + (screen.height() - 344) / 2);
    // Moved into a corner and then maximised, so that both the position and the size have to be
    // put back when the window returns.
    window_->move(3, 4);
    window_->showMaximized();
    ASSERT_TRUE(eventually([&] { return window_->isMaximized(); }));

    // Sends the signal the tray icon gives when it is used, so no real tray is needed. The reason
    // tells the kinds of click apart.
    const auto click = [this](QSystemTrayIcon::ActivationReason reason) {
        emit trayIcon()->activated(reason);
    };
    click(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window_->isVisible());
    click(QSystemTrayIcon::Context);
    EXPECT_FALSE(window_->isVisible()) << "only the left click does anything";

    click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->isMaximized());
    // The size after maximising settles through events, so it is waited for. The position is
    // compared only after that.
    EXPECT_TRUE(eventually([&] { return window_->size() == QSize(709, 344); }));
    EXPECT_EQ(window_->pos(), centred);

    // Minimised to the taskbar, it comes back restored instead of hiding.
    window_->showMinimized();
    // The same click hides a window that is open, so the minimised state has to be looked at
    // before visibility: a minimised window is visible to Qt too.
    click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->windowState() & Qt::WindowMinimized);
    click(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, FocusedControlComesBackAfterHideAndShow)
{
    trayIcon()->show();
    showWindow();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    memo()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), memo());

    window_->HideToTray();
    // The focus has to be seen to go first. Otherwise the last check could pass simply because it
    // had never left the editor.
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == nullptr; }));
    window_->ShowFromTray();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The offscreen platform does not activate a window shown again; a
    // desktop does, and this is what it tells Qt.
    QApplication::setActiveWindow(window_.get());
    // Qt remembers the focused control of each window and gives it the focus again when the window
    // is activated, provided that hiding and showing did not clear it.
    EXPECT_EQ(QApplication::focusWidget(), memo());
}

TEST_F(MainWindowTest, CloseWritesTheSettingsAndEndsTheProcess)
{
    showWindow();
    window_->resize(900, 450);
    // The width reaches the settings with the resize event. Closing before that would write the
    // old 709.
    ASSERT_TRUE(eventually([&] { return settings_.WindowWidth == 900; }));
    memo()->setEntryText("never saved");
    window_->close();
    // The fixture counts the exits here, so that closing the window does not end the test run
    // itself.
    EXPECT_EQ(exits_, 1);
    // The new size stands on the second and third lines, and 65280 (0x00FF00) is the green of the
    // designed window. The last line is empty.
    EXPECT_EQ(readBytes("PagewrenSettings.txt"),
              "normal\r\n900\r\n450\r\n65280\r\n10\r\n-2147483643\r\n28\r\n-2147483640\r\n30\r\n"
              "10\r\n0\r\ndiary/\r\n\r\n");
    // Closing writes the settings but not the entry: text that was not saved is dropped, and no
    // file appears for the selected day.
    EXPECT_FALSE(std::filesystem::exists(pathOf(calendar()->selectedDate())));
}

} // namespace
