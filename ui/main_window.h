#pragma once

#include "storage/app_settings.h"
#include "storage/entry_store.h"
#include "storage/settings_file.h"
#include "ui/diary_calendar.h"

#include <QDate>
#include <QIcon>
#include <QSize>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class DiaryEditor;
class DraftKeeper;
class QCloseEvent;
class QLabel;
class QPushButton;
class QTextDocument;
namespace pagewren {
class SpellChecker;
}

// The diary's main window: calendar, editor, Save, the save confirmation and
// the tray icon. It is the target the settings are applied to and the view the
// entry store loads into and saves from. Every call runs on the UI thread.
class TForm1 final : public QWidget, public pagewren::SettingsTarget, public pagewren::EntryView {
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
    // Whether a tray host is there right now; the default asks Qt. Tests
    // answer for themselves.
    void setTrayHostProbe(std::function<bool()> probe);

    // SettingsTarget: each applies at once. A width or height below 1 is
    // applied as the designed one.
    void setWindowWidth(std::int32_t width) override;
    void setWindowHeight(std::int32_t height) override;
    void setWindowColor(pagewren::ColorValue color) override;
    void setEditorColor(pagewren::ColorValue color) override;
    void setEditorFontColor(pagewren::ColorValue color) override;
    void setEditorFontSize(std::int32_t points) override;

    // EntryView
    void clearText() override;
    void setLoadedText(std::string text) override;
    std::string text() const override;
    void hideSaveConfirmation() override;
    void showSaveConfirmation(const std::string& message) override;

    // The calendar's date as the entry store sees it.
    pagewren::EntryDate entryDate() const;
    // Sets the calendar's date by code: no handler runs.
    void setCalendarDate(const QDate& date);
    // Selects `date` in the calendar as the user's own pick does: another day
    // loads its entry (unsaved text stays as the day left's draft), the same day
    // reloads nothing.
    void pickCalendarDate(const QDate& date);

    // Event handlers, bound in connectHandlers().
    void Calendar1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Memo1Change();
    // Shortcut handling for the editor and the four controls that forward to
    // it. Returns true when the key was used and must not reach the control.
    bool Memo1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormResize();
    void FormClose();
    void pagewren_TrayIcon1Click();

    // The settings window changed the diary folder: the calendar marks the
    // days of the new folder.
    void diaryFolderChanged();

    // Puts the icon into the notification area, the way back to a hidden window.
    void showTrayIcon();

    // Ctrl+P: the selected day, as the editor shows it, through the print
    // dialog. The document it prints: the day's date as its heading, then the text.
    void printSelectedDay();
    // Ctrl+E: the Export window, for the selected day's month and year.
    void openExportWindow();
    std::unique_ptr<QTextDocument> selectedDayDocument() const;
    // Brings the word count in the Save button's tooltip up to date now;
    // typing brings it up to date after a pause.
    void updateWordCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();
    void createDraftKeeper();
    void watchKeysOf(QWidget* control);

    void readSettingsAtStart();
    void loadTrayPicture();
    bool trayReachable() const;
    void layOutIfSizeChanged();
    // What Qt's signals deliver, narrowed to the handlers above: the left
    // click on the tray icon, and a new day (paging takes the day along).
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void calendarSelectionChanged();
    void calendarPageChanged(int year, int month);
    void entrySaved();
    void markTextAsSaved();
    void showUnsavedText();
    void paintWindowColor(pagewren::ColorValue color);
    void keepConfirmationReadable();
    void addWritingActions();

    // Each control carries its numbered name as its objectName too.
    DiaryCalendar* Calendar1 = nullptr; // days with an entry in bold
    DiaryEditor* Memo1 = nullptr;
    QPushButton* Button3 = nullptr; // "Save"
    QLabel* Label1 = nullptr;       // the save confirmation
    QPushButton* Button2 = nullptr; // ".": hide to the tray
    QPushButton* Button1 = nullptr; // "?": the settings window
    QSystemTrayIcon* pagewren_TrayIcon1 = nullptr;

    pagewren::AppSettings& settings_;
    DraftKeeper* drafts_ = nullptr; // unsaved text, kept aside per day
    std::function<void()> endProcess_;
    std::function<bool()> trayHostAvailable_;
    QDate calendarDate_;
    QSize laidOutSize_;
    QTimer wordCountPause_;
    pagewren::SpellChecker* spelling_ = nullptr; // the editor's child
};
