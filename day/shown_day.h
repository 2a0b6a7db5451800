#pragma once

// The life of the day the window shows: which day, the text the editor holds
// and how it relates to the entry file and the day's draft, the notice along
// the editor, the questions a save asks, following the file on disk, and the
// date rolling over. No widgets: the window shows what this class decides
// through View, and forwards the user's actions to it. Clock and disk events
// come in from outside (setClock, diskMayHaveChanged), so every transition
// runs without a window.
//
// States of the editor's text (T = the editor's text, F = the entry file's
// text, D = the day's draft, A = the day's set-aside text):
//
//   state        T is        D             A
//   Saved        F           none          any
//   Unsaved      typed       T (on pause)  any
//
// A exists only after "Load the file's text": the text typed then stays
// until the user brings it back or discards it on purpose.
//
//   state    event                        new state  files on disk            asks
//   any      show(day)                    Saved or   D of the day left        -
//                                         Unsaved    written first; the new
//                                         (its D)    day's D shown if any
//   Unsaved  typing pause / keepSoon      Unsaved    D := T (writer thread)   -
//   Unsaved  undo back to F               Saved      D removed                -
//   Unsaved  save, F as typed against     Saved      F := T, D removed        -
//   Unsaved  save, F changed since        -          D := T first             ChangedOnDisk
//            - Overwrite                  Saved      F := T, D removed        -
//            - LoadFileText               Saved      A := T, D removed, T:=F  -
//            - Cancel                     Unsaved    -                        -
//   Unsaved  save, F deleted since        -          D := T first             DeletedOnDisk
//            - SaveAgain                  Saved      F := T, D removed        -
//            - KeepDeleted                Unsaved    -                        -
//   Unsaved  save of a day the date left  Saved,     F := T                   -
//            behind (see rollover)        on today
//   Unsaved  discard                      Saved      D removed, T := F as one -
//                                                    undoable edit
//   Saved    "Show it" (A exists)         Unsaved    T := A as one undoable   -
//                                                    edit, A removed
//   Unsaved  "Show it" (A exists)         Unsaved    T and A change places;   -
//                                                    Undo brings T back
//   Saved    discard (A exists)           Saved      A removed                -
//   Saved    disk changed                 Saved      T := F, read on a thread -
//                                                    waiting for a writer's
//                                                    lock (kFollowWaitMs);
//                                                    unreadable: T kept, notice
//   Unsaved  disk changed                 Unsaved    - (notice: file newer)   -
//   any      delete                       Saved (T   F kept as a version and  Delete?
//                                         empty)     removed; D removed
//   any      restore(text)                Unsaved    D := text soon           -
//   Saved    rollover, showing old today  Saved      (moves to the new today) -
//   Unsaved  rollover, showing old today  Unsaved    - (notice: not today)    -
//   any      a copy C beside F appears    same       - (notice: another copy) -
//            (a sync tool's conflict)
//   any      "Compare", then:             -          -                        -
//            - keepThis                   same       C kept as a version and  -
//                                                    removed
//            - keepOther                  Saved*     F kept as a version,     -
//                                                    F := C, C as keepThis
//            - keepBoth                   Saved*     F kept as a version,     -
//                                                    F := F, C joined; C as
//                                                    keepThis
//   Saved    F replaced by another        Saved      T kept as a version      -
//            program                                 first, then T := F
//            - T cannot be kept           Unsaved    D := T (notice: file     -
//                                                    newer)
//   Saved    F deleted by another program Unsaved    D := T (notice: deleted  -
//                                                    elsewhere)
//   Unsaved  F deleted by another program Unsaved    - (notice: deleted       -
//                                                    elsewhere)
//
// (*) Unsaved text stays unsaved: its save asks, as F changed under it.
//
// A draft records the version of F it was typed over and the cursor; one
// that comes back over another version says so in the notice, and its save
// asks as above. Drafts that record neither count as typed over F as it is.
//
// Errors: a draft that cannot be kept when the day changes or the program
// closes is thrown as FileError and the day stays; a load or save the user
// asked for throws FileError; following the disk never throws.
//
// Threading: UI thread only, apart from the draft writer and the follow
// reader, whose results come back as queued calls.

#include "storage/conflict_copies.h"
#include "storage/draft_store.h"
#include "storage/entry_path.h"
#include "storage/file_io.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QFileSystemWatcher;

namespace pagewren {

class ShownDay final : public QObject {
    Q_OBJECT
public:
    // What a save found the entry file changed on disk, and the user chose.
    enum class ChangedOnDiskAnswer {
        Overwrite,    // the editor's text replaces the file
        LoadFileText, // the file's text is shown; the editor's is set aside
        Cancel,       // nothing changes; the editor's text stays as the draft
    };
    // A save found the entry file deleted since the text was loaded.
    enum class DeletedOnDiskAnswer {
        SaveAgain,   // the file is written again with the editor's text
        KeepDeleted, // no file; the editor's text stays as the draft
    };

    enum class NoticeAction {
        None,
        Discard,
        ShowOtherDay,
        GoToToday,
        ShowSetAside,
        CompareCopy, // opens the view that compares the day with its other copy
    };

    // What the user kept of the day's entry and its other copy.
    enum class ConflictChoice {
        KeepThis,  // the entry as it is
        KeepOther, // the copy's text becomes the entry
        KeepBoth,  // the entry, then the copy's text, in one entry
    };
    // The day's entry and its oldest other copy, as the comparing view shows them.
    struct ConflictTexts {
        std::string entry; // the entry file's text, "" when there is none
        std::string copy;
        QString copyFrom;  // when the copy's text was saved ("17 Dec 2026 10:10")
        QString entryFrom; // the same for the entry; empty when there is none
        QString copyName;  // the copy's file name
        int copies = 0;    // how many other copies the day has
    };
    struct Notice {
        QString text; // empty: no notice
        NoticeAction action = NoticeAction::None;
        bool operator==(const Notice&) const = default;
    };

    // What the model needs of the window. Texts are UTF-8 as the entry store
    // has them. Every call runs on the UI thread.
    class View {
    public:
        virtual ~View() = default;
        // The editor's whole text, as a save writes it.
        virtual std::string text() = 0;
        // The same, as pieces the writer thread joins.
        virtual SharedText snapshot() = 0;
        // Where the cursor is, in characters from the start.
        virtual std::int64_t cursor() const = 0;
        // Replaces the text and its undo history; `unsaved` marks it as not
        // the file's; the cursor goes to `cursor` (the end when none).
        virtual void showText(std::string text, bool unsaved,
                              std::optional<std::int64_t> cursor) = 0;
        // Replaces the text as one edit the user can undo; each line keeps
        // the break it ends with in `text`.
        virtual void replaceText(const std::string& text) = 0;
        virtual bool unsaved() const = 0;
        // The text now counts as the saved file's.
        virtual void markSaved() = 0;
        // The calendar shows `date`, set by code: no handler runs.
        virtual void showDate(const QDate& date) = 0;
        virtual void markDraftDays(QSet<QDate> dates) = 0;
        virtual void markEntryDays() = 0;
        virtual void showNotice(const Notice& notice) = 0;
        // An empty message hides the confirmation.
        virtual void showConfirmation(const std::string& message) = 0;
        virtual ChangedOnDiskAnswer askChangedOnDisk(const QString& fileName) = 0;
        virtual DeletedOnDiskAnswer askDeletedOnDisk(const QString& fileName) = 0;
        virtual bool confirmDelete(const QString& question) = 0;
        // The user asked to compare the day with its other copy: the view
        // shows conflict() and calls resolveConflict with the user's choice.
        virtual void showConflict() = 0;
    };

    static constexpr int kTypingPauseMs = 1000;
    static constexpr int kLongestWaitMs = 1500;
    // How long following the disk waits for another program's lock.
    static constexpr int kFollowWaitMs = 3000;

    // `view` must outlive the model. `diaryFolder` gives the folder in effect.
    ShownDay(View& view, std::function<std::string()> diaryFolder,
             std::string draftFolder = kDraftFolder, QObject* parent = nullptr);
    ~ShownDay() override;

    // The date taken as today and the time drafts are stamped with; the
    // defaults ask the system.
    void setClock(std::function<QDate()> today, std::function<std::int64_t()> now = {});
    QDate today() const;

    QDate day() const { return day_; }
    bool hasSetAsideText() const { return setAside_; }
    const Notice& notice() const { return notice_; }
    // Whether a sync tool left another copy beside the day's entry.
    bool hasOtherCopy() const { return !copies_.empty(); }
    // Whether Discard has anything to discard: unsaved or set-aside text.
    bool canDiscard() const;

    // ---- the user's actions ----
    // The calendar moved to `date` (a pick, a Find jump, the start): keeps
    // the unsaved text of the day left, loads the new day and brings back its
    // draft. When the text cannot be kept, the calendar goes back and
    // FileError leaves. A file that cannot be read is thrown after the day's
    // draft (if any) is shown.
    void show(const QDate& date);
    // Moves the calendar to `date` and shows it.
    void goTo(const QDate& date);
    // The calendar was set to `date` by code: a save goes there, and nothing
    // loads (the editor's text was not seen in that day's file).
    void setDayByCode(const QDate& date) { day_ = date; }
    void save();
    // The day's unsaved text goes (Undo brings it back); without unsaved
    // text, the set-aside text goes.
    void discard();
    // Deletes the day's entry after asking; the editor then shows the day empty.
    void deleteEntry();
    // Puts `text` into the editor as one undoable edit of unsaved text.
    void restore(const std::string& text);
    void noticeAction();
    // The day's entry and its oldest other copy, read now; nothing when the
    // day has none. Throws FileError when either cannot be read.
    std::optional<ConflictTexts> conflict();
    // Carries out the user's choice for the copy conflict() gave: what is not
    // kept in the entry stays as an earlier version, and the copy's file
    // goes. Throws FileError (nothing is then removed); a save of the joined
    // or other text that finds the entry changed since conflict() read it
    // throws fileio::ChangedOnDisk and changes nothing.
    void resolveConflict(ConflictChoice choice);

    // ---- the window's events ----
    void textEdited();
    void unsavedChanged(bool unsaved);
    // Writes the unsaved text now and waits for every draft write: the
    // program is about to end. Throws FileError when it cannot be kept.
    void keepNow();
    // Hands the unsaved text to the writer thread now, as a pause does.
    void keepSoon();
    // The window showed or was activated: the date may have rolled over.
    void windowShown();
    // The diary folder changed: marks and paths follow it.
    void diaryFolderChanged();
    // The entries were moved from the folder `from` into the one in effect:
    // the day shows again from there, its unsaved text with it, and the
    // draft left under the old path goes once the moved one holds its text.
    void entriesMoved(const std::string& from);
    // The entry file or a folder above it may have changed (a watcher's
    // signal, the window activated): an editor without unsaved text follows.
    void diskMayHaveChanged();

private:
    enum class TextState { Saved, Unsaved };
    struct FollowResult {
        std::uint64_t ticket = 0;
        std::optional<std::string> text; // nothing: no entry file
        fileio::FileStamp stamp;
        bool unreadable = false;
    };

    std::string pathOf(const QDate& date) const;
    std::string setAsidePathOf(const QDate& date) const;
    QDate dateOf(const std::string& entryPath) const;
    TextState state() const;
    DraftOrigin originOfText() const;
    void enterDay(const QDate& date, std::optional<std::string> fileText,
                  const fileio::FileStamp& stamp);
    void loadDay(const QDate& date);
    void showFileText(std::string text, const fileio::FileStamp& stamp);
    void typingPaused();
    void writeDone(const std::string& entryPath, const std::optional<std::string>& failure);
    void forgetDraft();
    void setTextAside();
    void bringBackSetAside();
    void saveOnce(const std::optional<fileio::FileStamp>& expected);
    void watchShownEntry();
    void startFollow();
    void followRead(const FollowResult& result);
    void relistDrafts();
    void relistCopies();
    void holdLoadedFile();
    bool keepLoadedText(const fileio::FileStamp& now);
    void keepEditorTextUnsaved();
    void followDeleted(const fileio::FileStamp& now);
    void refreshMarks();
    void updateNotice();

    View& view_;
    std::function<std::string()> diaryFolder_;
    DraftStore store_;
    std::unique_ptr<DraftWriter> writer_;
    std::function<QDate()> today_;
    std::function<std::int64_t()> now_;

    bool inDay_ = false; // the editor holds the text of day_ (false while loading)
    QDate day_;
    std::string path_;
    // The version of the entry file the editor's text was typed against
    // (what a save compares with), and the version last looked at, so that
    // one change on disk is followed once.
    fileio::FileStamp base_;
    fileio::FileStamp lookedAt_;
    std::map<std::string, std::int64_t> known_; // entry path -> draft written at

    QTimer pause_;
    QElapsedTimer unkeptSince_;

    bool firstDay_ = true;
    QDate lastToday_;
    bool staleDay_ = false;        // unsaved text of a day the date left behind
    bool setAside_ = false;        // the day's set-aside text exists
    bool restoredChanged_ = false; // the restored draft's file changed since
    bool newerOnDisk_ = false;     // the file changed under unsaved text
    bool followFailed_ = false;
    bool deletedElsewhere_ = false; // the file went under the editor's text
    // The copies a sync tool left beside the shown day's entry, oldest first,
    // and what conflict() last read (a resolve acts on exactly that).
    std::vector<ConflictCopy> copies_;
    std::optional<ConflictCopy> comparedCopy_;
    fileio::FileStamp comparedEntry_;
    // The entry file the editor's text was loaded from, held open: a sync
    // tool that renames its copy over it leaves its bytes readable here, to
    // be kept as a version. Only a descriptor; the text is read when needed.
    fileio::UniqueFd loadedFile_;
    std::optional<std::int64_t> restoredFrom_;
    int otherDays_ = 0;
    QDate newestOtherDay_;
    QString failure_;
    Notice notice_;

    QFileSystemWatcher* watcher_ = nullptr;
    std::thread follower_;
    std::atomic<bool> stopping_ = false;
    bool followAgain_ = false;
    std::uint64_t followTicket_ = 0;
};

} // namespace pagewren
