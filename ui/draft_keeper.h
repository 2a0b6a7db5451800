#pragma once

#include "storage/draft_store.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class DiaryCalendar;
class DiaryEditor;
class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Keeps the editor's unsaved text as the day's draft, so that no typed word
// is lost to a date change, a Find jump, a close or a crash, while the entry
// file itself still changes only when the user saves.
//
// When: about a second after typing pauses (and at the latest 1.5 s after the
// first unkept change, however fast the typing), on the writer thread; at
// once, on the UI thread, when the day changes or the program closes; posted
// at once when the window hides. Collecting the text at a pause costs the
// encoding of the lines changed since the last one and a copy of the editor's
// list of line pieces; the writer thread joins them.
//
// Back: a day with a draft shows the draft instead of its file, marked as
// unsaved, with a one-line notice along the editor's bottom edge offering
// Discard (also in the editor's context menu). Saving, or undoing back to the
// saved text, removes the draft. Days with drafts are marked in the calendar.
//
// Errors: a draft that cannot be kept at a date change or at close stops that
// date change or close and is reported as the handler's error (the text stays
// in the editor); a failing background write is shown once in the notice.
//
// Threading: UI thread only, apart from its writer thread.
class DraftKeeper final : public QObject {
    Q_OBJECT
public:
    // What the keeper needs of the main window; all must outlive the keeper.
    struct Window {
        QWidget* window = nullptr;
        DiaryEditor* editor = nullptr;
        DiaryCalendar* calendar = nullptr;
        std::function<std::string()> diaryFolder;
        // Loads the calendar's day from its entry file into the editor; may throw.
        std::function<void()> loadSelectedDay;
        // Selects a day by code, without running any handler.
        std::function<void(const QDate&)> putCalendarBack;
        // Selects a day as the user's own pick does.
        std::function<void(const QDate&)> pickDay;
    };

    static constexpr int kTypingPauseMs = 1000;
    static constexpr int kLongestWaitMs = 1500;

    explicit DraftKeeper(Window window, std::string draftFolder = pagewren::kDraftFolder,
                         QObject* parent = nullptr);
    ~DraftKeeper() override;

    // The date the keeper takes as today; the default asks the system.
    void setClock(std::function<QDate()> today);
    QDate today() const;

    // The calendar's day changed (a pick, a Find jump, the start): keeps the
    // unsaved text of the day left, loads the new day and brings back its
    // draft. When the text cannot be kept, the calendar goes back to its day
    // and FileError leaves.
    void switchDay();
    // Writes the unsaved text now and waits for every draft write: the
    // program is about to end. Throws FileError when it cannot be kept.
    void keepNow();
    // Hands the unsaved text to the writer thread now, as a typing pause
    // does, and returns without waiting for the disk.
    void keepSoon();
    // Drops the day's draft and loads the saved entry again.
    void discard();
    // The calendar marks the drafts of the diary folder in effect.
    void diaryFolderChanged();
    // The day's entry file changed on disk while the editor holds no unsaved
    // text: shows the file as it is now.
    void reloadSavedEntry();
    // Keeps the editor's unsaved text as the day's draft and shows the day's
    // file instead; the notice offers the kept text back until the shown text
    // is changed (the next unsaved text of the day then takes its place).
    void showSavedEntryKeepingDraft();

private:
    void createNotice();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void textChanged();
    void typingPaused();
    void modificationChanged(bool modified);
    void enterDay(const QDate& date);
    void loadDayAgain(bool bringBackDraft);
    void writeDone(const std::string& entryPath, const std::optional<std::string>& failure);
    void noticeActionClicked();
    void checkForNewDay();
    void relistDrafts();
    void refreshMarks();
    void updateNotice();
    bool editorModified() const;
    std::string pathOf(const QDate& date) const;
    QDate dateOf(const std::string& entryPath) const;

    enum class NoticeAction { None, Discard, ShowOtherDay, GoToToday, ShowKeptText };

    Window window_;
    pagewren::DraftStore store_;
    std::unique_ptr<pagewren::DraftWriter> writer_;
    std::function<QDate()> today_;

    bool inDay_ = false; // the editor holds the text of day_ (false while switching)
    QDate day_;
    std::string dayPath_;
    std::map<std::string, std::int64_t> known_; // entry path -> written at

    QTimer pause_;
    QElapsedTimer unkeptSince_;

    bool firstDay_ = true;
    QDate lastToday_;
    bool staleDay_ = false;
    bool keptAside_ = false; // the day's draft is kept while the editor shows its file
    std::optional<std::int64_t> restoredFrom_;
    int otherDays_ = 0;
    QDate newestOtherDay_;
    QString failure_;

    QFrame* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QPushButton* noticeButton_ = nullptr;
    NoticeAction noticeAction_ = NoticeAction::None;
    QAction* discardAction_ = nullptr;
};
