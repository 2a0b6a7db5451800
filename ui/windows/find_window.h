#pragma once

#include "storage/app_settings.h"
#include "storage/entry_search.h"
#include "ui/background_runner.h"
#include "ui/windows/side_window.h"

#include <QDate>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QModelIndex;
class QLabel;
class QLineEdit;
class QListView;
class FoundDaysModel;

// The "Find" window: a search field and the days whose entries hold its
// text, newest first, found while the user types. Not modal; one instance.
// Choosing a day (Enter, or a double click) hands it to the main window
// (dayChosen), which picks it as the user's own click would.
//
// Threading: each search runs on the window's BackgroundRunner; only the
// latest search's results reach the window. A new search cancels the running
// one without waiting for it; the destructor cancels and joins whatever
// still runs.
class FindWindow final : public pagewren::SideWindow {
    Q_OBJECT
public:
    // `settings` gives the diary folder at the start of each search; the
    // window opens beside `mainWindow`. Both must outlive this window.
    FindWindow(pagewren::AppSettings& settings, QWidget& mainWindow, QWidget* parent = nullptr);
    ~FindWindow() override;

    // What Ctrl+F in the main window does: shows the window centred (or
    // raises it), with the search text selected for typing over, and searches
    // again for it, since entries may have changed meanwhile.
    void openFromMainWindow();

    // Hands the day of the result row and the query that found it to the
    // main window (dayChosen), which shows the day with its first match.
    void chooseResult(int row);

    // Whether a search started and has not reported its end yet.
    bool searching() const { return searching_; }
    // Whether the thread of any search, the latest or a cancelled one, is
    // still at work. Whatever a finished thread handed over is already
    // queued for the user-interface thread (and dropped there when it
    // belongs to an older search).
    bool anySearchThreadBusy() const;

signals:
    // The user chose `date` in the list, found by `query`.
    void dayChosen(const QDate& date, const std::string& query);

public:
    // "12 days matched, 1 entry could not be read", as under the list.
    static QString summaryText(const pagewren::SearchTotals& totals);

    // How long the search waits after the last key.
    static constexpr int kTypingPauseMs = 150;
    static constexpr int kClientWidth = 560;
    static constexpr int kClientHeight = 360;
    // The main window's strip along its right edge that Find keeps clear of
    // where it cannot open beside it: the calendar, Save and the buttons.
    static constexpr int kMainWindowColumn = 270;

    // What a row of the result list holds besides its display text, the
    // date followed by the line: the day, and the line in three pieces with
    // the matched text (shown in bold) in the middle.
    enum ResultRole {
        DateRole = Qt::UserRole,
        BeforeMatchRole,
        MatchRole,
        AfterMatchRole,
        // Empty for a hit in the day's entry; for one in a copy a sync tool
        // left beside it, the words that say so.
        WhereRole,
    };

signals:
    // The latest search ended (completed; a cancelled search says nothing).
    void searchFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();
    void layOut() override;
    void chooseCurrentResult();
    void resultActivated(const QModelIndex& index);

    void queryEdited();
    void startSearch();
    void cancelSearch();
    void runSearch(const pagewren::BackgroundRunner::Job& job, const std::string& folder,
                   const std::string& query);
    void receiveHits(const std::vector<pagewren::EntryHit>& hits);
    void receiveEnd(const pagewren::SearchTotals& totals, const QString& failure);

    // The controls carry these names as their objectNames too.
    QLineEdit* queryField = nullptr;
    QListView* resultList = nullptr;
    QLabel* summaryLabel = nullptr;

    pagewren::AppSettings& settings_;
    QWidget& mainWindow_;
    FoundDaysModel* results_ = nullptr;
    std::string resultsQuery_; // what the rows shown were searched for
    QTimer typingPause_;
    pagewren::BackgroundRunner* runner_ = nullptr; // one search at a time
    bool searching_ = false;
};
