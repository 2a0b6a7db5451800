// Unsaved text is never lost: it is kept as the day's draft across date
// changes, Find jumps, closing and a new day, comes back with a notice, and
// goes only when the user saves, discards or undoes back to the saved text.
// The entry files change only on Save.
#include "storage/diary_move.h"
#include "storage/draft_store.h"
#include "storage/entry_store.h"
#include "ui/handler_guard.h"
#include "ui/widgets/diary_calendar.h"
#include "ui/widgets/diary_editor.h"
#include "ui/windows/day_view.h"
#include "ui/windows/find_window.h"
#include "ui/windows/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <utime.h>

namespace {

using pagewren::testing::controlNamed;
using pagewren::testing::entryPathOf;
using pagewren::testing::eventually;
using pagewren::testing::readBytes;
using pagewren::testing::writeBytes;

const QDate kToday(2026, 12, 15);
const QDate kYesterday(2026, 12, 14);

// A main window in a fresh working directory, diary folder "diary/", started
// by start() with a clock the test sets.
class UnsavedTextTest : public pagewren::testing::MainWindowFixture {
protected:
    void TearDown() override
    {
        find_.reset();
        MainWindowFixture::TearDown();
    }

    // A new window, started on the test's clock and shown.
    void start()
    {
        makeWindow();
        window_->shownDay().setClock([this] { return today_; });
        window_->FormCreate();
        showWindow();
    }

    QFrame* notice() const { return window_->findChild<QFrame*>("DraftNotice"); }
    QString noticeText() const { return window_->findChild<QLabel*>("DraftNoticeText")->text(); }
    QPushButton* noticeButton() const
    {
        return window_->findChild<QPushButton*>("DraftNoticeAction");
    }
    bool noticeShown() const { return notice()->isVisibleTo(window_.get()); }
    // At the window's designed size the whole sentence shows, wrapped where it
    // must be, and the action button keeps its place at the right end.
    void expectNoticeReadableWhole() const
    {
        ASSERT_EQ(window_->size(), QSize(709, 344));
        const auto* label = window_->findChild<QLabel*>("DraftNoticeText");
        QApplication::processEvents();
        // The whole sentence, wrapped at the label's width, fits its height.
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->contentsRect().width(), 10000), Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->contentsRect().width());
        EXPECT_GE(label->contentsRect().height(), needed.height())
            << "cut off: " << label->text().toStdString();
        EXPECT_LE(notice()->geometry().bottom(), memo()->height());
        if (noticeButton()->isVisible()) {
            const QRect button = noticeButton()->geometry();
            EXPECT_GE(button.left(), label->geometry().right());
            EXPECT_LE(button.right(), notice()->width());
            EXPECT_GE(button.right(), notice()->width() - 8) << "the button left its place";
        }
    }
    bool saveBold() const { return saveButton()->font().bold(); }

    void pick(const QDate& date) { calendar()->setSelectedDate(date); }
    void typeAtEnd(const char* text)
    {
        QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo(), text);
    }
    std::string text() const { return memo()->entryText(); }

    static std::optional<pagewren::Draft> draftOf(const QDate& date)
    {
        return pagewren::DraftStore().read(pathOf(date));
    }

    std::unique_ptr<FindWindow> find_;
    QDate today_ = kToday;
};

// Another program puts its own text in place of the entry file, as a sync
// tool does: its copy, written outside the diary, renamed over the file in
// one step.
void replaceFromOutside(const std::string& path, const std::string& bytes)
{
    writeBytes("synced-copy", bytes);
    ASSERT_EQ(std::rename("synced-copy", path.c_str()), 0);
}

// A save never replaces text the user has not seen: when the entry changed on
// disk since it was loaded, Save asks first, and each answer keeps both texts
// where the user can reach them (the loaded file's text sets the editor's
// aside, in a place of its own: see below).
TEST_F(UnsavedTextTest, SavingAnEntryChangedOnDiskAsksFirst)
{
    using Answer = DayView::ChangedOnDiskAnswer;
    const struct {
        const char* name;
        Answer answer;
        std::string editorAfter;
        std::string fileAfter;
        bool draftKept;
    } cases[] = {
        {"Cancel", Answer::Cancel, "loaded mine", "theirs\r\n", true},
        {"Overwrite", Answer::Overwrite, "loaded mine", "loaded mine\r\n", false},
        {"Load the file's text", Answer::LoadFileText, "theirs", "theirs\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset(); // a closing window keeps its unsaved text as a draft
        std::filesystem::remove_all("drafts");
        writeBytes(pathOf(kToday), "loaded\r\n");
        start();
        QStringList asked;
        window_->dayView().setChangedOnDiskQuestion([&](const QString& fileName) {
            asked << fileName;
            return c.answer;
        });
        typeAtEnd(" mine");
        replaceFromOutside(pathOf(kToday), "theirs\r\n");

        QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(asked, QStringList{"2026-12-15.txt"});
        EXPECT_EQ(text(), c.editorAfter);
        EXPECT_EQ(readBytes(pathOf(kToday)), c.fileAfter);
        ASSERT_EQ(draftOf(kToday).has_value(), c.draftKept);
        if (c.draftKept) {
            EXPECT_EQ(draftOf(kToday)->text, "loaded mine");
        }
        EXPECT_EQ(saveBold(), c.answer == Answer::Cancel);
        EXPECT_TRUE(report_.messages.empty());

        // Once the user has seen the file's text (or replaced it), saving
        // asks no more.
        asked.clear();
        typeAtEnd("!");
        QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
        const bool seen = c.answer != Answer::Cancel;
        EXPECT_EQ(asked.size(), seen ? 0 : 1);
        if (seen) {
            EXPECT_EQ(readBytes(pathOf(kToday)), c.editorAfter + "!\r\n");
        }
    }
}

// Loading the file's text sets the editor's text aside, where typing into the
// file's text does not replace it, and the notice brings it back.
TEST_F(UnsavedTextTest, TextKeptAsideForTheFilesTextComesBack)
{
    writeBytes(pathOf(kToday), "loaded\r\n");
    start();
    window_->dayView().setChangedOnDiskQuestion(
        [](const QString&) { return DayView::ChangedOnDiskAnswer::LoadFileText; });
    typeAtEnd(" mine");
    replaceFromOutside(pathOf(kToday), "theirs\r\n");
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(text(), "theirs");
    ASSERT_TRUE(noticeShown());
    EXPECT_TRUE(calendar()->draftDates().contains(kToday));
    typeAtEnd("!");
    window_->shownDay().keepSoon();
    ASSERT_TRUE(noticeShown());
    EXPECT_EQ(noticeButton()->text(), "Show it");

    noticeButton()->click();
    EXPECT_EQ(text(), "loaded mine");
    EXPECT_TRUE(saveBold());
    // What it replaced comes back with Undo.
    QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), "theirs!");
    EXPECT_EQ(readBytes(pathOf(kToday)), "theirs\r\n");
    EXPECT_TRUE(report_.messages.empty());
}

// An editor without unsaved text shows what another program wrote into the
// shown entry, however it wrote it; unsaved text is never replaced that way.
TEST_F(UnsavedTextTest, AnUntouchedEditorFollowsTheFileOnDisk)
{
    writeBytes(pathOf(kYesterday), "a neighbour\r\n"); // the month folder exists
    start();
    ASSERT_EQ(text(), "");
    replaceFromOutside(pathOf(kToday), "created elsewhere\r\n");
    EXPECT_TRUE(eventually([&] { return text() == "created elsewhere"; })) << text();
    writeBytes(pathOf(kToday), "rewritten in place\r\n");
    EXPECT_TRUE(eventually([&] { return text() == "rewritten in place"; })) << text();
    replaceFromOutside(pathOf(kToday), "renamed over\r\n");
    EXPECT_TRUE(eventually([&] { return text() == "renamed over"; })) << text();
    EXPECT_FALSE(saveBold());

    typeAtEnd(" and mine");
    auto* watcher = window_->findChild<QFileSystemWatcher*>();
    ASSERT_NE(watcher, nullptr);
    QSignalSpy fileChanged(watcher, &QFileSystemWatcher::fileChanged);
    QSignalSpy folderChanged(watcher, &QFileSystemWatcher::directoryChanged);
    replaceFromOutside(pathOf(kToday), "yet another\r\n");
    ASSERT_TRUE(eventually([&] { return fileChanged.count() + folderChanged.count() > 0; }));
    QApplication::processEvents();
    EXPECT_EQ(text(), "renamed over and mine");
    EXPECT_TRUE(saveBold());
    EXPECT_TRUE(report_.messages.empty());
}

TEST_F(UnsavedTextTest, TextKeptAcrossADateChangeComesBackMarkedAsUnsaved)
{
    writeBytes(pathOf(kToday), "saved line\r\n");
    start();
    ASSERT_EQ(text(), "saved line");
    EXPECT_FALSE(noticeShown());
    typeAtEnd(" and a paragraph");
    // The cursor comes back where it was, not at the start.
    QTest::keyClick(memo(), Qt::Key_Left);
    const int cursor = memo()->textCursor().position();

    pick(kYesterday);
    EXPECT_EQ(text(), "");
    ASSERT_TRUE(draftOf(kToday).has_value());
    EXPECT_EQ(draftOf(kToday)->text, "saved line and a paragraph");
    EXPECT_EQ(readBytes(pathOf(kToday)), "saved line\r\n") << "the entry changed without a save";
    EXPECT_TRUE(calendar()->draftDates().contains(kToday));
    EXPECT_FALSE(calendar()->draftDates().contains(kYesterday));

    pick(kToday);
    EXPECT_EQ(text(), "saved line and a paragraph");
    EXPECT_EQ(memo()->textCursor().position(), cursor);
    EXPECT_TRUE(saveBold());
    ASSERT_TRUE(noticeShown());
    // From when: the moment the draft was written, by the system's clock.
    const QRegularExpression expected(
        R"(^Unsaved text from \d{1,2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2} \(not in the diary until you save\)$)");
    EXPECT_TRUE(expected.match(noticeText()).hasMatch()) << noticeText().toStdString();
    EXPECT_EQ(noticeButton()->text(), "Discard");
    expectNoticeReadableWhole();
    // The notice sits below the text, not over it.
    EXPECT_LT(memo()->viewport()->geometry().bottom(), notice()->geometry().top());
    const QScrollBar* bar = memo()->verticalScrollBar();
    EXPECT_LT(notice()->geometry().right(), bar->mapTo(memo(), QPoint(0, 0)).x())
        << "over the scroll bar";
    EXPECT_TRUE(report_.messages.empty());
}

TEST_F(UnsavedTextTest, SaveDiscardAndUndoBackEachEndTheDraft)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string editorAfter;
        std::string fileAfter;
    };
    const Case cases[] = {
        {"Save", [this] { QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier); },
         "saved line and more", "saved line and more\r\n"},
        {"the notice's Discard", [this] { noticeButton()->click(); }, "saved line",
         "saved line\r\n"},
        {"the context menu's Discard",
         [this] {
             QAction* discard = window_->findChild<QAction*>("DiscardUnsavedText");
             ASSERT_TRUE(discard->isEnabled());
             discard->trigger();
         },
         "saved line", "saved line\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("drafts");
        writeBytes(pathOf(kToday), "saved line\r\n");
        start();
        typeAtEnd(" and more");
        pick(kYesterday);
        pick(kToday);
        ASSERT_TRUE(noticeShown());

        c.act();
        EXPECT_EQ(text(), c.editorAfter);
        EXPECT_EQ(readBytes(pathOf(kToday)), c.fileAfter);
        EXPECT_FALSE(draftOf(kToday).has_value());
        EXPECT_FALSE(saveBold());
        EXPECT_FALSE(noticeShown());
        EXPECT_FALSE(calendar()->draftDates().contains(kToday));
        // Nothing brings it back on the way round.
        pick(kYesterday);
        pick(kToday);
        EXPECT_EQ(text(), c.editorAfter);
        EXPECT_TRUE(report_.messages.empty());
    }
}

TEST_F(UnsavedTextTest, TypingPauseKeepsTheDraftAndUndoingBackRemovesIt)
{
    writeBytes(pathOf(kToday), "saved\r\n");
    start();
    typeAtEnd(" typed");
    // Kept after the pause, without a date change.
    ASSERT_TRUE(eventually([&] { return draftOf(kToday).has_value(); }));
    EXPECT_EQ(draftOf(kToday)->text, "saved typed");
    EXPECT_TRUE(calendar()->draftDates().contains(kToday));

    for (int i = 0; i < 20 && memo()->document()->isModified(); ++i)
        QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(text(), "saved");
    EXPECT_FALSE(draftOf(kToday).has_value());
    EXPECT_FALSE(saveBold());
    EXPECT_FALSE(calendar()->draftDates().contains(kToday));
}

TEST_F(UnsavedTextTest, AFindJumpKeepsTheTextOfTheDayLeft)
{
    writeBytes(pathOf(kYesterday), "the zebra crossed\r\n");
    start();
    typeAtEnd("not saved yet");
    find_ = std::make_unique<FindWindow>(settings_, *window_);
    QObject::connect(find_.get(), &FindWindow::dayChosen, window_.get(), &TForm1::showFoundDay);
    find_->openFromMainWindow();
    QSignalSpy finished(find_.get(), &FindWindow::searchFinished);
    QTest::keyClicks(controlNamed<QLineEdit>(*find_, "queryField"), "zebra");
    ASSERT_TRUE(eventually([&] { return finished.count() > 0 && !find_->searching(); }));
    QTest::keyClick(controlNamed<QLineEdit>(*find_, "queryField"), Qt::Key_Return);

    EXPECT_EQ(calendar()->selectedDate(), kYesterday);
    EXPECT_EQ(text(), "the zebra crossed");
    ASSERT_TRUE(draftOf(kToday).has_value());
    EXPECT_EQ(draftOf(kToday)->text, "not saved yet");
    pick(kToday);
    EXPECT_EQ(text(), "not saved yet");
}

TEST_F(UnsavedTextTest, CloseSavesNoEntryAndTheNextStartBringsTheTextBack)
{
    start();
    typeAtEnd("written before closing");
    window_->close();
    EXPECT_EQ(exits_, 1);
    EXPECT_FALSE(std::filesystem::exists(pathOf(kToday))) << "closing saved the entry";
    EXPECT_TRUE(std::filesystem::exists(pagewren::kSettingsFileName));
    window_.reset();

    start();
    EXPECT_EQ(text(), "written before closing");
    EXPECT_TRUE(saveBold());
    EXPECT_TRUE(noticeShown());
    // Owner-only on disk.
    struct stat info {};
    ASSERT_EQ(::stat("drafts/2026-12-15.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UnsavedTextTest, ANewDayMovesAnUntouchedWindowAndLeavesUnsavedTextWhereItIs)
{
    struct Case {
        const char* name;
        bool typeFirst;
        QDate selectedAfter;
        std::string textAfter;
        bool notice;
    };
    const QDate tomorrow = kToday.addDays(1);
    const Case cases[] = {
        {"untouched", false, tomorrow, "tomorrow's entry", false},
        {"unsaved text", true, kToday, "today's entrytyped late", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("drafts");
        today_ = kToday;
        writeBytes(pathOf(kToday), "today's entry\r\n");
        writeBytes(pathOf(tomorrow), "tomorrow's entry\r\n");
        start();
        if (c.typeFirst)
            typeAtEnd("typed late");

        today_ = tomorrow; // a night in the tray
        window_->HideToTray();
        window_->ShowFromTray();
        EXPECT_EQ(calendar()->selectedDate(), c.selectedAfter);
        EXPECT_EQ(text(), c.textAfter);
        EXPECT_EQ(noticeShown(), c.notice);
        if (c.notice) {
            EXPECT_EQ(noticeText(), "This is 15 Dec 2026, not today; its text is not saved.");
            expectNoticeReadableWhole();
            // Once it is saved, the next show moves on to the new day.
            QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
            window_->HideToTray();
            window_->ShowFromTray();
            EXPECT_EQ(calendar()->selectedDate(), tomorrow);
        }
        EXPECT_TRUE(report_.messages.empty());
    }
}

TEST_F(UnsavedTextTest, AtStartTheNoticePointsToOtherDaysWithUnsavedText)
{
    const QDate older(2026, 11, 2);
    const pagewren::DraftStore store;
    store.write(pathOf(older), "older words");
    store.write(pathOf(kYesterday), "newer words");
    store.write(entryPathOf("another diary/", kToday.addDays(-3)), "another diary's words");
    // Written at distinct moments, the November one last.
    const utimbuf earlier{1'700'000'000, 1'700'000'000};
    const utimbuf later{1'700'000'100, 1'700'000'100};
    ASSERT_EQ(::utime("drafts/2026-12-14.txt", &earlier), 0);
    ASSERT_EQ(::utime("drafts/2026-11-02.txt", &later), 0);

    start();
    EXPECT_EQ(text(), "");
    ASSERT_TRUE(noticeShown());
    EXPECT_EQ(noticeText(), "Unsaved text on 2 other days");
    EXPECT_EQ(calendar()->draftDates(), (QSet<QDate>{kYesterday, older}))
        << "not another diary's day";

    // A double click meant for Show does not discard what it showed with
    // its second click, though Discard then stands where Show was.
    noticeButton()->click();
    noticeButton()->click();
    EXPECT_EQ(calendar()->selectedDate(), older);
    EXPECT_EQ(text(), "older words");
    EXPECT_TRUE(saveBold());
    EXPECT_EQ(noticeButton()->text(), "Discard");
    EXPECT_TRUE(draftOf(older).has_value());
}

// Discard takes the text away as one edit: Ctrl+Z brings it back, unsaved.
// The saved text it shows keeps the file's own line breaks.
TEST_F(UnsavedTextTest, DiscardedTextComesBackWithUndo)
{
    writeBytes(pathOf(kToday), "saved\nwith LF\r\nand CR LF\r\n");
    start();
    typeAtEnd(" and typed");
    window_->findChild<QAction*>("DiscardUnsavedText")->trigger();
    ASSERT_EQ(text(), "saved\nwith LF\r\nand CR LF");
    ASSERT_FALSE(saveBold());
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(pathOf(kToday)), "saved\nwith LF\r\nand CR LF\r\n");

    QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo()->toPlainText(), "saved\nwith LF\nand CR LF and typed");
    EXPECT_TRUE(saveBold());
}

// Entries moved to a new diary folder: the shown day comes from there, its
// unsaved text still in the editor, and Save writes into the new folder.
TEST_F(UnsavedTextTest, AfterAMoveTheShownDayComesFromTheNewFolder)
{
    writeBytes(pathOf(kToday), "saved line\r\n");
    start();
    typeAtEnd(" and typed");
    const std::string moved = "moved/";
    const std::string before = settings_.DiaryFolder;
    window_->diaryEntriesAboutToMove();
    pagewren::moveDiary(before, moved, pagewren::DraftStore());
    settings_.DiaryFolder = moved;
    window_->diaryEntriesMoved(QString::fromStdString(before));

    EXPECT_EQ(text(), "saved line and typed");
    EXPECT_TRUE(saveBold());
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(pagewren::testing::entryPathOf(moved, kToday)), "saved line and typed\r\n");
    EXPECT_FALSE(std::filesystem::exists(pathOf(kToday))) << "saved into the old folder";
    EXPECT_TRUE(calendar()->markedDates().contains(kToday));
    EXPECT_TRUE(pagewren::DraftStore().list().empty()) << "a draft left behind";
    EXPECT_TRUE(report_.messages.empty());
}

TEST_F(UnsavedTextTest, TextThatCannotBeKeptStaysInTheEditorWithItsDay)
{
    writeBytes("drafts", "a file where the drafts folder belongs");
    start();
    typeAtEnd("precious");
    // The pause's write fails: said once, in the notice.
    ASSERT_TRUE(eventually([&] { return noticeShown(); }));
    EXPECT_TRUE(noticeText().startsWith("Unsaved text could not be kept aside (Invalid filename)"))
        << noticeText().toStdString();
    expectNoticeReadableWhole();
    EXPECT_TRUE(report_.messages.empty());

    pick(kYesterday);
    ASSERT_EQ(report_.messages.size(), 1u);
    EXPECT_NE(report_.messages[0].find("could not be kept aside"), std::string::npos)
        << report_.messages[0];
    EXPECT_EQ(calendar()->selectedDate(), kToday);
    EXPECT_EQ(text(), "precious");

    window_->close();
    EXPECT_EQ(exits_, 0) << "closed although the text was nowhere";
    EXPECT_EQ(report_.messages.size(), 2u);
    EXPECT_EQ(text(), "precious");
}

} // namespace
