#pragma once

#include "storage/app_settings.h"
#include "storage/entry_export.h"
#include "ui/background_runner.h"
#include "ui/windows/side_window.h"

#include <QDate>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

// The "Export" window: the entries of a range (the month or the year of the
// day selected in the calendar, everything, or from one day to another) as
// one document, PDF, HTML or plain text. Before exporting it shows how many
// days, words and characters the range holds. Not modal; one instance.
//
// Threading: counting and exporting read the diary on a thread of their own,
// one run at a time; the results come back through queued calls. A new
// count cancels the running one; closing the window or Cancel stops an
// export, which then writes nothing. The destructor cancels and joins.
class ExportWindow final : public pagewren::SideWindow {
    Q_OBJECT
public:
    enum class Range { Month, Year, Everything, FromTo };
    enum class Format { Pdf, Html, Text };

    // `settings` gives the diary folder; the window opens over `mainWindow`.
    // Both must outlive this window.
    ExportWindow(pagewren::AppSettings& settings, QWidget& mainWindow, QWidget* parent = nullptr);
    ~ExportWindow() override;

    // What Ctrl+E does: takes the day selected in the main window as the
    // month and year to offer, shows the window in front and counts the range.
    void openFor(const QDate& selectedDay);

    // Asks where to write; returns the chosen path or an empty string.
    // The default is the desktop's save dialog; tests answer themselves.
    using TargetChooser = std::function<QString(const QString& suggested, const QString& filter)>;
    void setTargetChooser(TargetChooser chooser);

    // Exports the chosen range in the chosen format: asks for the target,
    // then writes on the worker thread.
    void exportClicked();
    // Stops a running export; nothing is written.
    void cancelExport();
    // Opens the folder the last export was written to.
    void openFolderClicked();

    bool exporting() const { return exporting_; }
    bool counting() const { return counting_; }

    // "3 days, 1,204 words, 6,310 characters".
    static QString summaryText(const pagewren::TextTotals& totals);

signals:
    void countFinished();
    // An export ended: written, cancelled or failed (the error was reported).
    void exportFinished(bool written);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Job = pagewren::BackgroundRunner::Job;
    struct Choice {
        pagewren::EntryDate from;
        pagewren::EntryDate to;
        bool everything = false;
    };

    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();
    void layOut() override;
    void rangeChanged();
    void showRangeControls();
    Choice choice() const;
    QString suggestedFileName(const Choice& range, Format format) const;

    void startCount();
    void stopRun();
    void runCount(const Job& job, const std::string& folder, const Choice& range);
    void runExport(const Job& job, const std::string& folder, Choice range, Format format,
                   const std::string& target);
    void receiveCount(pagewren::TextTotals totals, const QString& failure);
    void receiveProgress(int done, int total);
    void receiveExportEnd(bool written, const QString& failure);
    void setExporting(bool exporting);

    // The controls carry these names as their objectNames too.
    QComboBox* rangeChoice = nullptr;
    QDateEdit* fromDate = nullptr;
    QDateEdit* toDate = nullptr;
    QComboBox* formatChoice = nullptr;
    QLabel* summaryLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* closeButton = nullptr; // "Cancel" while an export runs
    QPushButton* openFolderButton = nullptr;
    QString target_; // the file of the last export started

    pagewren::AppSettings& settings_;
    QWidget& mainWindow_;
    TargetChooser chooseTarget_;
    QDate anchor_;
    pagewren::BackgroundRunner* runner_ = nullptr; // one count or export at a time
    bool counting_ = false;
    bool exporting_ = false;
};
