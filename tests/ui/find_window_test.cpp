// The Find window on the offscreen platform, over a real diary folder: typed
// queries list the matching days, Enter and a double click pick the day in
// the main window, a newer query's results replace the older ones.
#include "storage/entry_store.h"
#include "ui/handler_guard.h"
#include "ui/widgets/diary_editor.h"
#include "ui/windows/find_window.h"
#include "ui/windows/main_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace {

using pagewren::testing::controlNamed;
using pagewren::testing::eventually;
using pagewren::testing::writeBytes;

// The Find window beside a main window whose diary holds three entries.
class FindWindowTest : public pagewren::testing::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        entry({2026, 10, 5}, "Morning\r\nWalked to the LIGHTHOUSE with Anna\r\n");
        entry({2026, 3, 2}, "lighthouse again, and the \xC3\x89glise\r\n");
        entry({2025, 12, 31}, "nothing here\r\n");
        window_->setCalendarDate(QDate(2026, 12, 1));
        find_ = std::make_unique<FindWindow>(settings_, *window_);
        // As the application wires the two.
        QObject::connect(window_.get(), &TForm1::findRequested, find_.get(),
                         &FindWindow::openFromMainWindow);
        QObject::connect(find_.get(), &FindWindow::dayChosen, window_.get(), &TForm1::showFoundDay);
    }

    void TearDown() override
    {
        find_.reset();
        EXPECT_TRUE(report_.messages.empty()) << report_.messages.front();
        MainWindowFixture::TearDown();
    }

    void entry(pagewren::EntryDate date, const std::string& bytes)
    {
        writeBytes(pagewren::entryPath("diary/", date), bytes);
    }

    QLineEdit* queryField() const { return controlNamed<QLineEdit>(*find_, "queryField"); }
    QListView* resultList() const { return controlNamed<QListView>(*find_, "resultList"); }
    QLabel* summary() const { return controlNamed<QLabel>(*find_, "summaryLabel"); }

    // Types into the field as the user does and waits for the search that
    // follows the pause.
    ::testing::AssertionResult typeAndWait(const QString& text)
    {
        QSignalSpy finished(find_.get(), &FindWindow::searchFinished);
        // Key by key, with the characters themselves (not only ASCII keys).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, queryField(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        if (!eventually([&] { return finished.count() > 0 && !find_->searching(); }))
            return ::testing::AssertionFailure()
                   << "the search for \"" << text.toStdString() << "\" never ended";
        return ::testing::AssertionSuccess();
    }

    void clearQuery()
    {
        queryField()->selectAll();
        QTest::keyClick(queryField(), Qt::Key_Backspace);
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> shown;
        const QAbstractItemModel* model = resultList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.push_back(model->index(row, 0).data().toString().toStdString());
        return shown;
    }

    std::unique_ptr<FindWindow> find_;
};

// A sync tool's copy beside an entry is searched too, and its row says the
// hit is in the other copy, not in the day's entry.
TEST_F(FindWindowTest, AHitInAnotherCopyOfADaySaysSo)
{
    writeBytes("diary/2026/10-octobar/2026-10-05.sync-conflict-20261006-080000-ABCDEFG.txt",
               "Walked to the lighthouse with the keeper\r\n");
    find_->openFromMainWindow();
    ASSERT_TRUE(typeAndWait("keeper"));
    EXPECT_EQ(rows(), std::vector<std::string>{
                          "2026-10-05  in another copy: Walked to the lighthouse with the keeper"});
    EXPECT_EQ(summary()->text(), "1 day matched");
    const QModelIndex hit = resultList()->model()->index(0, 0);
    EXPECT_EQ(hit.data(FindWindow::WhereRole).toString(), "in another copy: ");
    EXPECT_EQ(hit.data(FindWindow::MatchRole).toString(), "keeper");
    // The entry's own hit names no copy.
    clearQuery();
    ASSERT_TRUE(typeAndWait("anna"));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(resultList()->model()->index(0, 0).data(FindWindow::WhereRole).toString(), "");
}

TEST_F(FindWindowTest, TypingListsTheMatchingDaysNewestFirstWithTheMatchApart)
{
    find_->openFromMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(find_.get()));
    EXPECT_EQ(find_->windowTitle(), "Find");
    EXPECT_FALSE(find_->isModal());

    ASSERT_TRUE(typeAndWait("lightHouse"));
    const std::vector<std::string> expected{"2026-10-05  Walked to the LIGHTHOUSE with Anna",
                                            "2026-03-02  lighthouse again, and the \xC3\x89glise"};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(summary()->text(), "2 days matched");
    const QModelIndex first = resultList()->model()->index(0, 0);
    EXPECT_EQ(first.data(FindWindow::DateRole).toDate(), QDate(2026, 10, 5));
    EXPECT_EQ(first.data(FindWindow::BeforeMatchRole).toString(), "Walked to the ");
    EXPECT_EQ(first.data(FindWindow::MatchRole).toString(), "LIGHTHOUSE"); // shown in bold
    EXPECT_EQ(first.data(FindWindow::AfterMatchRole).toString(), " with Anna");

    clearQuery();
    ASSERT_TRUE(typeAndWait(QString::fromUtf8("\xC3\xA9GLISE"))); // é against É
    EXPECT_EQ(rows(),
              std::vector<std::string>{"2026-03-02  lighthouse again, and the \xC3\x89glise"});
    EXPECT_EQ(summary()->text(), "1 day matched");

    clearQuery();
    ASSERT_TRUE(typeAndWait("no such words"));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(summary()->text(), "No day matched");
}

TEST_F(FindWindowTest, EnterAndDoubleClickPickTheDayAndItsEntryLoads)
{
    showWindow();
    memo()->setPlainText("unsaved words");
    find_->openFromMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(find_.get()));
    ASSERT_TRUE(typeAndWait("lighthouse"));

    QTest::keyClick(queryField(), Qt::Key_Return);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2026, 10, 5));
    EXPECT_EQ(memo()->toPlainText(), "Morning\nWalked to the LIGHTHOUSE with Anna");

    // Down in the field moves to the next day; Enter picks it.
    QTest::keyClick(queryField(), Qt::Key_Down);
    QTest::keyClick(queryField(), Qt::Key_Return);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2026, 3, 2));
    EXPECT_EQ(memo()->toPlainText(), QString::fromUtf8("lighthouse again, and the \xC3\x89glise"));

    // A double click on the first row.
    QWidget* viewport = resultList()->viewport();
    const QRect firstRow = resultList()->visualRect(resultList()->model()->index(0, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, firstRow.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, firstRow.center());
    EXPECT_EQ(calendar()->selectedDate(), QDate(2026, 10, 5));
    EXPECT_EQ(memo()->toPlainText(), "Morning\nWalked to the LIGHTHOUSE with Anna");
}

// The day opens with its first match selected and in view, far down a long
// entry as well as inside one long line.
TEST_F(FindWindowTest, ChoosingADaySelectsTheFirstMatchInTheEntryAndScrollsToIt)
{
    std::string lines;
    for (int i = 0; i < 400; ++i)
        lines += "filler line " + std::to_string(i) + "\r\n";
    entry({2026, 11, 20}, lines + "where the \xC3\xA9glise QUETZAL sat\r\nquetzal again\r\n");
    entry({2026, 11, 21}, std::string(20000, 'x') + " Quetzal " + std::string(20000, 'y'));
    showWindow();
    find_->openFromMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(find_.get()));
    ASSERT_TRUE(typeAndWait("quetzal"));
    ASSERT_EQ(resultList()->model()->rowCount(), 2);

    struct Case {
        int row;
        QDate date;
        int position; // of the match, in the editor's characters
    };
    const Case cases[] = {
        {0, {2026, 11, 21}, 20001},
        // CR LF is one break in the editor, and "\xC3\xA9" one character.
        {1, {2026, 11, 20}, int(lines.size()) - 400 + 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        resultList()->setCurrentIndex(resultList()->model()->index(c.row, 0));
        QTest::keyClick(queryField(), Qt::Key_Return);
        EXPECT_EQ(calendar()->selectedDate(), c.date);
        const QTextCursor cursor = memo()->textCursor();
        EXPECT_EQ(cursor.selectionStart(), c.position);
        EXPECT_EQ(cursor.selectedText().toLower(), "quetzal");
        // In view: the cursor's rectangle lies inside the text area.
        EXPECT_TRUE(eventually(
            [&] { return memo()->viewport()->rect().contains(memo()->cursorRect(cursor)); }));
    }
}

// A row cut before its match keeps the blank in front of the match, and a
// match in an entry of one 4 MB line arrives as a short row (what painting
// it costs is measured by the benchmarks).
TEST_F(FindWindowTest, RowsAroundTheMatchAreShortAndKeepTheBlankBeforeIt)
{
    entry({2026, 11, 2}, "a long lead of words that goes on and on before we saw a quetzal there");
    entry({2026, 11, 1},
          std::string(2'000'000, 'w') + " with quetzal " + std::string(2'000'000, 'v'));
    find_->openFromMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(find_.get()));
    ASSERT_TRUE(typeAndWait("quetzal"));
    ASSERT_EQ(resultList()->model()->rowCount(), 2);

    const QModelIndex cut = resultList()->model()->index(0, 0);
    const QString before = cut.data(FindWindow::BeforeMatchRole).toString();
    EXPECT_TRUE(before.startsWith(QChar(0x2026))) << before.toStdString();
    EXPECT_TRUE(before.endsWith("saw a ")) << before.toStdString();
    EXPECT_TRUE(cut.data().toString().endsWith("saw a quetzal there"));

    const QModelIndex huge = resultList()->model()->index(1, 0);
    EXPECT_TRUE(huge.data(FindWindow::BeforeMatchRole).toString().endsWith("w with "));
    EXPECT_EQ(huge.data(FindWindow::MatchRole).toString(), "quetzal");
    EXPECT_LT(huge.data().toString().size(), 2 * int(pagewren::kHitContextBytes));
    EXPECT_TRUE(huge.data(FindWindow::AfterMatchRole).toString().endsWith(QChar(0x2026)));
}

TEST_F(FindWindowTest, ANewQueryReplacesTheResultsOfTheOneBefore)
{
    // Enough entries that the first search is still running when the second starts.
    for (int day = 1; day <= 28; ++day)
        for (int month = 1; month <= 12; ++month)
            entry({2020, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day)},
                  "lighthouse once more\r\n");
    find_->show();
    ASSERT_TRUE(typeAndWait("lighthouse"));
    EXPECT_EQ(rows().size(), 2u + 28 * 12);

    QSignalSpy finished(find_.get(), &FindWindow::searchFinished);
    queryField()->setText("lighthouse");
    find_->openFromMainWindow(); // searches again at once
    queryField()->setText("nothing");
    find_->openFromMainWindow();
    ASSERT_TRUE(eventually([&] { return finished.count() > 0 && !find_->searching(); }));
    // The first search was cancelled, not waited for: once its thread is
    // done, whatever it found late is queued, and delivering the queue must
    // change nothing.
    ASSERT_TRUE(eventually([&] { return !find_->anySearchThreadBusy(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rows(), std::vector<std::string>{"2025-12-31  nothing here"});
    EXPECT_EQ(summary()->text(), "1 day matched");
    EXPECT_EQ(finished.count(), 1);
}

// Where no side of the diary has room (the test screen is small), Find goes
// over the editor's side, as far from Save and the calendar as it can.
TEST_F(FindWindowTest, CtrlFFromEveryMainWindowControlOpensItAndEscapeClosesIt)
{
    showWindow();
    for (QWidget* control :
         {static_cast<QWidget*>(memo()), static_cast<QWidget*>(settingsButton()),
          static_cast<QWidget*>(saveButton()), static_cast<QWidget*>(calendarDays())}) {
        memo()->setPlainText("kept");
        QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(find_->isVisible()) << control->metaObject()->className();
        ASSERT_TRUE(QTest::qWaitForWindowActive(find_.get()));
        EXPECT_EQ(memo()->toPlainText(), "kept") << "Ctrl+F typed into the editor";
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect main = window_->geometry();
        EXPECT_EQ(find_->frameGeometry().left(),
                  std::max(area.left(), main.right() + 1 - FindWindow::kMainWindowColumn - 8 -
                                            find_->frameGeometry().width()));
        EXPECT_EQ(find_->frameGeometry().top(), window_->frameGeometry().top());
        EXPECT_EQ(QApplication::focusWidget(), queryField());

        QTest::keyClick(queryField(), Qt::Key_Escape);
        EXPECT_FALSE(find_->isVisible());
    }
}

// Where the screen has room beside the diary, Find opens there, covering
// none of it: right first, then left, then below.
TEST_F(FindWindowTest, OpensBesideTheMainWindowWhereTheScreenHasRoom)
{
    showWindow();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    enum class Side { Right, Left, Below };
    const struct {
        const char* name;
        QSize mainSize;
        QPoint mainAt; // from the free area's top-left corner, or its top-right with Left
        Side side;
    } cases[] = {
        {"room on the right", {200, 200}, {10, 40}, Side::Right},
        {"room on the left only", {200, 200}, {-4, 30}, Side::Left},
        {"room below only", {area.width() - 200, 150}, {100, 10}, Side::Below},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_->resize(c.mainSize);
        // Frames included: positions are the frames' (pos(), move()).
        const int mainWidth = window_->frameGeometry().width();
        window_->move(c.side == Side::Left ? QPoint(area.right() + 1 - mainWidth + c.mainAt.x(),
                                                    area.top() + c.mainAt.y())
                                           : area.topLeft() + c.mainAt);
        QTest::keyClick(memo(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(find_->isVisible());
        const QRect main = window_->frameGeometry();
        const QRect find = find_->frameGeometry();
        switch (c.side) {
        case Side::Right:
            EXPECT_EQ(find.topLeft(), QPoint(main.right() + 1 + 8, main.top()));
            break;
        case Side::Left:
            EXPECT_EQ(find.topLeft(), QPoint(main.left() - 8 - find.width(), main.top()));
            break;
        case Side::Below:
            EXPECT_EQ(find.topLeft(), QPoint(main.left(), main.bottom() + 1 + 8));
            break;
        }
        EXPECT_FALSE(find.intersects(main));
        EXPECT_TRUE(area.contains(find)) << "off the screen";
        QTest::keyClick(queryField(), Qt::Key_Escape);
    }
}

TEST(FindWindowSummary, CountsDaysAndWhatCouldNotBeRead)
{
    struct Case {
        std::size_t days, entries, folders;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "No day matched"},
        {1, 0, 0, "1 day matched"},
        {12, 1, 0, "12 days matched, 1 entry could not be read"},
        {3, 2, 1, "3 days matched, 2 entries could not be read, 1 folder could not be read"},
        {0, 0, 4, "No day matched, 4 folders could not be read"},
    };
    for (const Case& c : cases) {
        pagewren::SearchTotals totals;
        totals.daysMatched = c.days;
        totals.unreadableEntries = c.entries;
        totals.unreadableFolders = c.folders;
        EXPECT_EQ(FindWindow::summaryText(totals).toStdString(), c.text);
    }
}

} // namespace
