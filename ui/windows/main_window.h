#pragma once

#include "day/shown_day.h"
#include "storage/app_settings.h"
#include "storage/entry_path.h"
#include "storage/settings_file.h"
#include "ui/desktop/tray_icon.h"
#include "ui/widgets/diary_calendar.h"

#include <QDate>
#include <QIcon>
#include <QSize>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class DayView;
namespace pagewren {
class CommandTable;
class MainWindowSettings;
} // namespace pagewren
class TrayKeeper;
class WindowStateKeeper;
class WritingHelp;
class DiaryEditor;
class QCloseEvent;
class QLabel;
class QPushButton;
class VersionsWindow;

// The diary's main window: calendar, editor, Save, the save confirmation and
// the tray icon. It is the target the settings are applied to; the shown
// day's life (load, save, drafts, following the disk) is the model's, which
// this window shows through DayView and forwards the user's actions to.
// Every call runs on the UI thread.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    inline static constexpr const char* kTrayPictureFileName = "pagewren.ico";

    // How the window starts; the application acts on it once FormCreate is through.
    enum class StartDecision {
        ShowWindow, // a normal start: the window, then the tray icon
        StayInTray, // only the tray icon
    };

    // `settings` is read and changed for the life of the window: it must
    // outlive the window.
    explicit TForm1(pagewren::AppSettings& settings, QWidget* parent = nullptr);
    // Hands any unsaved text to the draft writer, which finishes it.
    ~TForm1() override;

    // Start-up work, run once by the application right after construction:
    // settings, today's entry, the tray picture, and the decision how to
    // start (StartMode normalised for a normal start). Shows nothing itself.
    // Errors leave it (the caller routes them to the error report).
    StartDecision FormCreate();

    // Hiding to and restoring from the notification area. Without a tray to
    // come back from, hiding minimises to the taskbar instead.
    void HideToTray();
    void ShowFromTray();

    // How the process ends after the settings were written at close. The
    // application installs the real exit; the default asks the event loop to stop.
    void setProcessExit(std::function<void()> endProcess);
    // Hiding to the notification area and coming back (tests set its host
    // probe and grace there).
    TrayKeeper& tray();
    // The shown day in the window's controls (tests answer its questions
    // there), and its model.
    DayView& dayView();
    pagewren::ShownDay& shownDay();
    // Where the settings window applies each change: size, colours, font.
    pagewren::SettingsTarget& settingsTarget();

    // The editor's whole text, as a save writes it.
    std::string text() const;

    // The calendar's date as the entry store sees it.
    pagewren::EntryDate entryDate() const;
    // Sets the calendar's date by code: no handler runs.
    void setCalendarDate(const QDate& date);
    // Selects `date` in the calendar as the user's own pick does: another day
    // loads its entry (unsaved text stays as the day left's draft), the same day
    // reloads nothing.
    void pickCalendarDate(const QDate& date);

    // Moves the calendar as a user's pick does: to today, by days, by
    // months (the same day, or the month's last when it is shorter).
    void goToToday();
    void stepDays(int days);
    void stepMonths(int months);
    void goToPreviousDay() { stepDays(-1); }
    void goToNextDay() { stepDays(1); }
    void goToPreviousMonth() { stepMonths(-1); }
    void goToNextMonth() { stepMonths(1); }
    // Ctrl+F: asks for the Find window.
    void openFind();
    // Find's choice: picks `date` as a click would, selects the first match
    // of `query` in its text and brings the window forward.
    void showFoundDay(const QDate& date, const std::string& query);

    // Event handlers, bound in connectHandlers().
    void Calendar1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Memo1Change();
    // Shortcut handling for the editor and the four controls that forward to
    // it: the command table's keys. Returns true when the key was used and
    // must not reach the control.
    bool Memo1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormResize();
    void FormClose();
    // Whether the window was maximised when the diary last closed: the start
    // shows it so again.
    bool closedMaximised() const;
    void pagewren_TrayIcon1Click();

    // Earlier versions of the selected day (Ctrl+H, and the editor's
    // context menu) and deleting its entry (the context menu, confirmed).
    void EarlierVersionsClick();
    void DeleteEntryClick();
    // Puts a version's text into the editor of `day` as unsaved text (the
    // day is picked first, as a click would), keeps it as the day's draft
    // and brings the window forward. The entry file is untouched until Save.
    void restoreVersion(pagewren::EntryDate day, const std::string& text);

    // The settings window changed the diary folder: the calendar marks the
    // days of the new folder.
    void diaryFolderChanged();
    // The diary's entries are about to move to another folder: the unsaved
    // text is kept as its day's draft now, so that it moves with the day.
    void diaryEntriesAboutToMove();
    // The entries were moved from `from` into the folder in effect: the
    // shown day is shown again from there, its unsaved text with it.
    void diaryEntriesMoved(const QString& from);

    // Puts the icon into the notification area, the way back to a hidden window:
    // the picture file beside the settings, else the built-in one (a file that
    // cannot be used is reported).
    void showTrayIcon();
    // The start in the notification area: showTrayIcon() first.
    void startInTray();

    // Ctrl+E: asks for the Export window, for the selected day's month and year.
    void openExportWindow();

signals:
    // The other windows, opened by whoever made them (the application).
    void settingsRequested();
    void findRequested();
    void exportRequested(const QDate& selectedDay);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();
    void createDayView();
    void createWritingHelp();
    void bindCommands();
    void watchKeysOf(QWidget* control);

    void layOutIfSizeChanged();
    // What Qt's signals deliver, narrowed to the handlers above: the left
    // click on the tray icon, and a new day.
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void calendarSelectionChanged();

    // Each control carries its numbered name as its objectName too.
    DiaryCalendar* Calendar1 = nullptr; // days with an entry in bold
    DiaryEditor* Memo1 = nullptr;
    QPushButton* Button3 = nullptr; // "Save"
    QLabel* Label1 = nullptr;       // the save confirmation
    QPushButton* Button2 = nullptr; // ".": hide to the tray
    QPushButton* Button1 = nullptr; // "?": the settings window
    pagewren::TrayIcon* pagewren_TrayIcon1 = nullptr;

    pagewren::AppSettings& settings_;
    DayView* day_ = nullptr;                     // the shown day, shown in the controls above
    VersionsWindow* versions_ = nullptr;         // a window of its own, made when first opened
    pagewren::CommandTable* commands_ = nullptr; // every action, its keys and its menu entry
    std::function<void()> endProcess_;
    TrayKeeper* tray_ = nullptr;
    WindowStateKeeper* windowState_ = nullptr; // the normal size and the maximised state
    QDate calendarDate_;
    QSize laidOutSize_;
    std::unique_ptr<pagewren::MainWindowSettings> settingsTarget_; // size, colours, font
    WritingHelp* writing_ = nullptr;
};
