#pragma once

#include <QCalendarWidget>
#include <QIcon>
#include <QSet>
#include <QTimer>

#include <functional>
#include <string>

// The main window's month calendar. Days that have an entry are drawn in
// bold, days with unsaved text kept aside in italics and underlined (in the
// day's own text colour, so both read on any colour), today carries a frame
// wherever the selection is, and the mouse wheel does nothing over it: Qt's
// default pages a month, which would pick another day at a careless turn of
// the wheel. A day with another copy beside its entry (a sync tool's
// conflict) has a folded corner. Clicks, the
// month arrows and the keyboard work as in any calendar.
class QFileSystemWatcher;
class QToolButton;

class DiaryCalendar final : public QCalendarWidget {
    Q_OBJECT
public:
    explicit DiaryCalendar(QWidget* parent = nullptr);

    // Where the entries live; asked again at every refresh, so it always
    // gives the folder in effect at that moment.
    void setEntryFolderSource(std::function<std::string()> folder);

    // Lists the shown month's folder and those of the two months whose days
    // fill its first and last rows (one listing each) and marks their
    // entries. Runs by itself when the user pages; the owner calls it after
    // a save and when the folder changes. Afterwards it watches those month
    // folders and their year folders, so that entries added, removed or moved
    // there by hand or by another program are marked within kRewatchPauseMs.
    void refreshEntryMarks();

    // How long the marks wait after the last change seen on disk: a moved
    // folder arrives as several changes.
    static constexpr int kRewatchPauseMs = 300;

    // The days drawn in bold right now.
    const QSet<QDate>& markedDates() const { return marked_; }

    // The days that have another copy beside their entry (a sync tool's
    // conflict), found with the entry marks: a folded corner.
    const QSet<QDate>& conflictDates() const { return conflicted_; }

    // The days that hold unsaved text; the owner keeps them current.
    void setDraftDates(QSet<QDate> dates);
    const QSet<QDate>& draftDates() const { return drafted_; }

    // The navigation bar's Today button's picture: a calendar leaf showing
    // the day's number, in ink.
    static QIcon todayIcon(QDate today, const QColor& ink);

signals:
    // The "Today" button in the navigation bar was clicked; the owner picks
    // today as a click on it would.
    void todayRequested();

protected:
    // Draws the cell as Qt does, then today's frame.
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Paging to another month takes the selected day along (a change of
    // the selection, as a click is), where Qt's own calendar leaves it.
    void takeSelectionAlong(int year, int month);
    void applyMarks();
    void refreshTodayIcon();
    void watchShownFolders(const std::string& folder);

    QFileSystemWatcher* watch_ = nullptr;
    QTimer changedOnDisk_;

    std::function<std::string()> folder_;
    QSet<QDate> marked_;
    QSet<QDate> drafted_;
    QSet<QDate> conflicted_;
    QToolButton* todayButton_ = nullptr;
    QDate todayOnIcon_;
};
