/*
 * Drives the settings window with mouse, keyboard and clipboard input and checks what follows in
 * three places: the settings record, the list of calls a recording target received, and the
 * messages a recording report collected. The window works on the same record object that the test
 * holds, so a test changes the record first and then calls openFromMainWindow, which loads it into
 * the controls. User input then travels the other way, from control to record and, for colours and
 * font size, on to the target. Tests of the table, the picker and the real main window build their
 * own objects instead of using the fixture.
 */
#include "storage/entry_path.h"
#include "ui/windows/folder_move_offer.h"
#include "ui/windows/settings_window.h"

#include "storage/app_settings.h"
#include "storage/entry_path.h"
#include "ui/handler_guard.h"
#include "ui/widgets/color_picker.h"
#include "ui/widgets/color_table.h"
#include "ui/windows/main_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_report.h"
#include "tests/support/recording_target.h"
#include "tests/support/window_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pagewren::AppSettings;
using pagewren::ColorValue;
using pagewren::testing::controlNamed;
using pagewren::testing::RecordingReport;
using pagewren::testing::RecordingTarget;
using pagewren::testing::TargetCall;

// What a user does with the mouse: open the list and click a row.
void pickRow(QComboBox* box, int row)
{
    // The popup has to be open before the click position is worked out, because the view gets its
    // final size and layout when it is shown.
    box->showPopup();
    QAbstractItemView* view = box->view();
    const QModelIndex index = view->model()->index(row, 0);
    // A long list shows part of its rows at a time. Without scrolling, the rectangle of a row such
    // as 37 could lie outside the viewport and the click would miss it.
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    // ASSERT_FALSE returns from this helper alone, not from the test that called it. It also needs
    // a function returning void, so pickRow cannot hand back a value.
    ASSERT_FALSE(view->isVisible()) << "the list should close after a pick";
}

// Shared setup for the window tests. GoogleTest builds a fresh fixture for each test, so changes
// to the record or recorded calls do not leak from one test into the next.
class SettingsWindowTest : public ::testing::Test {
protected:
    // The report is registered through a global pointer. Members are built before SetUp runs, so
    // this report does not receive anything raised while the form is being constructed.
    void SetUp() override { pagewren::setErrorReport(&report); }
    // Runs before the members are destroyed. Leaving the pointer set would let it outlive the
    // report object it points at.
    void TearDown() override { pagewren::setErrorReport(nullptr); }

    // The controls, found by their numbered names.
    ColorPicker* colorBox(int number) const
    {
        // The number is glued onto the prefix, so 2 looks up "ColorBox2". The temporary string
        // lives until the full expression ends, which is long enough for the pointer from c_str().
        return controlNamed<ColorPicker>(form, ("ColorBox" + std::to_string(number)).c_str());
    }
    QLabel* label(int number) const
    {
        return controlNamed<QLabel>(form, ("Label" + std::to_string(number)).c_str());
    }
    QComboBox* fontSizeBox() const { return controlNamed<QComboBox>(form, "ComboBox1"); }
    QLineEdit* folderField() const { return controlNamed<QLineEdit>(form, "Edit1"); }
    QPushButton* aboutButton() const { return controlNamed<QPushButton>(form, "Button3"); }
    QCheckBox* startInTrayBox() const { return controlNamed<QCheckBox>(form, "CheckBox1"); }
    QPushButton* chooseFolderButton() const
    {
        return controlNamed<QPushButton>(form, "chooseFolderButton");
    }
    QLabel* entryPlaceLabel() const { return controlNamed<QLabel>(form, "entryPlaceLabel"); }

    // A record as a first start leaves it, with indexes the window can show.
    AppSettings settings = pagewren::designedSettings();
    RecordingTarget target;
    RecordingReport report;
    // Must stay below settings and target. Members are built in declaration order and destroyed in
    // reverse, so the two objects the form works with exist before it and outlive it.
    TForm2 form{settings, target};
};

// The row order matters as much as the values: the settings record keeps a row index beside each
// colour, so moving a row would make a stored index select a different colour.
TEST(ColorTable, RowsAreTheNamedColoursInOrderWithTheirStoredNumbers)
{
    struct Row {
        const char* caption;
        std::int32_t stored; // as the settings file writes it
    };
    // Plain colours keep red in the lowest byte and blue in the third, so clRed is 255 and clBlue
    // is 255 * 65536 = 16711680. The negative ones have the top bit set: clBtnFace is -2147483648
    // + 15 = -2147483633. The lowest value is written as a subtraction because 2147483648 does not
    // fit an int before the minus is applied.
    const Row expected[] = {
        {"clBlack", 0},
        {"clMaroon", 128},
        {"clGreen", 32768},
        {"clOlive", 32896},
        {"clNavy", 8388608},
        {"clPurple", 8388736},
        {"clTeal", 8421376},
        {"clGray", 8421504},
        {"clSilver", 12632256},
        {"clRed", 255},
        {"clLime", 65280},
        {"clYellow", 65535},
        {"clBlue", 16711680},
        {"clFuchsia", 16711935},
        {"clAqua", 16776960},
        {"clWhite", 16777215},
        {"clMoneyGreen", 12639424},
        {"clSkyBlue", 15780518},
        {"clCream", 15793151},
        {"clMedGray", 10789024},
        {"clScrollBar", -2147483647 - 1},
        {"clBackground", -2147483647},
        {"clActiveCaption", -2147483646},
        {"clInactiveCaption", -2147483645},
        {"clMenu", -2147483644},
        {"clMenuBar", -2147483618},
        {"clMenuHighlight", -2147483619},
        {"clMenuText", -2147483641},
        {"clWindow", -2147483643},
        {"clWindowFrame", -2147483642},
        {"clWindowText", -2147483640},
        {"clCaptionText", -2147483639},
        {"clActiveBorder", -2147483638},
        {"clInactiveBorder", -2147483637},
        {"clAppWorkspace", -2147483636},
        {"clHighlight", -2147483635},
        {"clHighlightText", -2147483634},
        {"clBtnFace", -2147483633},
        {"clBtnShadow", -2147483632},
        {"clGrayText", -2147483631},
        {"clBtnText", -2147483630},
        {"clInactiveCaptionText", -2147483629},
        {"clBtnHighlight", -2147483628},
        {"cl3DDkShadow", -2147483627},
        {"cl3DLight", -2147483626},
        {"clInfoText", -2147483625},
        {"clInfoBk", -2147483624},
        {"clHotLight", -2147483622},
        {"clGradientActiveCaption", -2147483621},
        {"clGradientInactiveCaption", -2147483620},
        {"clForm", -2147483617},
    };
    // Stops the test on a length mismatch, since the loop below indexes both tables with the same
    // row number and would read past the end of a shorter one.
    ASSERT_EQ(std::size(expected), pagewren::kNamedColors.size());
    ColorPicker picker;
    ASSERT_EQ(picker.count(), static_cast<int>(std::size(expected)));
    for (std::size_t row = 0; row < std::size(expected); ++row) {
        SCOPED_TRACE(expected[row].caption);
        EXPECT_STREQ(pagewren::kNamedColors[row].caption, expected[row].caption);
        EXPECT_EQ(pagewren::kNamedColors[row].value, expected[row].stored);
        EXPECT_EQ(picker.itemText(static_cast<int>(row)).toStdString(), expected[row].caption);
        // colorValue() takes no row and answers for the current one, so the row has to be selected
        // first.
        picker.setRowQuietly(static_cast<int>(row));
        EXPECT_EQ(picker.colorValue(), expected[row].stored);
    }
}

TEST(ColorPickerTest, RowsAreSixteenPixelsHighAndPickOnly)
{
    ColorPicker picker;
    EXPECT_FALSE(picker.isEditable());
    const QAbstractItemView* view = picker.view();
    // The height comes from the delegate's size hint for the first row, so the list does not have
    // to be opened to measure it.
    const QSize row =
        view->itemDelegate()->sizeHint(QStyleOptionViewItem(), view->model()->index(0, 0));
    EXPECT_EQ(row.height(), 16);
}

TEST_F(SettingsWindowTest, PickingAColourActsAtOnceOnTheMainWindowAndTheRecord)
{
    struct Case {
        const char* name;
        int box; // ColorBox1..3
        int row;
        const char* operation;
        // Pointers to members let one loop check three different pairs of record fields:
        // settings.*c.color reads FormColor in the first case and MemoColor in the second.
        ColorValue AppSettings::*color;
        std::int32_t AppSettings::*index;
        ColorValue expectedColor;
    };
    // Rows count from 0 in the order of the colour table, so clRed is row 9, clNavy row 4 and
    // clBtnFace row 37.
    const Case cases[] = {
        {"clRed as form colour", 1, 9, "windowColor", &AppSettings::FormColor,
         &AppSettings::FormColorIndex, 255},
        {"clBtnFace as memo colour", 2, 37, "editorColor", &AppSettings::MemoColor,
         &AppSettings::MemoColorIndex, -2147483633},
        {"clNavy as font colour", 3, 4, "fontColor", &AppSettings::FontColor,
         &AppSettings::FontColorIndex, 8388608},
    };
    form.openFromMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the comparison below sees the calls of this pick alone.
        target.calls.clear();
        pickRow(colorBox(c.box), c.row);
        // Comparing the whole list also fails on a second call, for instance if one pick were
        // handled by two signals.
        EXPECT_EQ(target.calls, (std::vector<TargetCall>{{c.operation, c.expectedColor}}));
        EXPECT_EQ(settings.*c.color, c.expectedColor);
        EXPECT_EQ(settings.*c.index, c.row);
    }
    // Closing the window takes nothing back.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(settings.FormColor, 255);
    EXPECT_EQ(settings.FormColorIndex, 9);
    // The one call left is from the last case, the font colour, because the list was cleared
    // before it. A larger count would mean that closing the window had called the target again.
    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_TRUE(report.messages.empty());
}

// Uses the real main window as the target instead of the recorder, to prove that the call ends in
// painted pixels. Both windows share one record, and the main window is declared first so that it
// outlives the form using its target.
TEST(SettingsWindowOnTheMainWindow, RedFormColourPaintsTheMainWindowAtOnceAndStays)
{
    AppSettings settings = pagewren::designedSettings();
    TForm1 mainWindow(settings);
    mainWindow.show();
    TForm2 form(settings, mainWindow.settingsTarget());
    form.openFromMainWindow();

    // A spot of the main window's own background, not covered by a control.
    QPoint spot(1, 1);
    // Steps diagonally from (1, 1) while a child widget covers the point. childAt returns null
    // where the window's own background shows.
    while (mainWindow.childAt(spot) && spot.x() < mainWindow.width())
        spot += QPoint(1, 1);
    ASSERT_EQ(mainWindow.childAt(spot), nullptr);
    const QColor red(255, 0, 0);
    // The spot must not be red beforehand, or the check after the pick would pass without any
    // repainting. grab() renders the widget at the moment of the call, so no wait for a paint
    // event is needed.
    ASSERT_NE(mainWindow.grab().toImage().pixelColor(spot), red);

    pickRow(controlNamed<ColorPicker>(form, "ColorBox1"), 9);
    EXPECT_EQ(mainWindow.grab().toImage().pixelColor(spot), red);
    form.close();
    EXPECT_EQ(mainWindow.grab().toImage().pixelColor(spot), red);
    EXPECT_EQ(settings.FormColor, 255);
    EXPECT_EQ(settings.FormColorIndex, 9);
}

// A pick is compared with the record, not with what the picker last showed. The second half needs
// a reaction to a click on the row already selected, a case where QComboBox does not emit
// currentIndexChanged.
TEST_F(SettingsWindowTest, RePickingOnlyActsWhenTheRecordHoldsSomethingElse)
{
    form.openFromMainWindow(); // shows lime, row 10, as the record says
    pickRow(colorBox(1), 10);
    EXPECT_TRUE(target.calls.empty());

    // A colour index the list does not have leaves the picker where it was;
    // picking that shown row is then a real change.
    settings.FormColorIndex = 60;
    // Red does not match the lime row still on display, so the test can see the pick replace both
    // the index 60 and the colour 255.
    settings.FormColor = 255;
    form.openFromMainWindow();
    // Confirms the starting point: row 10 is left over from the first opening because 60 is beyond
    // the last row, 50.
    ASSERT_EQ(colorBox(1)->currentIndex(), 10);
    pickRow(colorBox(1), 10);
    EXPECT_EQ(target.calls, (std::vector<TargetCall>{{"windowColor", 65280}}));
    EXPECT_EQ(settings.FormColorIndex, 10);
    EXPECT_EQ(settings.FormColor, 65280);
}

TEST_F(SettingsWindowTest, KeyboardChangesOfAPickerCount)
{
    form.openFromMainWindow();
    // The key goes to the closed picker, so the selection moves one row, from 28 to 29, without
    // the list being opened.
    QTest::keyClick(colorBox(2), Qt::Key_Down); // clWindow -> clWindowFrame
    EXPECT_EQ(target.calls, (std::vector<TargetCall>{{"editorColor", -2147483642}}));
    EXPECT_EQ(settings.MemoColorIndex, 29);
}

// Setting a combo box from code emits change signals just as a user's choice can. If those reached
// the handlers, merely opening the window would overwrite the record and repaint the main window.
TEST_F(SettingsWindowTest, OpeningFillsTheControlsWithoutFiringAnyHandler)
{
    settings.FormColorIndex = 9;
    settings.MemoColorIndex = 37;
    settings.FontColorIndex = 50;
    // The list starts at 10, so index 6 stands for size 16. FontSize itself is left at 10 to make
    // the mismatch visible at the end.
    settings.FontSizeIndex = 6;
    form.openFromMainWindow();
    EXPECT_EQ(colorBox(1)->currentIndex(), 9);
    EXPECT_EQ(colorBox(2)->currentIndex(), 37);
    EXPECT_EQ(colorBox(3)->currentIndex(), 50);
    EXPECT_EQ(fontSizeBox()->currentText(), "16");
    EXPECT_TRUE(target.calls.empty());
    // The record's colours stay as they were even where they do not match the rows.
    EXPECT_EQ(settings.FormColor, 65280);
    EXPECT_EQ(settings.FontSize, 10);
}

// An index from the record is checked against the list before use. That matters for -1 in
// particular, which QComboBox would take as a request to clear the selection.
TEST_F(SettingsWindowTest, PositionsOutsideTheListsAreIgnored)
{
    // First opening: nothing valid to show yet.
    settings.FormColorIndex = 51;
    // The four values cover both ends: 51 is one past the last colour row, -1 lies just below the
    // first, 40000 is far outside, and 40 is beyond the last size row, 12.
    settings.MemoColorIndex = -1;
    settings.FontColorIndex = 40000;
    settings.FontSizeIndex = 40;
    const AppSettings before = settings;
    form.openFromMainWindow();
    EXPECT_EQ(colorBox(1)->currentIndex(), 0);
    EXPECT_EQ(colorBox(2)->currentIndex(), 0);
    EXPECT_EQ(colorBox(3)->currentIndex(), 0);
    EXPECT_EQ(fontSizeBox()->currentText(), "ComboBox1");
    // Opening must not correct the record either: the unusable indexes are still there afterwards.
    EXPECT_EQ(settings, before);

    // Later openings keep the previous choice.
    settings.FormColorIndex = 12;
    // Valid indexes are shown first, row 12 and size 10 + 2 = 12, so that the next opening has an
    // earlier choice to keep.
    settings.FontSizeIndex = 2;
    form.openFromMainWindow();
    settings.FormColorIndex = -5;
    settings.FontSizeIndex = 40;
    form.openFromMainWindow();
    EXPECT_EQ(colorBox(1)->currentIndex(), 12);
    EXPECT_EQ(fontSizeBox()->currentText(), "12");
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(SettingsWindowTest, PickingAFontSizeFromTheList)
{
    form.openFromMainWindow();
    pickRow(fontSizeBox(), 6);
    EXPECT_EQ(settings.FontSize, 16);
    EXPECT_EQ(settings.FontSizeIndex, 6);
    // A pick in an editable combo box changes both its index and its text. The target must still
    // hear of the new size once.
    EXPECT_EQ(target.calls, (std::vector<TargetCall>{{"fontSize", 16}}));
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(SettingsWindowTest, TypedFontSizesApplyFromOneToTwoHundredAndNothingElseCounts)
{
    struct Case {
        const char* typed;
        bool applied;
        std::int32_t size;
        std::int32_t index;
    };
    // Sizes 10 to 22 are in the list and get index size - 10, so 22 gives 12; other accepted sizes
    // get -1. "$10" is read as hexadecimal, hence 16 and row 6. A leading blank is accepted, a
    // trailing one is not, and the last case is too large for 32 bits. The numbers in rejected
    // cases are not read.
    const Case cases[] = {
        {"16", true, 16, 6},    {"22", true, 22, 12},         {"1", true, 1, -1},
        {"200", true, 200, -1}, {"30", true, 30, -1},         {"$10", true, 16, 6},
        {" 12", true, 12, 2},   {"0", false, 0, 0},           {"201", false, 0, 0},
        {"-12", false, 0, 0},   {"12 ", false, 0, 0},         {"abc", false, 0, 0},
        {"", false, 0, 0},      {"99999999999", false, 0, 0},
    };
    form.openFromMainWindow();
    QLineEdit* field = fontSizeBox()->lineEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Put back before each edit, so a rejected text can be told from an accepted one: 10 and 0
        // must survive it.
        settings.FontSize = 10;
        settings.FontSizeIndex = 0;
        target.calls.clear();
        // One edit replacing the whole text, as a paste over a selection does.
        field->selectAll();
        field->insert(QString::fromLatin1(c.typed));
        // Makes sure the field took the text unchanged; otherwise a case could pass on the
        // strength of some other text.
        ASSERT_EQ(field->text(), QString::fromLatin1(c.typed));
        if (c.applied) {
            EXPECT_EQ(settings.FontSize, c.size);
            EXPECT_EQ(settings.FontSizeIndex, c.index);
            EXPECT_EQ(target.calls, (std::vector<TargetCall>{{"fontSize", c.size}}));
        } else {
            EXPECT_EQ(settings.FontSize, 10);
            EXPECT_EQ(settings.FontSizeIndex, 0);
            EXPECT_TRUE(target.calls.empty());
        }
    }
    EXPECT_TRUE(report.messages.empty());
}

// Half-typed text passes through the same handler as finished text, so unusable input has to be
// ignored silently instead of being reported at each key.
TEST_F(SettingsWindowTest, TypingKeyByKeyNeverReportsAnError)
{
    form.openFromMainWindow();
    QLineEdit* field = fontSizeBox()->lineEdit();
    field->selectAll();
    QTest::keyClicks(field, "q1");
    EXPECT_EQ(settings.FontSize, 10) << "\"q1\" is not a number";
    field->selectAll();
    QTest::keyClicks(field, "18");
    EXPECT_EQ(settings.FontSize, 18);
    EXPECT_EQ(settings.FontSizeIndex, 8);
    EXPECT_TRUE(report.messages.empty());

    // After a size the list does not have, picking the row the list still
    // points at applies that row again.
    field->selectAll();
    QTest::keyClicks(field, "40");
    ASSERT_EQ(settings.FontSizeIndex, -1);
    // By default an editable QComboBox adds the typed text to its list on Return. The count of 13
    // below shows that this does not happen here.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(fontSizeBox()->count(), 13) << "a typed size is not a new list item";
    EXPECT_EQ(settings.FontSize, 40);
    // The box keeps a current row even though the record says -1. The row is read, not assumed,
    // and the expected size follows from it as 10 + row.
    const int shownRow = fontSizeBox()->currentIndex();
    ASSERT_GE(shownRow, 0);
    pickRow(fontSizeBox(), shownRow);
    EXPECT_EQ(settings.FontSizeIndex, shownRow);
    EXPECT_EQ(settings.FontSize, 10 + shownRow);
    // Looks at the last call alone, because the sizes typed earlier have already left their own
    // calls in the list.
    EXPECT_EQ(target.calls.back(), (TargetCall{"fontSize", 10 + shownRow}));
}

// Trimming removes control characters as well as blanks, at both ends: the second case loses a
// tab, a line break and the bytes 1 and 31.
TEST_F(SettingsWindowTest, OpeningTrimsTheFolderAndStoresItBack)
{
    struct Case {
        std::string stored;
        std::string expected;
    };
    const Case cases[] = {
        {"/home/ann/diary/ ", "/home/ann/diary/"},
        {"\t \r\n/home/ann/diary/\x01\x1f", "/home/ann/diary/"},
        {"pagewren_files/", "pagewren_files/"},
        // Not valid UTF-8: the bytes survive, only the blanks go.
        {std::string("/home/ann/d\xE9j\xE0/ "), std::string("/home/ann/d\xE9j\xE0/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.DiaryFolder = c.stored;
        // A new window for each case starts with an empty folder field, so nothing shown for the
        // previous case can affect the result.
        TForm2 fresh(settings, target);
        fresh.openFromMainWindow();
        // Compares raw bytes. Text that is not valid UTF-8 loses its bytes on the way into a
        // QString, so the trimmed folder cannot be read back from the field; it has to be cut from
        // the stored string itself.
        EXPECT_EQ(settings.DiaryFolder, c.expected);
        EXPECT_EQ(controlNamed<QLineEdit>(fresh, "Edit1")->text(),
                  QString::fromStdString(c.expected));
    }
}

TEST_F(SettingsWindowTest, TypedFolderGoesIntoTheRecordAsTypedWithNothingAdded)
{
    // Saving glues the year onto the folder as it stands ("/home/ann/notes2012/..."):
    // the window must not add the "/" the user left out.
    settings.DiaryFolder = "/home/ann/diary/";
    form.openFromMainWindow();

    folderField()->selectAll();
    // keyClicks sends one character at a time, so the record is rewritten as the text grows and
    // holds the full folder after the last key.
    QTest::keyClicks(folderField(), "/home/ann/notes");
    EXPECT_EQ(settings.DiaryFolder, "/home/ann/notes");

    // A trailing blank typed by the user stays in the field; the record holds
    // the folder as it will be written.
    QTest::keyClick(folderField(), Qt::Key_Space);
    EXPECT_EQ(folderField()->text(), "/home/ann/notes ");
    EXPECT_EQ(settings.DiaryFolder, "/home/ann/notes");
}

// Where today's entry goes, as the rule glues it: a folder typed without
// "/" shows the sibling folder it really leads to before anything is saved.
TEST_F(SettingsWindowTest, FolderPreviewFollowsTypingWithAndWithoutTheSlash)
{
    const QDate today = QDate::currentDate();
    const QString year = QString::number(today.year());
    // Uses the same function that names the month folders, so the expectation does not depend on
    // how a month is spelled.
    const QString month = QString::fromStdString(pagewren::monthFolderName(today.month()));
    form.openFromMainWindow();
    int folderChanges = 0;
    QObject::connect(&form, &TForm2::diaryFolderChanged, [&] { ++folderChanges; });
    struct Case {
        const char* typed;
        QString shown;
    };
    // With the year 2026, "/home/me/diary" leads to "/home/me/diary2026/" while "/home/me/diary/"
    // leads to "/home/me/diary/2026/". A relative or empty folder is resolved against the current
    // directory.
    const Case cases[] = {
        {"/home/me/diary", "/home/me/diary" + year + "/" + month + "/"},
        {"/home/me/diary/", "/home/me/diary/" + year + "/" + month + "/"},
        {"", QDir::currentPath() + "/" + year + "/" + month + "/"},
        {"notes/", QDir::currentPath() + "/notes/" + year + "/" + month + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        folderField()->clear();
        QTest::keyClicks(folderField(), QString::fromUtf8(c.typed));
        // The tooltip is checked for the exact text because it holds the whole path even when the
        // label has to shorten it.
        EXPECT_EQ(entryPlaceLabel()->toolTip(), "Entries go to " + c.shown);
        // The label shows it whole when it fits, else with its middle cut.
        const QString label = entryPlaceLabel()->text();
        EXPECT_TRUE(label == "Entries go to " + c.shown || label.contains(QChar(0x2026)))
            << label.toStdString();
    }
    // The exact number depends on how many edits the typing makes, so the test asks just for the
    // signal to have been sent.
    EXPECT_GT(folderChanges, 0);
}

TEST_F(SettingsWindowTest, ChosenFolderIsStoredEndingInSlashAndCancellingChangesNothing)
{
    settings.DiaryFolder = "/home/ann/diary";
    form.openFromMainWindow();
    QString askedFrom;
    QString answer = QStringLiteral("/home/ann/chosen diary");
    // The chooser takes the place of the folder dialog. It captures answer by reference, so
    // assigning to that variable later changes what the next click gets.
    form.setFolderChooser([&](const QString& start) {
        askedFrom = start;
        return answer;
    });
    QTest::mouseClick(chooseFolderButton(), Qt::LeftButton);
    EXPECT_EQ(askedFrom, "/home/ann/diary");
    EXPECT_EQ(settings.DiaryFolder, "/home/ann/chosen diary/");
    EXPECT_EQ(folderField()->text(), "/home/ann/chosen diary/");

    // The root already ends in a slash and must stay "/" instead of becoming "//".
    answer = QStringLiteral("/");
    QTest::mouseClick(chooseFolderButton(), Qt::LeftButton);
    EXPECT_EQ(settings.DiaryFolder, "/");

    answer.clear(); // the dialog was cancelled
    QTest::mouseClick(chooseFolderButton(), Qt::LeftButton);
    EXPECT_EQ(settings.DiaryFolder, "/");
    EXPECT_TRUE(report.messages.empty());
}

// A new folder settled while the old one holds entries: Choose... (or the
// window's close, after typing) offers the move once; each answer does what
// it says, and a move that fails moves nothing and says why.
TEST_F(SettingsWindowTest, SettlingOnANewFolderOffersToMoveTheEntries)
{
    using Answer = FolderMoveOffer::Answer;
    // movedThere and folderIsNew are separate because starting empty switches the folder while the
    // entry stays behind. When a move fails both are false: the record goes back to the old
    // folder.
    const struct {
        const char* name;
        Answer answer;
        bool byClosing;
        bool newFolderIsAFile;
        bool movedThere;
        bool folderIsNew;
        std::size_t reports;
    } cases[] = {
        {"move, chosen", Answer::Move, false, false, true, true, 0},
        {"move, typed and closed", Answer::Move, true, false, true, true, 0},
        {"start empty", Answer::StartEmpty, false, false, false, true, 0},
        {"leave as it was", Answer::LeaveAsIs, false, false, false, false, 0},
        {"the move fails", Answer::Move, false, true, false, false, 1},
    };
    const pagewren::EntryDate day{2026, 9, 5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report.messages.clear();
        // Declared inside the loop so that each case gets its own directory and no entry from an
        // earlier case is found there.
        pagewren::testing::TempDir dir;
        const std::string oldFolder = dir.path() + "/old/";
        const std::string newFolder = dir.path() + "/new/";
        // The old folder needs an entry in it, since the offer is made just when there is
        // something to move.
        pagewren::testing::writeBytes(pagewren::entryPath(oldFolder, day), "an entry\r\n");
        // A plain file named "new" occupies the place of the folder, so the folder cannot be
        // created and the move has to fail.
        if (c.newFolderIsAFile)
            pagewren::testing::writeBytes(dir.path() + "/new", "a file where the folder goes");
        TForm2 window(settings, target);
        settings.DiaryFolder = oldFolder;
        // Opening comes after the record is set, because this is when the window learns which
        // folder counts as the old one.
        window.openFromMainWindow();
        std::vector<std::pair<QString, QString>> asked;
        // Replaces the question to the user with a recorder that notes both folders and gives the
        // answer of the case.
        window.folderMoveOffer().setQuestion([&](const QString& from, const QString& to) {
            asked.emplace_back(from, to);
            return c.answer;
        });
        if (c.byClosing) {
            controlNamed<QLineEdit>(window, "Edit1")->setText(QString::fromStdString(newFolder));
            EXPECT_TRUE(asked.empty()) << "asked while typing";
            window.close();
        } else {
            window.setFolderChooser([&](const QString&) {
                // Drops the final slash, as a folder dialog returns paths without one. The checks
                // below expect it to be back in the record and in the question.
                return QString::fromStdString(newFolder.substr(0, newFolder.size() - 1));
            });
            QTest::mouseClick(controlNamed<QPushButton>(window, "chooseFolderButton"),
                              Qt::LeftButton);
            window.close(); // settled already: not asked again
        }
        // Has to stop the case on failure, because the next line reads the first element.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], std::make_pair(QString::fromStdString(oldFolder),
                                           QString::fromStdString(newFolder)));
        EXPECT_EQ(settings.DiaryFolder, c.folderIsNew ? newFolder : oldFolder);
        // Together with the next line this shows that the entry is in exactly one of the two
        // places: not copied, and not lost.
        EXPECT_EQ(pagewren::testing::exists(pagewren::entryPath(newFolder, day)), c.movedThere);
        EXPECT_EQ(pagewren::testing::exists(pagewren::entryPath(oldFolder, day)), !c.movedThere);
        EXPECT_EQ(report.messages.size(), c.reports);
        if (c.reports == 1) {
            EXPECT_NE(report.messages[0].find("Nothing was moved"), std::string::npos)
                << report.messages[0];
        }
    }
}

TEST_F(SettingsWindowTest, FolderFieldDropsLineBreaksAndTheRecordIsWhatWillBeWritten)
{
    // Goes through the real clipboard and the paste key, so the field's own handling of pasted
    // text is what gets tested.
    const auto paste = [this](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(folderField(), Qt::Key_V, Qt::ControlModifier);
    };
    struct Case {
        const char* name;
        QString before;
        int caret;
        QString pasted;
        QString field;
        int caretAfter;
        std::string record;
    };
    // The caret ends after the characters that were kept. In "into the middle" it starts at 6,
    // "ann" adds three and the dropped break adds none, giving 9. With blanks at both ends the
    // field keeps all 9 characters while the record gets the trimmed 7.
    const Case cases[] = {
        {"LF inside", "", 0, "a\n2026/", "a2026/", 6, "a2026/"},
        {"every kind of break", "", 0, "\r\n/tmp/x\r/\n\r\n", "/tmp/x/", 7, "/tmp/x/"},
        {"blanks at both ends", "", 0, " /tmp/x/ ", " /tmp/x/ ", 9, "/tmp/x/"},
        {"into the middle", "/home//", 6, "ann\n", "/home/ann/", 9, "/home/ann/"},
        {"blanks inside stay", "", 0, "/tmp/my diary\t2/", "/tmp/my diary\t2/", 16,
         "/tmp/my diary\t2/"},
    };
    form.openFromMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folderField()->setText(c.before);
        // Must follow setText, which moves the caret to the end of the text.
        folderField()->setCursorPosition(c.caret);
        paste(c.pasted);
        EXPECT_EQ(folderField()->text(), c.field);
        EXPECT_EQ(folderField()->cursorPosition(), c.caretAfter);
        EXPECT_EQ(settings.DiaryFolder, c.record);
    }

    // Typing goes on at the caret, blanks included.
    folderField()->setText(QString());
    paste(QStringLiteral("/tmp/a\nb"));
    // After the space the record briefly lacks it, as a trailing blank. It returns with the next
    // letter because the record is derived anew from the whole field.
    QTest::keyClicks(folderField(), QStringLiteral(" c/"));
    EXPECT_EQ(folderField()->text(), "/tmp/ab c/");
    EXPECT_EQ(settings.DiaryFolder, "/tmp/ab c/");
    EXPECT_TRUE(report.messages.empty());
}

// The comparison is exact, so "MinimizedInTray" does not tick the box. Changing the box from code
// runs its handler, which is why the odd value is replaced in that case but survives when the box
// is already clear.
TEST_F(SettingsWindowTest, StartModeBoxFollowsTheRecordAndFiresOnlyWhenItChanges)
{
    struct Case {
        const char* startMode;
        bool ticked;
        const char* afterwards;
    };
    // Run in order: each opening starts from the box the previous one left.
    const Case cases[] = {
        {"normal", false, "normal"},                  // box already clear: fires nothing
        {"sideways", false, "sideways"},              // still clear: an odd value is kept
        {"minimizedintray", true, "minimizedintray"}, // ticks the box
        {"MinimizedInTray", false, "normal"},         // clears it: the handler writes "normal"
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startMode);
        settings.StartMode = c.startMode;
        form.openFromMainWindow();
        EXPECT_EQ(startInTrayBox()->isChecked(), c.ticked);
        EXPECT_EQ(settings.StartMode, c.afterwards);
    }

    // The last case left the box clear, so the first click ticks it and the second clears it
    // again.
    QTest::mouseClick(startInTrayBox(), Qt::LeftButton);
    EXPECT_EQ(settings.StartMode, "minimizedintray");
    QTest::mouseClick(startInTrayBox(), Qt::LeftButton);
    EXPECT_EQ(settings.StartMode, "normal");
    EXPECT_TRUE(target.calls.empty());
}

// The window is not opened here, so these are the texts from construction. That is why the size
// box still reads "ComboBox1" and the folder field is empty.
TEST_F(SettingsWindowTest, ControlsCarryTheirTextsInTabOrder)
{
    EXPECT_EQ(form.windowTitle(), "Settings");
    EXPECT_EQ(label(1)->text(), "Form color");
    EXPECT_EQ(label(2)->text(), "Memo color");
    EXPECT_EQ(label(3)->text(), "Font color");
    EXPECT_EQ(label(4)->text(), "Font size");
    EXPECT_EQ(label(5)->text(),
              "Location of diary files folder full path with / at the end of line");
    EXPECT_EQ(aboutButton()->text(), "about");
    EXPECT_EQ(startInTrayBox()->text(), "Start pagewren minimized in tray");
    EXPECT_FALSE(startInTrayBox()->isChecked());
    EXPECT_EQ(folderField()->text(), "");
    EXPECT_EQ(fontSizeBox()->currentText(), "ComboBox1");
    QStringList items;
    for (int row = 0; row < fontSizeBox()->count(); ++row)
        items << fontSizeBox()->itemText(row);
    EXPECT_EQ(items.join(','), "10,11,12,13,14,15,16,17,18,19,20,21,22");

    // Every label fits on the window.
    for (const QLabel* label :
         {label(1), label(2), label(3), label(4), label(5), entryPlaceLabel()})
        EXPECT_TRUE(form.rect().contains(label->geometry())) << label->text().toStdString();

    const std::vector<QWidget*> expected{colorBox(1),   colorBox(2),     colorBox(3),
                                         fontSizeBox(), folderField(),   chooseFolderButton(),
                                         aboutButton(), startInTrayBox()};
    std::vector<QWidget*> order;
    QWidget* next = colorBox(1);
    // The focus chain is a ring that also holds widgets outside the expected list. Those are
    // skipped, and the walk ends when it is back at the first colour box.
    do {
        if (std::find(expected.begin(), expected.end(), next) != expected.end())
            order.push_back(next);
        next = next->nextInFocusChain();
    } while (next != colorBox(1));
    EXPECT_EQ(order, expected);
}

TEST_F(SettingsWindowTest, FixedSizeWindowCentredEachTimeItIsShownAndClosingOnlyHides)
{
    EXPECT_EQ(form.size(), QSize(417, 353));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.testAttribute(Qt::WA_QuitOnClose));

    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    form.openFromMainWindow();
    // Allows two pixels in total, since halving odd widths and heights can round the two centres
    // differently.
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2);

    form.move(10, 10);
    form.openFromMainWindow(); // already showing: stays where the user put it
    EXPECT_EQ(form.pos(), QPoint(10, 10));

    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    // The form is a member of the fixture, so Qt must not delete it on close; the reopening below
    // relies on the same object.
    EXPECT_FALSE(form.testAttribute(Qt::WA_DeleteOnClose)) << "closing must not destroy the window";
    // Having been hidden, the window is centred again and the position (10, 10) is forgotten.
    form.openFromMainWindow();
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2);
}

TEST_F(SettingsWindowTest, AboutButtonAsksForTheAboutWindow)
{
    // The window just emits a signal, so the test needs no about window; the spy counts the
    // emissions.
    QSignalSpy asked(&form, &TForm2::aboutRequested);
    form.openFromMainWindow();
    QTest::mouseClick(aboutButton(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(form.isVisible());
}

// Escape closes the settings window from any of its controls that leaves the
// key alone, as it closes the Find window.
TEST_F(SettingsWindowTest, EscapeClosesTheWindow)
{
    form.openFromMainWindow();
    ASSERT_TRUE(form.isVisible());
    // The key is sent to a child control, not to the window. It works because the field does not
    // consume Escape and Qt passes an unhandled key on to the parent.
    QTest::keyClick(folderField(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    form.openFromMainWindow();
    QTest::keyClick(aboutButton(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
