#pragma once

#include "day/shown_day.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ConflictWindow;
class DiaryCalendar;
class DiaryEditor;
class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace pagewren {
class CommandTable;
}

// Shows the shown day's model in the main window's controls and forwards the
// user's actions and the window's events to it: the editor's text and its
// unsaved mark, the calendar's marks, the one-line notice along the editor's
// bottom edge, the save confirmation and the questions a save asks. It owns
// the model, made over it.
//
// Threading: UI thread only.
class DayView final : public QObject, public pagewren::ShownDay::View {
    Q_OBJECT
public:
    using ChangedOnDiskAnswer = pagewren::ShownDay::ChangedOnDiskAnswer;
    using DeletedOnDiskAnswer = pagewren::ShownDay::DeletedOnDiskAnswer;

    // What it shows in; all must outlive it.
    struct Parts {
        QWidget* window = nullptr;
        DiaryEditor* editor = nullptr;
        DiaryCalendar* calendar = nullptr;
        QLabel* confirmation = nullptr;
        QPushButton* saveButton = nullptr; // its caption is bold while the text is unsaved
        // Discard and Compare are its; it enables them when they apply.
        pagewren::CommandTable* commands = nullptr;
        std::function<std::string()> diaryFolder;
        // Selects a day in the calendar by code, without running any handler.
        std::function<void(const QDate&)> showDate;
        // The editor's text was replaced: captions that follow it catch up.
        std::function<void()> textReplaced;
    };

    explicit DayView(Parts parts, QObject* parent = nullptr);
    ~DayView() override;

    pagewren::ShownDay& day() { return *day_; }

    // The questions; the defaults show message boxes. Tests answer for themselves.
    void setChangedOnDiskQuestion(std::function<ChangedOnDiskAnswer(const QString&)> ask);
    void setDeletedOnDiskQuestion(std::function<DeletedOnDiskAnswer(const QString&)> ask);
    void setDeleteConfirmation(std::function<bool(const QString&)> confirm);

    // ShownDay::View
    std::string text() override;
    pagewren::SharedText snapshot() override;
    std::int64_t cursor() const override;
    void showText(std::string text, bool unsaved, std::optional<std::int64_t> cursor) override;
    void replaceText(const std::string& text) override;
    bool unsaved() const override;
    void markSaved() override;
    void showDate(const QDate& date) override;
    void markDraftDays(QSet<QDate> dates) override;
    void markEntryDays() override;
    void showNotice(const pagewren::ShownDay::Notice& notice) override;
    void showConfirmation(const std::string& message) override;
    ChangedOnDiskAnswer askChangedOnDisk(const QString& fileName) override;
    DeletedOnDiskAnswer askDeletedOnDisk(const QString& fileName) override;
    bool confirmDelete(const QString& question) override;
    void showConflict() override;

private:
    void createNotice();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void noticeClicked();
    void showUnsavedMark();
    ChangedOnDiskAnswer askChangedOnDiskInABox(const QString& fileName);
    DeletedOnDiskAnswer askDeletedOnDiskInABox(const QString& fileName);

    Parts parts_;
    std::unique_ptr<pagewren::ShownDay> day_;
    std::function<ChangedOnDiskAnswer(const QString&)> askChangedOnDisk_;
    std::function<DeletedOnDiskAnswer(const QString&)> askDeletedOnDisk_;
    std::function<bool(const QString&)> confirmDelete_;

    QFrame* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QPushButton* noticeButton_ = nullptr;
    pagewren::ShownDay::NoticeAction shownAction_ = pagewren::ShownDay::NoticeAction::None;
    // The button's last click and what it did then.
    QElapsedTimer sinceClick_;
    pagewren::ShownDay::NoticeAction clickedAction_ = pagewren::ShownDay::NoticeAction::None;
    QAction* discardAction_ = nullptr;
    QAction* compareAction_ = nullptr;
    QPointer<ConflictWindow> conflictWindow_; // made when first asked for
};
