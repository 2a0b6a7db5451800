// The Find window on the offscreen platform, over a real diary folder: typed
// queries list the matching days, Enter and a double click pick the day in
// the main window, a newer query's results replace the older ones.
#include "storage/entry_store.h"
#include "ui/diary_editor.h"
#include "ui/find_window.h"
#include "ui/handler_guard.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using pagewren::testing::writeBytes;

template <typename Condition>
bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, 10000);
}

using pagewren::testing::RecordingReport;

class FindWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        pagewren::setErrorReport(&report_);
        settings_ = pagewren::designedSettings();
        settings_.DiaryFolder = "diary/";
        entry({2026, 10, 5}, "Morning\r\nWalked to the LIGHTHOUSE with Anna\r\n");
        entry({2026, 3, 2}, "lighthouse again, and the \xC3\x89glise\r\n");
        entry({2025, 12, 31}, "nothing here\r\n");
        main_ = std::make_unique<TForm1>(settings_);
        main_->setProcessExit([] {});
        main_->setCalendarDate(QDate(2026, 12, 1));
        find_ = std::make_unique<FindWindow>(settings_, *main_);
        FindForm = find_.get(); // as the application does once it made the window
    }

    void TearDown() override
    {
        FindForm = nullptr;
        find_.reset();
        main_.reset();
        pagewren::setErrorReport(nullptr);
        QDir::setCurrent(previousDir_);
        EXPECT_TRUE(report_.messages.empty()) << report_.messages.front();
    }

    void entry(pagewren::EntryDate date, const std::string& bytes)
    {
        writeBytes(dir_.path().toStdString() + "/" + pagewren::entryPath("diary/", date), bytes);
    }

    // Types into the field as the user does and waits for the search that
    // follows the pause.
    ::testing::AssertionResult typeAndWait(const QString& text)
    {
        QSignalSpy finished(find_.get(), &FindWindow::searchFinished);
        // Key by key, with the characters themselves (not only ASCII keys).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, find_->queryField, Qt::Key_unknown, QString(c), Qt::NoModifier);
        if (!eventually([&] { return finished.count() > 0 && !find_->searching(); }))
            return ::testing::AssertionFailure() << "the search for \"" << text.toStdString() << "\" never ended";
        return ::testing::AssertionSuccess();
    }

    void clearQuery()
    {
        find_->queryField->selectAll();
        QTest::keyClick(find_->queryField, Qt::Key_Backspace);
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> shown;
        const QAbstractItemModel* model = find_->resultList->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.push_back(model->index(row, 0).data().toString().toStdString());
        return shown;
    }

    QTemporaryDir dir_;
    QString previousDir_;
    RecordingReport report_;
    pagewren::AppSettings settings_;
    std::unique_ptr<TForm1> main_;
    std::unique_ptr<FindWindow> find_;
};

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
    EXPECT_EQ(find_->summaryLabel->text(), "2 days matched");
    const QModelIndex first = find_->resultList->model()->index(0, 0);
    EXPECT_EQ(first.data(Qt::UserRole).toDate(), QDate(2026, 10, 5));
    EXPECT_EQ(first.data(Qt::UserRole + 2).toString(), "LIGHTHOUSE"); // the part shown in bold

    clearQuery();
    ASSERT_TRUE(typeAndWait(QString::fromUtf8("\xC3\xA9GLISE"))); // é against É
    EXPECT_EQ(rows(), std::vector<std::string>{"2026-03-02  lighthouse again, and the \xC3\x89glise"});
    EXPECT_EQ(find_->summaryLabel->text(), "1 day matched");

    clearQuery();
    ASSERT_TRUE(typeAndWait("no such words"));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(find_->summaryLabel->text(), "No day matched");
}

TEST_F(FindWindowTest, EnterAndDoubleClickPickTheDayAndItsEntryLoads)
{
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    main_->Memo1->setPlainText("unsaved words");
    find_->openFromMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(find_.get()));
    ASSERT_TRUE(typeAndWait("lighthouse"));

    QTest::keyClick(find_->queryField, Qt::Key_Return);
    EXPECT_EQ(main_->Calendar1->selectedDate(), QDate(2026, 10, 5));
    EXPECT_EQ(main_->Memo1->toPlainText(), "Morning\nWalked to the LIGHTHOUSE with Anna");

    // Down in the field moves to the next day; Enter picks it.
    QTest::keyClick(find_->queryField, Qt::Key_Down);
    QTest::keyClick(find_->queryField, Qt::Key_Return);
    EXPECT_EQ(main_->Calendar1->selectedDate(), QDate(2026, 3, 2));
    EXPECT_EQ(main_->Memo1->toPlainText(), QString::fromUtf8("lighthouse again, and the \xC3\x89glise"));

    // A double click on the first row.
    QWidget* viewport = find_->resultList->viewport();
    const QRect firstRow = find_->resultList->visualRect(find_->resultList->model()->index(0, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, firstRow.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, firstRow.center());
    EXPECT_EQ(main_->Calendar1->selectedDate(), QDate(2026, 10, 5));
    EXPECT_EQ(main_->Memo1->toPlainText(), "Morning\nWalked to the LIGHTHOUSE with Anna");
}

TEST_F(FindWindowTest, ANewQueryReplacesTheResultsOfTheOneBefore)
{
    // Enough entries that the first search is still running when the second starts.
    for (int day = 1; day <= 28; ++day)
        for (int month = 1; month <= 12; ++month)
            entry({2020, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day)}, "lighthouse once more\r\n");
    find_->show();
    ASSERT_TRUE(typeAndWait("lighthouse"));
    EXPECT_EQ(rows().size(), 2u + 28 * 12);

    QSignalSpy finished(find_.get(), &FindWindow::searchFinished);
    find_->queryField->setText("lighthouse");
    find_->openFromMainWindow(); // searches again at once
    find_->queryField->setText("nothing");
    find_->openFromMainWindow();
    ASSERT_TRUE(eventually([&] { return finished.count() > 0 && !find_->searching(); }));
    QTest::qWait(100); // room for any late result of the first search to arrive
    EXPECT_EQ(rows(), std::vector<std::string>{"2025-12-31  nothing here"});
    EXPECT_EQ(find_->summaryLabel->text(), "1 day matched");
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(FindWindowTest, CtrlFFromEveryMainWindowControlOpensItCentredAndEscapeClosesIt)
{
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    QWidget* calendarDays = main_->Calendar1->findChild<QAbstractItemView*>();
    ASSERT_NE(calendarDays, nullptr);
    for (QWidget* control : {static_cast<QWidget*>(main_->Memo1), static_cast<QWidget*>(main_->Button1),
                             static_cast<QWidget*>(main_->Button3), calendarDays}) {
        main_->Memo1->setPlainText("kept");
        QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(find_->isVisible()) << control->metaObject()->className();
        ASSERT_TRUE(QTest::qWaitForWindowActive(find_.get()));
        EXPECT_EQ(main_->Memo1->toPlainText(), "kept") << "Ctrl+F typed into the editor";
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(find_->pos(), QPoint((screen.width() - find_->width()) / 2, (screen.height() - find_->height()) / 2));
        EXPECT_EQ(QApplication::focusWidget(), find_->queryField);

        QTest::keyClick(find_->queryField, Qt::Key_Escape);
        EXPECT_FALSE(find_->isVisible());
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
