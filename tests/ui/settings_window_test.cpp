#include "ui/settings_window.h"

#include "storage/app_settings.h"
#include "storage/entry_store.h"
#include "ui/about_window.h"
#include "ui/color_picker.h"
#include "ui/color_table.h"
#include "ui/handler_guard.h"
#include "ui/main_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/recording_report.h"
#include "tests/support/recording_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using pagewren::AppSettings;
using pagewren::ColorValue;
using pagewren::testing::RecordingReport;
using pagewren::testing::RecordingTarget;
using pagewren::testing::TargetCall;

// What a user does with the mouse: open the list and click a row.
void pickRow(QComboBox* box, int row)
{
    box->showPopup();
    QAbstractItemView* view = box->view();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_FALSE(view->isVisible()) << "the list should close after a pick";
}

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { pagewren::setErrorReport(&report); }
    void TearDown() override { pagewren::setErrorReport(nullptr); }

    // A record as a first start leaves it, with indexes the window can show.
    AppSettings settings = pagewren::designedSettings();
    RecordingTarget target;
    RecordingReport report;
    TForm2 form{settings, target};
};

TEST(ColorTable, RowsAreTheNamedColoursInOrderWithTheirStoredNumbers)
{
    struct Row {
        const char* caption;
        std::int32_t stored; // as the settings file writes it
    };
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
    ASSERT_EQ(std::size(expected), pagewren::kNamedColors.size());
    ColorPicker picker;
    ASSERT_EQ(picker.count(), static_cast<int>(std::size(expected)));
    for (std::size_t row = 0; row < std::size(expected); ++row) {
        SCOPED_TRACE(expected[row].caption);
        EXPECT_STREQ(pagewren::kNamedColors[row].caption, expected[row].caption);
        EXPECT_EQ(pagewren::kNamedColors[row].value, expected[row].stored);
        EXPECT_EQ(picker.itemText(static_cast<int>(row)).toStdString(), expected[row].caption);
        picker.setRowQuietly(static_cast<int>(row));
        EXPECT_EQ(picker.colorValue(), expected[row].stored);
    }
}

TEST(ColorPickerTest, RowsAreSixteenPixelsHighAndPickOnly)
{
    ColorPicker picker;
    EXPECT_FALSE(picker.isEditable());
    const QAbstractItemView* view = picker.view();
    const QSize row = view->itemDelegate()->sizeHint(QStyleOptionViewItem(),
                                                     view->model()->index(0, 0));
    EXPECT_EQ(row.height(), 16);
}

TEST_F(SettingsWindowTest, PickingAColourActsAtOnceOnTheMainWindowAndTheRecord)
{
    struct Case {
        const char* name;
        ColorPicker* TForm2::*picker;
        int row;
        const char* operation;
        ColorValue AppSettings::*color;
        std::int32_t AppSettings::*index;
        ColorValue expectedColor;
    };
    const Case cases[] = {
        {"clRed as form colour", &TForm2::ColorBox1, 9, "windowColor", &AppSettings::FormColor,
         &AppSettings::FormColorIndex, 255},
        {"clBtnFace as memo colour", &TForm2::ColorBox2, 37, "editorColor",
         &AppSettings::MemoColor, &AppSettings::MemoColorIndex, -2147483633},
        {"clNavy as font colour", &TForm2::ColorBox3, 4, "fontColor", &AppSettings::FontColor,
         &AppSettings::FontColorIndex, 8388608},
    };
    form.openFromMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.calls.clear();
        pickRow(form.*c.picker, c.row);
        EXPECT_EQ(target.calls, (std::vector<TargetCall>{{c.operation, c.expectedColor}}));
        EXPECT_EQ(settings.*c.color, c.expectedColor);
        EXPECT_EQ(settings.*c.index, c.row);
    }
    // Closing the window takes nothing back.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(settings.FormColor, 255);
    EXPECT_EQ(settings.FormColorIndex, 9);
    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_TRUE(report.messages.empty());
}

TEST(SettingsWindowOnTheMainWindow, RedFormColourPaintsTheMainWindowAtOnceAndStays)
{
    AppSettings settings = pagewren::designedSettings();
    TForm1 mainWindow(settings);
    mainWindow.show();
    TForm2 form(settings, mainWindow);
    form.openFromMainWindow();

    // A spot of the main window's own background, not covered by a control.
    QPoint spot(1, 1);
    while (mainWindow.childAt(spot) && spot.x() < mainWindow.width())
        spot += QPoint(1, 1);
    ASSERT_EQ(mainWindow.childAt(spot), nullptr);
    const QColor red(255, 0, 0);
    ASSERT_NE(mainWindow.grab().toImage().pixelColor(spot), red);

    pickRow(form.ColorBox1, 9);
    EXPECT_EQ(mainWindow.grab().toImage().pixelColor(spot), red);
    form.close();
    EXPECT_EQ(mainWindow.grab().toImage().pixelColor(spot), red);
    EXPECT_EQ(settings.FormColor, 255);
    EXPECT_EQ(settings.FormColorIndex, 9);
}

TEST_F(SettingsWindowTest, RePickingOnlyActsWhenTheRecordHoldsSomethingElse)
{
    form.openFromMainWindow(); // shows lime, row 10, as the record says
    pickRow(form.ColorBox1, 10);
    EXPECT_TRUE(target.calls.empty());

    // A colour index the list does not have leaves the picker where it was;
    // picking that shown row is then a real change.
    settings.FormColorIndex = 60;
    settings.FormColor = 255;
    form.openFromMainWindow();
    ASSERT_EQ(form.ColorBox1->currentIndex(), 10);
    pickRow(form.ColorBox1, 10);
    EXPECT_EQ(target.calls, (std::vector<TargetCall>{{"windowColor", 65280}}));
    EXPECT_EQ(settings.FormColorIndex, 10);
    EXPECT_EQ(settings.FormColor, 65280);
}

TEST_F(SettingsWindowTest, KeyboardChangesOfAPickerCount)
{
    form.openFromMainWindow();
    QTest::keyClick(form.ColorBox2, Qt::Key_Down); // clWindow -> clWindowFrame
    EXPECT_EQ(target.calls, (std::vector<TargetCall>{{"editorColor", -2147483642}}));
    EXPECT_EQ(settings.MemoColorIndex, 29);
}

TEST_F(SettingsWindowTest, OpeningFillsTheControlsWithoutFiringAnyHandler)
{
    settings.FormColorIndex = 9;
    settings.MemoColorIndex = 37;
    settings.FontColorIndex = 50;
    settings.FontSizeIndex = 6;
    form.openFromMainWindow();
    EXPECT_EQ(form.ColorBox1->currentIndex(), 9);
    EXPECT_EQ(form.ColorBox2->currentIndex(), 37);
    EXPECT_EQ(form.ColorBox3->currentIndex(), 50);
    EXPECT_EQ(form.ComboBox1->currentText(), "16");
    EXPECT_TRUE(target.calls.empty());
    // The record's colours stay as they were even where they do not match the rows.
    EXPECT_EQ(settings.FormColor, 65280);
    EXPECT_EQ(settings.FontSize, 10);
}

TEST_F(SettingsWindowTest, PositionsOutsideTheListsAreIgnored)
{
    // First opening: nothing valid to show yet.
    settings.FormColorIndex = 51;
    settings.MemoColorIndex = -1;
    settings.FontColorIndex = 40000;
    settings.FontSizeIndex = 40;
    const AppSettings before = settings;
    form.openFromMainWindow();
    EXPECT_EQ(form.ColorBox1->currentIndex(), 0);
    EXPECT_EQ(form.ColorBox2->currentIndex(), 0);
    EXPECT_EQ(form.ColorBox3->currentIndex(), 0);
    EXPECT_EQ(form.ComboBox1->currentText(), "ComboBox1");
    EXPECT_EQ(settings, before);

    // Later openings keep the previous choice.
    settings.FormColorIndex = 12;
    settings.FontSizeIndex = 2;
    form.openFromMainWindow();
    settings.FormColorIndex = -5;
    settings.FontSizeIndex = 40;
    form.openFromMainWindow();
    EXPECT_EQ(form.ColorBox1->currentIndex(), 12);
    EXPECT_EQ(form.ComboBox1->currentText(), "12");
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(SettingsWindowTest, PickingAFontSizeFromTheList)
{
    form.openFromMainWindow();
    pickRow(form.ComboBox1, 6);
    EXPECT_EQ(settings.FontSize, 16);
    EXPECT_EQ(settings.FontSizeIndex, 6);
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
    const Case cases[] = {
        {"16", true, 16, 6},      {"22", true, 22, 12},   {"1", true, 1, -1},
        {"200", true, 200, -1},   {"30", true, 30, -1},   {"$10", true, 16, 6},
        {" 12", true, 12, 2},     {"0", false, 0, 0},     {"201", false, 0, 0},
        {"-12", false, 0, 0},     {"12 ", false, 0, 0},   {"abc", false, 0, 0},
        {"", false, 0, 0},        {"99999999999", false, 0, 0},
    };
    form.openFromMainWindow();
    QLineEdit* field = form.ComboBox1->lineEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        settings.FontSize = 10;
        settings.FontSizeIndex = 0;
        target.calls.clear();
        // One edit replacing the whole text, as a paste over a selection does.
        field->selectAll();
        field->insert(QString::fromLatin1(c.typed));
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

TEST_F(SettingsWindowTest, TypingKeyByKeyNeverReportsAnError)
{
    form.openFromMainWindow();
    QLineEdit* field = form.ComboBox1->lineEdit();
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
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(form.ComboBox1->count(), 13) << "a typed size is not a new list item";
    EXPECT_EQ(settings.FontSize, 40);
    const int shownRow = form.ComboBox1->currentIndex();
    ASSERT_GE(shownRow, 0);
    pickRow(form.ComboBox1, shownRow);
    EXPECT_EQ(settings.FontSizeIndex, shownRow);
    EXPECT_EQ(settings.FontSize, 10 + shownRow);
    EXPECT_EQ(target.calls.back(), (TargetCall{"fontSize", 10 + shownRow}));
}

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
        TForm2 fresh(settings, target);
        fresh.openFromMainWindow();
        EXPECT_EQ(settings.DiaryFolder, c.expected);
        EXPECT_EQ(fresh.Edit1->text(), QString::fromStdString(c.expected));
    }
}

TEST_F(SettingsWindowTest, TypedFolderIsUsedAsTypedAndDecidesWhereTheNextSaveGoes)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string base = home.path().toStdString() + "/";
    settings.DiaryFolder = base + "diary/";
    form.openFromMainWindow();

    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, QString::fromStdString(base + "notes"));
    ASSERT_EQ(settings.DiaryFolder, base + "notes");

    class TextView : public pagewren::EntryView {
    public:
        void clearText() override {}
        void setLoadedText(const std::string&) override {}
        std::string text() const override { return "hello"; }
        void hideSaveConfirmation() override {}
        void showSaveConfirmation(const std::string&) override {}
    } view;
    pagewren::saveEntry(settings.DiaryFolder, {2012, 9, 23}, view);

    const std::filesystem::path written = base + "notes2012/09-september/2012-09-23.txt";
    std::ifstream file(written, std::ios::binary);
    ASSERT_TRUE(file) << written;
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, "hello\r\n");
    EXPECT_FALSE(std::filesystem::exists(base + "notes/2012"));

    // A trailing blank typed by the user stays in the field; the record holds
    // the folder as it will be written.
    QTest::keyClick(form.Edit1, Qt::Key_Space);
    EXPECT_EQ(form.Edit1->text(), QString::fromStdString(base + "notes "));
    EXPECT_EQ(settings.DiaryFolder, base + "notes");
}

TEST_F(SettingsWindowTest, FolderFieldDropsLineBreaksAndTheRecordIsWhatWillBeWritten)
{
    const auto paste = [this](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(form.Edit1, Qt::Key_V, Qt::ControlModifier);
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
    const Case cases[] = {
        {"LF inside", "", 0, "a\n2026/", "a2026/", 6, "a2026/"},
        {"every kind of break", "", 0, "\r\n/tmp/x\r/\n\r\n", "/tmp/x/", 7, "/tmp/x/"},
        {"blanks at both ends", "", 0, " /tmp/x/ ", " /tmp/x/ ", 9, "/tmp/x/"},
        {"into the middle", "/home//", 6, "ann\n", "/home/ann/", 9, "/home/ann/"},
        {"blanks inside stay", "", 0, "/tmp/my diary\t2/", "/tmp/my diary\t2/", 16,
         "/tmp/my diary\t2/"},
    };
    form.openFromMainWindow();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("settings.txt").toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.Edit1->setText(c.before);
        form.Edit1->setCursorPosition(c.caret);
        paste(c.pasted);
        EXPECT_EQ(form.Edit1->text(), c.field);
        EXPECT_EQ(form.Edit1->cursorPosition(), c.caretAfter);
        EXPECT_EQ(settings.DiaryFolder, c.record);

        pagewren::writeSettings(settings, file);
        AppSettings readBack;
        RecordingTarget ignored;
        pagewren::readSettings(readBack, ignored, file);
        EXPECT_EQ(readBack.DiaryFolder, settings.DiaryFolder);
    }

    // Typing goes on at the caret, blanks included.
    form.Edit1->setText(QString());
    paste(QStringLiteral("/tmp/a\nb"));
    QTest::keyClicks(form.Edit1, QStringLiteral(" c/"));
    EXPECT_EQ(form.Edit1->text(), "/tmp/ab c/");
    EXPECT_EQ(settings.DiaryFolder, "/tmp/ab c/");
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(SettingsWindowTest, StartModeBoxFollowsTheRecordAndFiresOnlyWhenItChanges)
{
    struct Case {
        const char* startMode;
        bool ticked;
        const char* afterwards;
    };
    // Run in order: each opening starts from the box the previous one left.
    const Case cases[] = {
        {"normal", false, "normal"},                   // box already clear: fires nothing
        {"sideways", false, "sideways"},               // still clear: an odd value is kept
        {"minimizedintray", true, "minimizedintray"},  // ticks the box
        {"MinimizedInTray", false, "normal"},          // clears it: the handler writes "normal"
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startMode);
        settings.StartMode = c.startMode;
        form.openFromMainWindow();
        EXPECT_EQ(form.CheckBox1->isChecked(), c.ticked);
        EXPECT_EQ(settings.StartMode, c.afterwards);
    }

    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(settings.StartMode, "minimizedintray");
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(settings.StartMode, "normal");
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(SettingsWindowTest, ControlsCarryTheirTextsInTabOrder)
{
    EXPECT_EQ(form.windowTitle(), "Settings");
    EXPECT_EQ(form.Label1->text(), "Form color");
    EXPECT_EQ(form.Label2->text(), "Memo color");
    EXPECT_EQ(form.Label3->text(), "Font color");
    EXPECT_EQ(form.Label4->text(), "Font size");
    EXPECT_EQ(form.Label5->text(),
              "Location of diary files folder full path with / at the end of line");
    EXPECT_EQ(form.Button3->text(), "about");
    EXPECT_EQ(form.CheckBox1->text(), "Start pagewren minimized in tray");
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.Edit1->text(), "");
    EXPECT_EQ(form.ComboBox1->currentText(), "ComboBox1");
    QStringList items;
    for (int row = 0; row < form.ComboBox1->count(); ++row)
        items << form.ComboBox1->itemText(row);
    EXPECT_EQ(items.join(','), "10,11,12,13,14,15,16,17,18,19,20,21,22");

    // Every label fits on the window.
    for (const QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5})
        EXPECT_TRUE(form.rect().contains(label->geometry())) << label->text().toStdString();

    const std::vector<QWidget*> expected{form.ColorBox1, form.ColorBox2, form.ColorBox3,
                                         form.ComboBox1, form.Edit1,     form.Button3,
                                         form.CheckBox1};
    std::vector<QWidget*> order;
    QWidget* next = form.ColorBox1;
    do {
        if (std::find(expected.begin(), expected.end(), next) != expected.end())
            order.push_back(next);
        next = next->nextInFocusChain();
    } while (next != form.ColorBox1);
    EXPECT_EQ(order, expected);
}

TEST_F(SettingsWindowTest, FixedSizeWindowCentredEachTimeItIsShownAndClosingOnlyHides)
{
    EXPECT_EQ(form.size(), QSize(417, 329));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.testAttribute(Qt::WA_QuitOnClose));

    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    form.openFromMainWindow();
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2);

    form.move(10, 10);
    form.openFromMainWindow(); // already showing: stays where the user put it
    EXPECT_EQ(form.pos(), QPoint(10, 10));

    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.testAttribute(Qt::WA_DeleteOnClose)) << "closing must not destroy the window";
    form.openFromMainWindow();
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2);
}

TEST_F(SettingsWindowTest, AboutButtonShowsTheAboutWindow)
{
    TForm3 about;
    ASSERT_FALSE(about.isVisible());
    Form3 = &about; // as the application does once it made the window
    form.openFromMainWindow();
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    Form3 = nullptr;
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(form.isVisible());
}

} // namespace
