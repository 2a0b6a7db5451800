// Earlier versions in the window: Ctrl+H lists the day's versions, shows the
// chosen one read-only, and Restore brings it back as unsaved text (a
// draft) that only Save writes; Delete entry keeps the entry as a version,
// removes the file and the day's mark, and asks first.
#include "storage/draft_store.h"
#include "storage/entry_versions.h"
#include "ui/widgets/diary_calendar.h"
#include "ui/widgets/diary_editor.h"
#include "ui/windows/day_view.h"
#include "ui/windows/main_window.h"
#include "ui/windows/versions_window.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pagewren::testing::controlNamed;
using pagewren::testing::eventually;
using pagewren::testing::exists;
using pagewren::testing::readBytes;
using pagewren::testing::writeBytes;

// The fixed day the tests run on. The literal "2026-12-15" in the expected captions and questions
// is this date, so the two change together.
const QDate kToday(2026, 12, 15);
const QDate kYesterday(2026, 12, 14);
// Must name the same day as kToday: pathOf takes the QDate, while listVersions takes this form.
constexpr pagewren::EntryDate kTodayEntry{2026, 12, 15};

class VersionsWindowTest : public pagewren::testing::MainWindowFixture {
protected:
    // The clock is replaced before FormCreate, so that start-up already works with kToday and not
    // with the machine's date. A test that wants an entry loaded at start-up writes its file
    // before calling this.
    void start()
    {
        makeWindow();
        window_->shownDay().setClock([] { return kToday; });
        window_->FormCreate();
        showWindow();
    }

    // findChild gives null while the main window has no such child, and list(), shown() and
    // restore() dereference the result. A test therefore opens the versions window before it uses
    // any of them.
    VersionsWindow* versions() const { return window_->findChild<VersionsWindow*>(); }
    QTreeWidget* list() const { return controlNamed<QTreeWidget>(*versions(), "versionList"); }
    QPlainTextEdit* shown() const
    {
        return controlNamed<QPlainTextEdit>(*versions(), "versionText");
    }
    QPushButton* restore() const { return controlNamed<QPushButton>(*versions(), "restoreButton"); }
    std::string text() const { return memo()->entryText(); }
    // Ctrl+A selects the whole text, so the first typed character replaces it, and Ctrl+S then
    // saves. Where the day already has a file, its previous bytes are expected to become a
    // version.
    void replaceTextAndSave(const char* typed)
    {
        QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(memo(), typed);
        QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    }
    // The bytes of today's versions in the order listVersions gives them. Callers compare the
    // whole vector, so the order, newest first, is checked along with the contents.
    std::vector<std::string> versionBytes() const
    {
        std::vector<std::string> bytes;
        for (const auto& version : pagewren::listVersions("diary/", kTodayEntry))
            bytes.push_back(readBytes(version.path));
        return bytes;
    }
};

TEST_F(VersionsWindowTest, ListsShowsAndRestoresAVersionAsUnsavedText)
{
    // The blank first line and the indent matter: the list is to skip both when it shows how the
    // version starts, while restoring has to bring both back unchanged.
    writeBytes(pathOf(kToday), "\r\n  The first day\r\nof the diary\r\n");
    start();
    replaceTextAndSave("second");
    replaceTextAndSave("third");
    // The editor's text has no final line break; saving adds one.
    ASSERT_EQ(readBytes(pathOf(kToday)), "third\r\n");

    QTest::keyClick(memo(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(versions()->isVisible());
    EXPECT_EQ(controlNamed<QLabel>(*versions(), "dayLabel")->text(),
              "Earlier versions of 2026-12-15");
    // Three texts have been in the file but two are versions: "third" is still the entry itself.
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    // Newest first, each with when, how big and how it starts.
    const QRegularExpression when(R"(^2\d{3}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)");
    QTreeWidgetItem* newest = list()->topLevelItem(0);
    QTreeWidgetItem* oldest = list()->topLevelItem(1);
    EXPECT_TRUE(when.match(oldest->text(VersionsWindow::SavedColumn)).hasMatch());
    // Sizes count the bytes of the file, line breaks included: "second" is 6 and its CR LF makes
    // 8.
    EXPECT_EQ(newest->text(VersionsWindow::SizeColumn), "8 bytes");
    EXPECT_EQ(newest->text(VersionsWindow::FirstLineColumn), "second");
    // 2 for the blank line, 2 + 13 + 2 for the indented line and 12 + 2 for the last one make 33.
    EXPECT_EQ(oldest->text(VersionsWindow::SizeColumn), "33 bytes");
    EXPECT_EQ(oldest->text(VersionsWindow::FirstLineColumn), "The first day");
    EXPECT_EQ(shown()->toPlainText(), "second") << "the newest is chosen at first";
    EXPECT_TRUE(shown()->isReadOnly());

    // Restoring onto a day the main window has left goes back to that day first.
    calendar()->setSelectedDate(kYesterday);
    list()->setCurrentItem(oldest);
    // QPlainTextEdit hands out its line breaks as a single LF. The CR LF form is checked below
    // through entryText(), and the break that ended the file is not part of the shown text.
    EXPECT_EQ(shown()->toPlainText(), "\n  The first day\nof the diary");
    restore()->click();
    EXPECT_EQ(calendar()->selectedDate(), kToday);
    EXPECT_EQ(text(), "\r\n  The first day\r\nof the diary");
    EXPECT_TRUE(memo()->document()->isModified());
    EXPECT_TRUE(saveButton()->font().bold());
    EXPECT_EQ(readBytes(pathOf(kToday)), "third\r\n") << "restored without a save";
    // The draft need not be written by the time the click returns, so the condition is passed as a
    // function that can be tried again.
    ASSERT_TRUE(eventually([] {
        const auto draft = pagewren::DraftStore().read(pathOf(kToday));
        return draft && draft->text == "\r\n  The first day\r\nof the diary";
    }));

    // One undo step takes it back; redo and Save make it the entry, and the
    // entry it replaced becomes a version in its turn.
    QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), "third");
    memo()->redo();
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(pathOf(kToday)), "\r\n  The first day\r\nof the diary\r\n");
    // The version that was restored stays in the list. Saving adds "third" in front of it and
    // takes nothing away, so two versions become three.
    EXPECT_EQ(versionBytes(),
              (std::vector<std::string>{"third\r\n", "second\r\n",
                                        "\r\n  The first day\r\nof the diary\r\n"}));
    EXPECT_TRUE(report_.messages.empty());
}

// Typing alone makes no version: nothing was ever saved for the day, so there is no earlier file
// to keep.
TEST_F(VersionsWindowTest, ADayWithoutVersionsSaysSoAndRestoresNothing)
{
    start();
    QTest::keyClicks(memo(), "typed, never saved");
    window_->findChild<QAction*>("EarlierVersions")->trigger();
    EXPECT_EQ(controlNamed<QLabel>(*versions(), "dayLabel")->text(),
              "No earlier versions of 2026-12-15");
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_FALSE(restore()->isEnabled());
    // A click on a disabled button does nothing, so the method is called directly to show that it
    // copes with no version being chosen and leaves the typed text alone.
    versions()->restoreChosen();
    EXPECT_EQ(text(), "typed, never saved");
}

// Goes through the cases in turn on one window: no entry to delete, a question answered with no,
// then with yes, and finally the deleted text fetched back.
TEST_F(VersionsWindowTest, DeleteEntryAsksThenKeepsAVersionAndClearsTheDay)
{
    start();
    QString asked;
    bool answer = false;
    // Both variables are captured by reference, so the test can change the answer between two
    // triggers and see whether a question was asked at all.
    window_->dayView().setDeleteConfirmation([&](const QString& question) {
        asked = question;
        return answer;
    });
    QAction* deleteEntry = window_->findChild<QAction*>("DeleteEntry");
    deleteEntry->trigger();
    EXPECT_EQ(asked, "") << "asked about a day without an entry";
    EXPECT_EQ(confirmation()->text(), "No saved entry to delete");

    // The file appears behind the window's back. Leaving the day and returning loads it into the
    // editor, and refreshEntryMarks lets the calendar find it.
    writeBytes(pathOf(kToday), "a day to forget\r\n");
    calendar()->setSelectedDate(kYesterday);
    calendar()->setSelectedDate(kToday);
    calendar()->refreshEntryMarks();
    ASSERT_TRUE(calendar()->markedDates().contains(kToday));

    deleteEntry->trigger();
    EXPECT_TRUE(asked.startsWith("Delete 2026-12-15.txt?")) << asked.toStdString();
    EXPECT_EQ(readBytes(pathOf(kToday)), "a day to forget\r\n") << "deleted without a yes";
    EXPECT_EQ(text(), "a day to forget");

    answer = true;
    deleteEntry->trigger();
    EXPECT_FALSE(exists(pathOf(kToday)));
    EXPECT_EQ(versionBytes(), std::vector<std::string>{"a day to forget\r\n"});
    EXPECT_FALSE(calendar()->markedDates().contains(kToday));
    EXPECT_EQ(text(), "");
    // The emptied editor has to count as unmodified, or the deleted day would look like one with
    // unsaved text.
    EXPECT_FALSE(memo()->document()->isModified());
    EXPECT_EQ(confirmation()->text(), "2026-12-15.txt deleted");
    EXPECT_TRUE(report_.messages.empty());

    // What was deleted comes back through the versions window.
    window_->EarlierVersionsClick();
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    restore()->click();
    EXPECT_EQ(text(), "a day to forget");
    // Restore fills the editor alone; the file stays away until the text is saved.
    EXPECT_FALSE(exists(pathOf(kToday)));
}

// Deleting stores a version first, so when that cannot be done the file, the text and the mark
// must all stay.
TEST_F(VersionsWindowTest, ADeleteThatFailsIsReportedAndKeepsTheEntry)
{
    writeBytes(pathOf(kToday), "kept\r\n");
    start();
    window_->dayView().setDeleteConfirmation([](const QString&) { return true; });
    // A plain file takes the name of the versions folder, so no version can be stored beneath it.
    // It is written after start(), with the entry already loaded.
    writeBytes("diary/versions", "a file where the versions folder would be");
    window_->findChild<QAction*>("DeleteEntry")->trigger();
    EXPECT_EQ(report_.messages, std::vector<std::string>{"Access denied"});
    EXPECT_EQ(readBytes(pathOf(kToday)), "kept\r\n");
    EXPECT_EQ(text(), "kept");
    EXPECT_TRUE(calendar()->markedDates().contains(kToday));
}

} // namespace
