// A day with another copy beside its entry, as the main window shows it: the
// calendar's mark, the notice and its Compare button, the window with both
// texts, and a choice carried out on disk and in the editor.
#include "ui/widgets/diary_calendar.h"
#include "ui/widgets/diary_editor.h"
#include "ui/windows/conflict_window.h"
#include "ui/windows/main_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using pagewren::testing::eventually;
using pagewren::testing::readBytes;
using pagewren::testing::writeBytes;

// A fixed day, used for the window's clock and for the entry's path, so the result does not depend
// on the date of the run.
const QDate kToday(2026, 12, 15);

class ConflictWindowTest : public pagewren::testing::MainWindowFixture {
protected:
    // Call this after writing the files a test needs, since they should be on disk when the window
    // loads the day. The clock is replaced before FormCreate() so that the window starts on kToday
    // rather than the real date.
    void start()
    {
        makeWindow();
        window_->shownDay().setClock([] { return kToday; });
        window_->FormCreate();
        showWindow();
    }
    std::string copyPath() const
    {
        const std::string entry = pathOf(kToday);
        // Cuts the four characters of ".txt" and puts the conflict marker before a new ".txt", so
        // the copy lies in the entry's folder and shares the start of its name.
        return entry.substr(0, entry.size() - 4) + ".sync-conflict-20261215-101010-ABCDEFG.txt";
    }
    QString noticeText() const { return window_->findChild<QLabel*>("DraftNoticeText")->text(); }
    QPushButton* noticeButton() const
    {
        return window_->findChild<QPushButton*>("DraftNoticeAction");
    }
    ConflictWindow* conflictWindow() const { return window_->findChild<ConflictWindow*>(); }
    template <typename Control>
    Control* inConflictWindow(const char* name) const
    {
        // Dereferences the conflict window, which is null until it has been created, so check
        // conflictWindow() first.
        return conflictWindow()->findChild<Control*>(QString::fromLatin1(name));
    }
};

TEST_F(ConflictWindowTest, CompareShowsBothTextsAndKeepBothJoinsThemInTheEntry)
{
    writeBytes(pathOf(kToday), "mine\r\n");
    writeBytes(copyPath(), "theirs\r\n");
    start();

    EXPECT_TRUE(calendar()->conflictDates().contains(kToday));
    EXPECT_TRUE(noticeText().startsWith("Another copy exists, from "))
        << noticeText().toStdString();
    ASSERT_TRUE(noticeButton()->isVisibleTo(window_.get()));
    EXPECT_EQ(noticeButton()->text(), "Compare");
    EXPECT_TRUE(window_->findChild<QAction*>("CompareWithOtherCopy")->isEnabled());

    QTest::mouseClick(noticeButton(), Qt::LeftButton);
    ASSERT_NE(conflictWindow(), nullptr);
    EXPECT_TRUE(conflictWindow()->isVisible());
    // The file holds "mine" with a CR LF, but the text shown has no final break.
    EXPECT_EQ(inConflictWindow<QPlainTextEdit>("entryText")->toPlainText(), "mine");
    EXPECT_EQ(inConflictWindow<QPlainTextEdit>("copyText")->toPlainText(), "theirs");
    EXPECT_TRUE(inConflictWindow<QLabel>("copyLabel")->text().contains("sync-conflict"));
    // Looking changes nothing.
    EXPECT_EQ(readBytes(copyPath()), "theirs\r\n");

    QTest::mouseClick(inConflictWindow<QPushButton>("keepBothButton"), Qt::LeftButton);
    // An extra CR LF separates the two texts: "mine\r\n" + "\r\n" + "theirs\r\n".
    EXPECT_EQ(readBytes(pathOf(kToday)), "mine\r\n\r\ntheirs\r\n");
    EXPECT_FALSE(std::filesystem::exists(copyPath()));
    EXPECT_FALSE(conflictWindow()->isVisible());
    // The editor shows the joined entry at once, with each break as a single "\n" and without the
    // final one.
    EXPECT_EQ(memo()->toPlainText(), "mine\n\ntheirs");
    EXPECT_FALSE(noticeButton()->isVisibleTo(window_.get()));
    EXPECT_FALSE(window_->findChild<QAction*>("CompareWithOtherCopy")->isEnabled());
    // The calendar's mark may clear a little later than the rest, so it is polled rather than
    // checked once.
    EXPECT_TRUE(eventually([&] { return calendar()->conflictDates().isEmpty(); }));
    EXPECT_TRUE(report_.messages.empty());
}

} // namespace
