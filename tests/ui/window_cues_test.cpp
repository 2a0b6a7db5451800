// What the main window lets the user see before text is lost: days with an
// entry, unsaved text, a readable save confirmation; and what it tells a
// screen reader.
#include "storage/entry_store.h"
#include "ui/handler_guard.h"
#include "ui/widgets/color_picker.h"
#include "ui/widgets/color_table.h"
#include "ui/widgets/diary_editor.h"
#include "ui/widgets/readable_color.h"
#include "ui/windows/about_window.h"
#include "ui/windows/find_window.h"
#include "ui/windows/main_window.h"
#include "ui/windows/settings_window.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/file.h>

namespace {

using pagewren::testing::controlNamed;
using pagewren::testing::entryPathOf;
using pagewren::testing::readBytes;
using pagewren::testing::writeBytes;

class WindowCuesTest : public pagewren::testing::MainWindowFixture {
protected:
    bool saveMarked() const { return saveButton()->font().bold(); }
    // Asks for both the calendar's own set and the bold format set for the date, so a day that is
    // recorded but not drawn as marked does not pass.
    bool dayMarked(const QDate& date) const
    {
        return calendar()->markedDates().contains(date) &&
               calendar()->dateTextFormat(date).fontWeight() == QFont::Bold;
    }
};

// Each folder gets an entry on a different day. Marks for the default "diary/" folder would show
// yesterday, so the exact set {today} proves that the settings were read before the marks were
// made.
TEST_F(WindowCuesTest, StartUpMarksTheEntriesOfTheFolderFromTheSettingsFile)
{
    const QDate today = QDate::currentDate();
    writeBytes(entryPathOf("notes/", today), "today's entry\r\n");
    writeBytes(entryPathOf("diary/", today.addDays(-1)), "in the folder not in use\r\n");
    writeBytes("PagewrenSettings.txt",
               "normal\r\n709\r\n344\r\n65280\r\n10\r\n-2147483643\r\n28\r\n"
               "-2147483640\r\n30\r\n10\r\n0\r\nnotes/\r\n\r\n");
    window_->FormCreate();
    ASSERT_TRUE(report_.messages.empty());
    EXPECT_EQ(calendar()->markedDates(), QSet<QDate>{today});
    EXPECT_FALSE(saveMarked()) << "a freshly loaded entry counts as unsaved";
}

// A failing load of today's entry must not keep the calendar from being marked, and the unreadable
// day itself still counts as a day with an entry.
TEST_F(WindowCuesTest, StartUpMarksEvenWhenTodaysEntryCannotBeRead)
{
    const QDate today = QDate::currentDate();
    writeBytes(entryPathOf("diary/", today), "being written elsewhere\r\n");
    // Picks a second day in the same month as today: the 14th gives the 17th, the 15th gives the
    // 12th. Counting always in one direction would cross into another month near its start or end.
    writeBytes(entryPathOf("diary/", today.addDays(today.day() < 15 ? 3 : -3)), "readable\r\n");
    // The exclusive lock lasts until the end of the test, so it is still held when FormCreate
    // tries to read the file.
    const pagewren::testing::LockHolder writer(entryPathOf("diary/", today), LOCK_EX);
    ASSERT_TRUE(writer.holding());
    // guarded turns the failed load into a reported message, as the count below checks, so the
    // test can go on to look at the marks.
    pagewren::guarded([this] { window_->FormCreate(); });
    ASSERT_EQ(report_.messages.size(), 1u) << "the load should have failed";
    EXPECT_EQ(calendar()->markedDates().size(), 2);
}

TEST_F(WindowCuesTest, ASaveMarksItsDayAtOnceAndAFailedOneDoesNot)
{
    const QDate day(2026, 4, 8);
    window_->setCalendarDate(day);
    showWindow();
    // Sets the starting point: with the marks freshly read from the folder the day has none, so a
    // later mark comes from the save.
    calendar()->refreshEntryMarks();
    ASSERT_FALSE(dayMarked(day));

    QTest::keyClicks(memo(), "first words");
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(readBytes(entryPathOf("diary/", day)), "first words\r\n");
    // No refreshEntryMarks call stands between the save and this check; the save itself has to set
    // the mark.
    EXPECT_TRUE(dayMarked(day));

    // The parent folder does not exist, so the save on the next day fails. The window sees the
    // change because it works with the fixture's settings_.
    settings_.DiaryFolder = "missing-parent/diary/";
    pickDate(day.addDays(1));
    QTest::keyClicks(memo(), "lost");
    saveButton()->click();
    ASSERT_EQ(report_.messages.size(), 1u);
    EXPECT_FALSE(dayMarked(day.addDays(1)));
    EXPECT_TRUE(saveMarked()) << "a failed save left the text unsaved";
}

// Follows one text through loading, typing, undo, saving and date changes. The bold caption means
// that the text differs from what is saved, not merely that a key was pressed.
TEST_F(WindowCuesTest, SaveCaptionIsBoldExactlyWhileTheTextIsUnsaved)
{
    const QDate day(2026, 2, 10);
    writeBytes(entryPathOf("diary/", day), "loaded line\r\n");
    // The window starts on the day after, so that pickDate(day) is a real change of date and loads
    // the entry.
    window_->setCalendarDate(day.addDays(1));
    showWindow();
    pickDate(day);
    ASSERT_EQ(memo()->entryText(), "loaded line");
    EXPECT_FALSE(saveMarked()) << "after loading";

    QTest::keyClick(memo(), Qt::Key_End);
    QTest::keyClick(memo(), Qt::Key_Return);
    QTest::keyClicks(memo(), "typed");
    EXPECT_TRUE(saveMarked()) << "after typing";
    EXPECT_EQ(saveButton()->text(), "Save");

    // The typing may be split into several undo steps, so undo runs until none is left and the
    // loaded text is back.
    while (memo()->document()->isUndoAvailable())
        memo()->undo();
    EXPECT_EQ(memo()->entryText(), "loaded line");
    EXPECT_FALSE(saveMarked()) << "after undoing back to the loaded text";

    QTest::keyClicks(memo(), "!");
    ASSERT_TRUE(saveMarked());
    saveButton()->click();
    EXPECT_FALSE(saveMarked()) << "after saving";
    // Taking back the "!" gives the text as first loaded, but the file now holds the "!" as well.
    // The unmodified state moves with each save.
    memo()->undo();
    EXPECT_TRUE(saveMarked()) << "undo after a save differs from the file";

    pickDate(day.addDays(1)); // no entry there
    EXPECT_FALSE(saveMarked()) << "after a date change";
    // Leaves unsaved text on this day too, so the bold caption is seen both before and after the
    // switch; the check after it concerns the other day's kept text.
    QTest::keyClicks(memo(), "x");
    ASSERT_TRUE(saveMarked());
    pickDate(day);
    // The text left unsaved by the undo after the save was kept for its day.
    EXPECT_TRUE(saveMarked()) << "after coming back to a day with unsaved text";
}

// A wheel turn that changed the date would also swap the text in the editor, so the date, the
// month and the unsaved text are checked together.
TEST_F(WindowCuesTest, TheWheelOverTheCalendarKeepsDateAndText)
{
    const QDate day(2026, 5, 20);
    window_->setCalendarDate(day);
    showWindow();
    QTest::keyClicks(memo(), "not saved yet");
    QTableView* const table = calendarDays();
    // The table's viewport lies under the pointer over the days, and the calendar widget is the
    // target elsewhere, so each gets the events directly.
    for (QWidget* target :
         {static_cast<QWidget*>(table->viewport()), static_cast<QWidget*>(calendar())}) {
        // One notch up and two down leave a net step of one. An equal number each way could end on
        // the starting date even if the wheel did move it.
        for (int delta : {120, -120, -120}) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            // Built by hand with the position in both local and global coordinates; sendEvent
            // delivers it at once, so the checks below need no waiting.
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
    }
    EXPECT_EQ(calendar()->selectedDate(), day);
    EXPECT_EQ(calendar()->monthShown(), 5);
    EXPECT_EQ(memo()->entryText(), "not saved yet");
    EXPECT_TRUE(saveMarked());
}

// Light text (eeeeee) on a dark window (2b2b2b). setColor without a colour group sets the active,
// inactive and disabled colours alike, so the result does not depend on which window has the
// focus.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Light, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::Dark, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}

// Runs through the named colours under both desktop palettes, because the confirmation's text
// colour has to follow the window colour chosen in the settings and not the desktop's own text
// colour.
TEST_F(WindowCuesTest, SaveConfirmationIsReadableOnEveryWindowColour)
{
    // The palette belongs to the whole application, so it is kept here and put back after the
    // loop. The checks in the loop are EXPECT, not ASSERT, so a failure does not skip that step.
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        if (dark)
            QApplication::setPalette(darkPalette());
        for (const pagewren::NamedColor& color : pagewren::kNamedColors) {
            SCOPED_TRACE(std::string(color.caption) + (dark ? " on a dark desktop" : ""));
            window_->settingsTarget().setWindowColor(color.value);
            const QColor background = window_->palette().color(QPalette::Window);
            const QColor text = confirmation()->palette().color(QPalette::WindowText);
            // 4.5 to 1 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(pagewren::contrastRatio(text, background), 4.5)
                << text.name().toStdString() << " on " << background.name().toStdString();
        }
    }
    QApplication::setPalette(original);
    window_->settingsTarget().setWindowColor(65280); // the designed lime takes black
    EXPECT_EQ(confirmation()->palette().color(QPalette::WindowText), QColor(Qt::black));
    window_->settingsTarget().setWindowColor(0); // black takes white
    EXPECT_EQ(confirmation()->palette().color(QPalette::WindowText), QColor(Qt::white));
}

// The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances. White on black gives
// 1.05 / 0.05 = 21; pure green has luminance 0.7152, so against black it gives 0.7652 / 0.05 =
// 15.3; blue has 0.0722, so white on it gives 1.05 / 0.1222 = 8.59.
TEST(ContrastRatio, KnownPairs)
{
    struct Case {
        QColor first, second;
        double ratio;
    } const cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48}, // the well-known near miss
        {QColor(0, 255, 0), Qt::black, 15.3},
        {QColor(0, 0, 255), Qt::white, 8.59},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(pagewren::contrastRatio(c.first, c.second), c.ratio, 0.01)
            << c.first.name().toStdString() << " / " << c.second.name().toStdString();
        // Swapping the colours must not change the answer, since callers pass text and background
        // in either order.
        EXPECT_DOUBLE_EQ(pagewren::contrastRatio(c.first, c.second),
                         pagewren::contrastRatio(c.second, c.first));
    }
    // Between the two answers the ratio is lowest; it still passes.
    EXPECT_GE(pagewren::contrastRatio(pagewren::readableTextColor(QColor(0x75, 0x75, 0x75)),
                                      QColor(0x75, 0x75, 0x75)),
              4.5);
}

// An object without an accessible interface gives a marker text in place of a null dereference, so
// the comparison fails with a readable message.
std::string accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name).toStdString() : "<no interface>";
}

// NoRole stands for a missing interface and matches none of the roles the test expects.
QAccessible::Role accessibleRole(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->role() : QAccessible::NoRole;
}

// Reads names, label relations and roles through Qt's accessibility interfaces, as a screen reader
// would, and not from the widgets' own properties.
TEST_F(WindowCuesTest, ScreenReadersHearWhatEachControlDoes)
{
    TForm2 settingsWindow(settings_, window_->settingsTarget());
    TForm3 aboutWindow;
    FindWindow findWindow(settings_, *window_);
    // These are the object names Qt itself gives the buttons inside QCalendarWidget. The two
    // assertions stop the test if one is not found, before the loop below would dereference it.
    auto* previous = calendar()->findChild<QToolButton*>("qt_calendar_prevmonth");
    auto* next = calendar()->findChild<QToolButton*>("qt_calendar_nextmonth");
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    struct Named {
        QObject* object;
        const char* name;
    };
    const Named names[] = {
        {memo(), "Diary entry"},
        {settingsButton(), "Settings"},
        {hideButton(), "Hide to the notification area"},
        {saveButton(), "Save"},
        {calendar(), "Entry date"},
        {previous, "Previous month"},
        {next, "Next month"},
        {controlNamed<QLineEdit>(settingsWindow, "Edit1"),
         "Location of diary files folder full path with / at the end of line"},
        {controlNamed<QCheckBox>(settingsWindow, "CheckBox1"), "Start pagewren minimized in tray"},
        {controlNamed<QPushButton>(settingsWindow, "Button3"), "about"},
        {controlNamed<QPlainTextEdit>(aboutWindow, "Memo1"), "About Pagewren"},
        {controlNamed<QLineEdit>(findWindow, "queryField"), "Text to find"},
        {controlNamed<QListView>(findWindow, "resultList"), "Days found"},
    };
    // The class name in the message tells which control failed when its name comes back empty or
    // wrong.
    for (const Named& named : names)
        EXPECT_EQ(accessibleName(named.object), std::string(named.name))
            << named.object->metaObject()->className();

    // Each settings field is labelled by the text in front of it.
    const std::pair<QLabel*, QWidget*> labelled[] = {
        {controlNamed<QLabel>(settingsWindow, "Label1"),
         controlNamed<ColorPicker>(settingsWindow, "ColorBox1")},
        {controlNamed<QLabel>(settingsWindow, "Label2"),
         controlNamed<ColorPicker>(settingsWindow, "ColorBox2")},
        {controlNamed<QLabel>(settingsWindow, "Label3"),
         controlNamed<ColorPicker>(settingsWindow, "ColorBox3")},
        {controlNamed<QLabel>(settingsWindow, "Label4"),
         controlNamed<QComboBox>(settingsWindow, "ComboBox1")},
        {controlNamed<QLabel>(settingsWindow, "Label5"),
         controlNamed<QLineEdit>(settingsWindow, "Edit1")},
    };
    for (const auto& [label, field] : labelled) {
        SCOPED_TRACE(label->text().toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(face, nullptr);
        std::vector<QObject*> labels;
        // Each relation pairs an interface with the part it plays; asking for Label yields the
        // objects that label this field.
        for (const auto& relation : face->relations(QAccessible::Label))
            labels.push_back(relation.first->object());
        // The whole list is compared, so a field with no label, a wrong one or a second one fails.
        EXPECT_EQ(labels, std::vector<QObject*>{label});
    }

    // The settings and about windows are announced as dialogs, while the find window counts as a
    // window of its own like the main one.
    EXPECT_EQ(accessibleRole(window_.get()), QAccessible::Window);
    EXPECT_EQ(accessibleRole(&settingsWindow), QAccessible::Dialog);
    EXPECT_EQ(accessibleRole(&aboutWindow), QAccessible::Dialog);
    EXPECT_EQ(accessibleRole(&findWindow), QAccessible::Window);
    EXPECT_EQ(accessibleName(window_.get()), "Pagewren");
    EXPECT_EQ(accessibleName(&settingsWindow), "Settings");
    EXPECT_EQ(accessibleName(&findWindow), "Find");
}

} // namespace
