// The shown day's transitions without a window: a recording view stands in
// for the editor, the calendar and the notice; the clock and the disk events
// are the test's.
#include "day/day_date.h"
#include "day/shown_day.h"

#include "storage/draft_store.h"
#include "storage/entry_path.h"
#include "storage/entry_versions.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/recording_day_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/file.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using pagewren::ShownDay;
using pagewren::testing::LockHolder;
using pagewren::testing::readBytes;
using pagewren::testing::readBytesIfPresent;
using pagewren::testing::RecordingView;
using pagewren::testing::TempDir;
using pagewren::testing::writeBytes;
using Action = ShownDay::NoticeAction;
using Changed = ShownDay::ChangedOnDiskAnswer;
using Deleted = ShownDay::DeletedOnDiskAnswer;

const QDate kToday(2026, 12, 15);
const QDate kYesterday(2026, 12, 14);

class ShownDayTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // A model over the diary folder, as at a program start, in place of the
    // last one (which writes only what was handed to its draft writer).
    void start()
    {
        view_.day = nullptr;
        day_.reset();
        view_ = RecordingView();
        day_ = std::make_unique<ShownDay>(
            view_, [this] { return folder_; }, dir_ / "drafts/");
        day_->setClock([this] { return today_; });
        view_.day = day_.get();
        open(kToday);
    }
    void open(const QDate& date)
    {
        view_.calendar = date;
        day_->show(date);
    }
    std::string pathOf(const QDate& date) const
    {
        return pagewren::entryPath(folder_, pagewren::toEntryDate(date));
    }
    std::optional<pagewren::Draft> draftOf(const QDate& date) const
    {
        return pagewren::DraftStore(dir_ / "drafts/").read(pathOf(date));
    }
    // Runs the event loop until `condition` holds or ten seconds pass.
    static bool eventually(const std::function<bool()>& condition)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (waited.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return true;
    }

    TempDir dir_;
    std::string folder_ = dir_ / "diary/";
    QDate today_ = kToday;
    RecordingView view_;
    std::unique_ptr<ShownDay> day_;
};

// Another program puts its own text in place of the entry file in one step.
void replaceFromOutside(const std::string& path, const std::string& bytes)
{
    writeBytes(path + ".synced", bytes);
    std::filesystem::rename(path + ".synced", path);
}

// The model's transitions: a state set up on disk and in the editor, one
// event, then what the editor shows, the entry file, the day's draft (once
// every write is done) and the questions asked.
TEST_F(ShownDayTest, TransitionsTable)
{
    using Event = std::function<void(ShownDay&, RecordingView&)>;
    const Event none = [](ShownDay&, RecordingView&) {};
    const Event pause = [](ShownDay& day, RecordingView&) { day.keepSoon(); };
    const Event save = [](ShownDay& day, RecordingView&) { day.save(); };
    const Event discard = [](ShownDay& day, RecordingView&) { day.discard(); };
    const Event remove = [](ShownDay& day, RecordingView&) { day.deleteEntry(); };
    const struct Row {
        const char* name;
        std::optional<std::string> fileBefore;
        std::optional<std::string> draftBefore; // written before the day shows
        std::string typed;
        Event event;
        std::string editorAfter;
        bool unsavedAfter;
        std::optional<std::string> fileAfter;
        std::optional<std::string> draftAfter;
        std::vector<std::string> asked;
    } rows[] = {
        {"a day shows its file", "saved\r\n", {}, "", none, "saved", false, "saved\r\n", {}, {}},
        {"a day without a file shows empty", {}, {}, "", none, "", false, {}, {}, {}},
        {"a draft shows instead of the file",
         "saved\r\n",
         "drafted",
         "",
         none,
         "drafted",
         true,
         "saved\r\n",
         "drafted",
         {}},
        {"a draft the file already holds goes",
         "same\r\n",
         "same",
         "",
         none,
         "same",
         false,
         "same\r\n",
         {},
         {}},
        {"a typing pause keeps the draft",
         "saved\r\n",
         {},
         " more",
         pause,
         "saved more",
         true,
         "saved\r\n",
         "saved more",
         {}},
        {"undoing back to the file ends the draft",
         "saved\r\n",
         {},
         " more",
         [](ShownDay& day, RecordingView& view) {
             day.keepSoon();
             view.undoBackTo("saved");
         },
         "saved",
         false,
         "saved\r\n",
         {},
         {}},
        {"save", "saved\r\n", {}, " more", save, "saved more", false, "saved more\r\n", {}, {}},
        {"save of a day without a file",
         {},
         {},
         "first",
         save,
         "first",
         false,
         "first\r\n",
         {},
         {}},
        {"save of a restored draft",
         "saved\r\n",
         "drafted",
         "",
         save,
         "drafted",
         false,
         "drafted\r\n",
         {},
         {}},
        {"discard", "saved\r\n", "drafted", "", discard, "saved", false, "saved\r\n", {}, {}},
        {"delete", "saved\r\n", {}, "", remove, "", false, {}, {}, {"delete"}},
        {"delete with unsaved text",
         "saved\r\n",
         {},
         " more",
         remove,
         "",
         false,
         {},
         {},
         {"delete"}},
        {"restore a version",
         "saved\r\n",
         {},
         "",
         [](ShownDay& day, RecordingView&) { day.restore("an older text"); },
         "an older text",
         true,
         "saved\r\n",
         "an older text",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dir_.path() + "/diary");
        std::filesystem::remove_all(dir_.path() + "/drafts");
        if (row.fileBefore)
            writeBytes(pathOf(kToday), *row.fileBefore);
        if (row.draftBefore)
            pagewren::DraftStore(dir_ / "drafts/").write(pathOf(kToday), *row.draftBefore);
        start();
        if (!row.typed.empty())
            view_.type(row.typed);
        row.event(*day_, view_);
        day_->keepNow();
        EXPECT_EQ(view_.shown, row.editorAfter);
        EXPECT_EQ(view_.isUnsaved, row.unsavedAfter);
        EXPECT_EQ(readBytesIfPresent(pathOf(kToday)), row.fileAfter);
        const std::optional<pagewren::Draft> draft = draftOf(kToday);
        EXPECT_EQ(draft ? std::optional<std::string>(draft->text) : std::nullopt, row.draftAfter);
        EXPECT_EQ(view_.asked, row.asked);
        EXPECT_EQ(view_.draftDays.contains(kToday), row.draftAfter.has_value());
    }
}

// Each answer to the changed-on-disk question: what the editor, the file and
// the drafts hold afterwards, and whether the next save asks again.
TEST_F(ShownDayTest, SavingOverAChangedFileAsksAndEachAnswerKeepsBothTexts)
{
    const struct {
        const char* name;
        Changed answer;
        std::string editorAfter;
        std::string fileAfter;
        bool draftAfter;
        bool setAsideAfter;
        bool unsavedAfter;
    } cases[] = {
        {"Cancel", Changed::Cancel, "loaded mine", "theirs\r\n", true, false, true},
        {"Overwrite", Changed::Overwrite, "loaded mine", "loaded mine\r\n", false, false, false},
        {"Load the file's text", Changed::LoadFileText, "theirs", "theirs\r\n", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.path() + "/drafts");
        writeBytes(pathOf(kToday), "loaded\r\n");
        start();
        view_.changedAnswer = c.answer;
        view_.type(" mine");
        replaceFromOutside(pathOf(kToday), "theirs\r\n");

        day_->save();
        EXPECT_EQ(view_.asked, std::vector<std::string>{"changed 2026-12-15.txt"});
        EXPECT_EQ(view_.shown, c.editorAfter);
        EXPECT_EQ(view_.isUnsaved, c.unsavedAfter);
        EXPECT_EQ(readBytes(pathOf(kToday)), c.fileAfter);
        EXPECT_EQ(draftOf(kToday).has_value(), c.draftAfter);
        EXPECT_EQ(day_->hasSetAsideText(), c.setAsideAfter);
        EXPECT_EQ(view_.notice.action == Action::ShowSetAside, c.setAsideAfter);
    }
}

// "Load the file's text", then typing: the text set aside stays, across a
// restart, until it is brought back or discarded on purpose.
TEST_F(ShownDayTest, TextSetAsideSurvivesTypingAndARestartUntilBroughtBack)
{
    writeBytes(pathOf(kToday), "loaded\r\n");
    start();
    view_.changedAnswer = Changed::LoadFileText;
    view_.type(" mine");
    replaceFromOutside(pathOf(kToday), "theirs\r\n");
    day_->save();
    ASSERT_EQ(view_.shown, "theirs");

    view_.type(" and a letter");
    day_->keepNow();
    start();
    EXPECT_EQ(view_.shown, "theirs and a letter");
    ASSERT_EQ(view_.notice.action, Action::ShowSetAside);
    EXPECT_TRUE(view_.draftDays.contains(kToday));

    // The unsaved text it replaces takes its place aside.
    day_->noticeAction();
    EXPECT_EQ(view_.shown, "loaded mine");
    EXPECT_TRUE(view_.isUnsaved);
    ASSERT_TRUE(day_->hasSetAsideText());
    day_->noticeAction();
    EXPECT_EQ(view_.shown, "theirs and a letter");
    // The text it replaced comes back with Undo too.
    view_.undo();
    EXPECT_EQ(view_.shown, "loaded mine");

    // Discard with nothing unsaved drops a set-aside text, on purpose only.
    day_->save();
    ASSERT_EQ(readBytes(pathOf(kToday)), "loaded mine\r\n");
    ASSERT_TRUE(day_->hasSetAsideText());
    day_->discard();
    EXPECT_FALSE(day_->hasSetAsideText());
    start();
    EXPECT_NE(view_.notice.action, Action::ShowSetAside);
}

// A draft remembers which version of the entry it was typed over: when the
// entry changed since, the notice says so and saving asks first.
TEST_F(ShownDayTest, ADraftOverAnEntryChangedSinceAsksBeforeItsSave)
{
    writeBytes(pathOf(kToday), "morning\r\n");
    start();
    view_.type(" and noon");
    open(kYesterday); // the text goes to its draft
    replaceFromOutside(pathOf(kToday), "written elsewhere\r\n");

    open(kToday);
    ASSERT_EQ(view_.shown, "morning and noon");
    EXPECT_NE(view_.notice.text.indexOf("changed on disk"), -1) << view_.notice.text.toStdString();
    day_->save();
    EXPECT_EQ(view_.asked, std::vector<std::string>{"changed 2026-12-15.txt"});
    EXPECT_EQ(readBytes(pathOf(kToday)), "written elsewhere\r\n");

    // A draft over the entry as it still is saves without a question.
    view_.asked.clear();
    writeBytes(pathOf(kYesterday), "quiet\r\n");
    open(kYesterday);
    view_.type(" day");
    open(kToday);
    open(kYesterday);
    day_->save();
    EXPECT_TRUE(view_.asked.empty());
    EXPECT_EQ(readBytes(pathOf(kYesterday)), "quiet day\r\n");
}

// Discard takes the unsaved text away as one edit: Undo brings it back as
// unsaved text, kept again as the draft.
TEST_F(ShownDayTest, DiscardCanBeUndone)
{
    writeBytes(pathOf(kToday), "saved\r\n");
    start();
    view_.type(" and typed");
    day_->keepSoon();
    day_->discard();
    EXPECT_EQ(view_.shown, "saved");
    EXPECT_FALSE(view_.isUnsaved);
    day_->keepNow(); // every draft write done
    EXPECT_FALSE(draftOf(kToday).has_value());

    view_.undo();
    EXPECT_EQ(view_.shown, "saved and typed");
    EXPECT_TRUE(view_.isUnsaved);
    day_->keepNow();
    ASSERT_TRUE(draftOf(kToday).has_value());
    EXPECT_EQ(draftOf(kToday)->text, "saved and typed");
}

// The date moves on under unsaved text of the day that was today: the notice
// says so, and its save goes to that day's file and moves the window to the
// new today, so that what is typed next lands there.
TEST_F(ShownDayTest, ASaveOfADayTheDateLeftBehindMovesToToday)
{
    view_.type("late evening");
    today_ = kToday.addDays(1);
    day_->windowShown();
    EXPECT_EQ(day_->day(), kToday);
    EXPECT_EQ(view_.notice.action, Action::GoToToday);

    day_->save();
    EXPECT_EQ(readBytes(pathOf(kToday)), "late evening\r\n");
    EXPECT_EQ(day_->day(), kToday.addDays(1));
    EXPECT_EQ(view_.calendar, kToday.addDays(1));
    EXPECT_EQ(view_.confirmation, "2026-12-15.txt saved");
    view_.type("next morning");
    day_->save();
    EXPECT_EQ(readBytes(pathOf(kToday.addDays(1))), "next morning\r\n");
    EXPECT_EQ(readBytes(pathOf(kToday)), "late evening\r\n");

    // A day the user picked stays picked.
    open(kYesterday);
    view_.type("remembered");
    today_ = kToday.addDays(2);
    day_->windowShown();
    day_->save();
    EXPECT_EQ(day_->day(), kYesterday);
}

// A draft comes back with the cursor where it was; one that does not say
// (an older draft) with the cursor at the end.
TEST_F(ShownDayTest, ARestoredDraftPutsTheCursorWhereItWas)
{
    writeBytes(pathOf(kToday), "first line\r\n");
    start();
    view_.type(" more");
    view_.cursorAt = 3;
    open(kYesterday);
    open(kToday);
    EXPECT_EQ(view_.shown, "first line more");
    EXPECT_EQ(view_.cursorAt, 3);

    open(kYesterday);
    std::filesystem::remove_all(dir_.path() + "/drafts");
    pagewren::DraftStore(dir_ / "drafts/").write(pathOf(kToday), "older draft");
    open(kToday);
    EXPECT_EQ(view_.shown, "older draft");
    EXPECT_EQ(view_.cursorAt, 11);
}

// A script rewrites the entry under its own exclusive lock: the shown text
// stays, no error leaves, and the new text shows once the lock goes; a lock
// that stays is said quietly in the notice.
TEST_F(ShownDayTest, FollowingTheDiskWaitsForAWritersLockAndNeverThrows)
{
    writeBytes(pathOf(kToday), "before\r\n");
    start();
    {
        LockHolder script(pathOf(kToday), LOCK_EX);
        ASSERT_TRUE(script.holding());
        writeBytes(pathOf(kToday), "rewritten by a script\r\n");
        EXPECT_NO_THROW(day_->diskMayHaveChanged());
        EXPECT_EQ(view_.shown, "before");
        QThread::msleep(200);
        QCoreApplication::processEvents();
        EXPECT_EQ(view_.shown, "before");
    }
    EXPECT_TRUE(eventually([&] { return view_.shown == "rewritten by a script"; })) << view_.shown;
    EXPECT_FALSE(view_.isUnsaved);

    LockHolder stays(pathOf(kToday), LOCK_EX);
    writeBytes(pathOf(kToday), "again\r\n");
    day_->diskMayHaveChanged();
    EXPECT_TRUE(eventually([&] { return view_.notice.text.contains("could not be read"); }))
        << view_.notice.text.toStdString();
    EXPECT_EQ(view_.shown, "rewritten by a script");
}

// A day whose month folder does not exist yet is followed once the folder and
// the entry appear.
TEST_F(ShownDayTest, AnEntryInAMonthFolderMadeLaterIsFollowed)
{
    writeBytes(pathOf(kToday.addMonths(-1)), "last month\r\n"); // the year folder exists
    start();
    ASSERT_EQ(view_.shown, "");
    writeBytes(pathOf(kToday), "made by another program\r\n");
    EXPECT_TRUE(eventually([&] { return view_.shown == "made by another program"; }))
        << view_.shown;
}

// A day deleted on disk under unsaved text: its save asks first, and keeping
// it deleted keeps the text as the draft.
TEST_F(ShownDayTest, SavingADayDeletedOnDiskAsksFirst)
{
    for (const Deleted answer : {Deleted::KeepDeleted, Deleted::SaveAgain}) {
        const bool again = answer == Deleted::SaveAgain;
        SCOPED_TRACE(again ? "save it again" : "keep it deleted");
        std::filesystem::remove_all(dir_.path() + "/drafts");
        writeBytes(pathOf(kToday), "saved\r\n");
        start();
        view_.deletedAnswer = answer;
        view_.type(" more");
        std::filesystem::remove(pathOf(kToday));

        day_->save();
        EXPECT_EQ(view_.asked, std::vector<std::string>{"deleted 2026-12-15.txt"});
        EXPECT_EQ(readBytesIfPresent(pathOf(kToday)),
                  again ? std::optional<std::string>("saved more\r\n") : std::nullopt);
        EXPECT_EQ(view_.isUnsaved, !again);
        EXPECT_EQ(draftOf(kToday).has_value(), !again);
    }
}

// Every text of the day that is kept somewhere: the entry, then its versions.
std::vector<std::string> keptTexts(const std::string& folder, const QDate& date)
{
    const pagewren::EntryDate day = pagewren::toEntryDate(date);
    std::vector<std::string> texts;
    if (const auto entry = readBytesIfPresent(pagewren::entryPath(folder, day)))
        texts.push_back(*entry);
    for (const pagewren::EntryVersion& version : pagewren::listVersions(folder, day))
        texts.push_back(readBytes(version.path));
    return texts;
}

// A sync tool's copy appears beside the shown entry: the notice offers to
// compare, and each choice leaves the chosen text in the entry, keeps the
// other as an earlier version, and removes the copy.
TEST_F(ShownDayTest, AConflictCopyIsNoticedAndEachChoiceKeepsBothTexts)
{
    using Choice = ShownDay::ConflictChoice;
    struct Case {
        const char* name;
        Choice choice;
        std::string entryAfter;
    };
    const Case cases[] = {
        {"keep this one", Choice::KeepThis, "mine\r\n"},
        {"keep the other", Choice::KeepOther, "theirs\r\n"},
        {"keep both", Choice::KeepBoth, "mine\r\n\r\ntheirs\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder_ = dir_ / (std::string("diary ") + c.name + "/");
        writeBytes(pathOf(kToday), "mine\r\n");
        start();
        EXPECT_EQ(view_.notice.action, Action::None);

        const std::string copyPath = pathOf(kToday).substr(0, pathOf(kToday).size() - 4) +
                                     ".sync-conflict-20261215-101010-ABCDEFG.txt";
        writeBytes(copyPath, "theirs\r\n");
        day_->diskMayHaveChanged(); // the month folder's watcher
        EXPECT_EQ(view_.notice.action, Action::CompareCopy);
        EXPECT_TRUE(view_.notice.text.startsWith("Another copy exists, from "))
            << view_.notice.text.toStdString();
        day_->noticeAction();
        EXPECT_EQ(view_.conflictsShown, 1);

        const std::optional<ShownDay::ConflictTexts> conflict = day_->conflict();
        ASSERT_TRUE(conflict);
        EXPECT_EQ(conflict->entry, "mine");
        EXPECT_EQ(conflict->copy, "theirs");
        EXPECT_EQ(conflict->copies, 1);
        EXPECT_FALSE(conflict->entryFrom.isEmpty());
        // Nothing changes until the user chooses.
        EXPECT_EQ(readBytes(copyPath), "theirs\r\n");

        day_->resolveConflict(c.choice);
        EXPECT_TRUE(view_.confirmation.ends_with("is an earlier version now (Ctrl+H)") ||
                    view_.confirmation.ends_with("is an earlier version (Ctrl+H)"))
            << view_.confirmation;
        EXPECT_EQ(readBytes(pathOf(kToday)), c.entryAfter);
        EXPECT_FALSE(std::filesystem::exists(copyPath));
        const std::vector<std::string> kept = keptTexts(folder_, kToday);
        EXPECT_NE(std::find(kept.begin(), kept.end(), "mine\r\n"), kept.end());
        EXPECT_NE(std::find(kept.begin(), kept.end(), "theirs\r\n"), kept.end());
        // The editor shows the entry as it is now, and the notice is gone.
        EXPECT_EQ(view_.shown + "\r\n", c.entryAfter);
        EXPECT_FALSE(view_.isUnsaved);
        EXPECT_EQ(view_.notice.action, Action::None);
        EXPECT_FALSE(day_->conflict());
    }
}

// The entry changes between the comparison and the choice: nothing is
// replaced; unsaved text in the editor stays unsaved through a choice.
TEST_F(ShownDayTest, AConflictChoiceNeverReplacesTextNotSeen)
{
    writeBytes(pathOf(kToday), "mine\r\n");
    start();
    const std::string copyPath = pathOf(kToday).substr(0, pathOf(kToday).size() - 4) +
                                 " (conflicted copy 2026-12-15 101010).txt";
    writeBytes(copyPath, "theirs\r\n");
    ASSERT_TRUE(day_->conflict());
    replaceFromOutside(pathOf(kToday), "newer\r\n");
    EXPECT_THROW(day_->resolveConflict(ShownDay::ConflictChoice::KeepOther),
                 pagewren::fileio::ChangedOnDisk);
    EXPECT_EQ(readBytes(pathOf(kToday)), "newer\r\n");
    EXPECT_EQ(readBytes(copyPath), "theirs\r\n");

    view_.type(" typed");
    const std::string typed = view_.shown;
    ASSERT_TRUE(day_->conflict());
    day_->resolveConflict(ShownDay::ConflictChoice::KeepBoth);
    EXPECT_EQ(readBytes(pathOf(kToday)), "newer\r\n\r\ntheirs\r\n");
    EXPECT_EQ(view_.shown, typed);
    EXPECT_TRUE(view_.isUnsaved);
    // Its save asks, as for any file changed under unsaved text.
    day_->save();
    EXPECT_EQ(view_.asked, std::vector<std::string>{"changed 2026-12-15.txt"});
}

// Another program replaces the entry the editor shows: the text the editor
// had loaded is kept as an earlier version before anything follows the file.
TEST_F(ShownDayTest, TextReplacedOnDiskIsKeptAsAnEarlierVersionFirst)
{
    struct Case {
        const char* name;
        bool renamedOver; // else rewritten in place
        bool typedFirst;
    };
    const Case cases[] = {
        {"renamed over an untouched editor", true, false},
        {"rewritten in place under an untouched editor", false, false},
        {"renamed over unsaved text", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder_ = dir_ / (std::string("diary ") + c.name + "/");
        writeBytes(pathOf(kToday), "loaded\r\n");
        start();
        if (c.typedFirst)
            view_.type(" typed");
        if (c.renamedOver) {
            replaceFromOutside(pathOf(kToday), "from elsewhere\r\n");
        } else {
            std::ofstream file(pathOf(kToday), std::ios::binary | std::ios::in | std::ios::out);
            file << "from elsewhere\r\n";
        }
        day_->diskMayHaveChanged();
        if (c.typedFirst) {
            EXPECT_EQ(view_.shown, "loaded typed");
            EXPECT_TRUE(view_.isUnsaved);
        } else {
            EXPECT_TRUE(eventually([&] { return view_.shown == "from elsewhere"; })) << view_.shown;
        }
        const std::vector<std::string> kept = keptTexts(folder_, kToday);
        EXPECT_NE(std::find(kept.begin(), kept.end(), "loaded\r\n"), kept.end());
        EXPECT_EQ(std::count(kept.begin(), kept.end(), "loaded\r\n"), 1);
    }
}

// When the text the editor had cannot be kept as a version (here a file
// stands where the versions folder would be), a replaced file does not
// replace it: the editor's text stays, as unsaved text in the day's draft.
TEST_F(ShownDayTest, TextThatCannotBeKeptAsAVersionStaysInTheEditor)
{
    writeBytes(pathOf(kToday), "loaded\r\n");
    writeBytes(folder_ + "versions", "not a folder");
    start();
    replaceFromOutside(pathOf(kToday), "from elsewhere\r\n");
    day_->diskMayHaveChanged();
    EXPECT_TRUE(eventually([&] { return view_.isUnsaved; }));
    EXPECT_EQ(view_.shown, "loaded");
    EXPECT_TRUE(view_.notice.text.contains("changed on disk")) << view_.notice.text.toStdString();
    EXPECT_TRUE(eventually([&] {
        const auto draft = draftOf(kToday);
        return draft && draft->text == "loaded";
    }));
    EXPECT_EQ(readBytes(pathOf(kToday)), "from elsewhere\r\n");
}

// A day deleted on disk elsewhere, shown untouched, shown with unsaved text,
// or with a draft while another day shows: the notice says so, and the text
// stays as unsaved text in the day's draft until the user decides.
TEST_F(ShownDayTest, ADayDeletedElsewhereIsSaidAndItsTextKept)
{
    const QString said = "deleted on another computer or by another program";
    writeBytes(pathOf(kToday), "saved\r\n");
    start();
    std::filesystem::remove(pathOf(kToday));
    day_->diskMayHaveChanged();
    EXPECT_TRUE(eventually([&] { return view_.notice.text.contains(said); }))
        << view_.notice.text.toStdString();
    EXPECT_EQ(view_.shown, "saved");
    EXPECT_TRUE(view_.isUnsaved);
    EXPECT_EQ(view_.notice.action, Action::Discard);
    EXPECT_TRUE(eventually([&] {
        const auto draft = draftOf(kToday);
        return draft && draft->text == "saved";
    }));
    // Its save asks before the day comes back.
    day_->save();
    EXPECT_EQ(view_.asked, std::vector<std::string>{"deleted 2026-12-15.txt"});
    EXPECT_FALSE(std::filesystem::exists(pathOf(kToday)));

    // Unsaved text, and a draft of a day not shown.
    writeBytes(pathOf(kYesterday), "yesterday\r\n");
    open(kYesterday);
    view_.type(" more");
    std::filesystem::remove(pathOf(kYesterday));
    day_->diskMayHaveChanged();
    EXPECT_TRUE(view_.notice.text.contains(said)) << view_.notice.text.toStdString();
    open(kToday);
    open(kYesterday);
    EXPECT_EQ(view_.shown, "yesterday more");
    EXPECT_TRUE(view_.notice.text.contains(said)) << view_.notice.text.toStdString();
    day_->discard();
    EXPECT_EQ(view_.shown, "");
    EXPECT_FALSE(view_.notice.text.contains(said));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
