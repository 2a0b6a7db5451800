#pragma once

#include "storage/app_settings.h"
#include "storage/entry_store.h"
#include "storage/settings_file.h"
#include "ui/diary_calendar.h"

#include <QDate>
#include <QIcon>
#include <QSize>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>

class DiaryEditor;
class QCloseEvent;
class QLabel;
class QPushButton;

// The diary's main window: calendar, editor, Save, the save confirmation and
// the tray icon. It is the target the settings are applied to and the view the
// entry store loads into and saves from.
class TForm1 : public QWidget, public pagewren::SettingsTarget, public pagewren::EntryView {
    Q_OBJECT
public:
    inline static constexpr int kDesignedWidth = 709;
    inline static constexpr int kDesignedHeight = 344;
    inline static constexpr const char* kTrayPictureFileName = "pagewren.ico";

    explicit TForm1(pagewren::AppSettings& settings, QWidget* parent = nullptr);

    // Start-up work, run once by the application right after construction:
    // settings, today's entry, the tray icon, the start-mode decision. Errors
    // leave it (the caller routes them to the error report). A start in the
    // tray shows the tray icon here; a normal start shows it right after the
    // window's first show.
    void FormCreate();
    // Whether FormCreate decided that the window is to be shown.
    bool showRequested() const { return showRequested_; }

    // Hiding to and restoring from the notification area. Without a tray to
    // come back from, hiding minimises to the taskbar instead.
    void HideToTray();
    void ShowFromTray();

    // Shows the window centred when it was hidden; brings it to the front.
    void showCentredAndRaise();

    // How the process ends after the settings were written at close. The
    // application installs the real exit; the default asks the event loop to stop.
    void setProcessExit(std::function<void()> endProcess);
    // Whether a tray host is there right now; the default asks Qt. Tests
    // answer for themselves.
    void setTrayHostProbe(std::function<bool()> probe);

    // SettingsTarget: each applies at once.
    void setWindowWidth(std::int32_t width) override;
    void setWindowHeight(std::int32_t height) override;
    void setWindowColor(pagewren::ColorValue color) override;
    void setEditorColor(pagewren::ColorValue color) override;
    void setEditorFontColor(pagewren::ColorValue color) override;
    void setEditorFontSize(std::int32_t points) override;

    // EntryView
    void clearText() override;
    void setLoadedText(const std::string& text) override;
    std::string text() const override;
    void hideSaveConfirmation() override;
    void showSaveConfirmation(const std::string& message) override;

    // The calendar's date as the entry store sees it.
    pagewren::EntryDate entryDate() const;
    // Sets the calendar's date by code: no handler runs.
    void setCalendarDate(const QDate& date);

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

    DiaryCalendar* Calendar1 = nullptr; // days with an entry in bold
    DiaryEditor* Memo1 = nullptr;
    QPushButton* Button3 = nullptr; // "Save"
    QLabel* Label1 = nullptr;       // the save confirmation
    QPushButton* Button2 = nullptr; // ".": hide to the tray
    QPushButton* Button1 = nullptr; // "?": the settings window
    QSystemTrayIcon* pagewren_TrayIcon1 = nullptr;

    // After the window's first show in a normal start, the tray icon shows too.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();
    void watchKeysOf(QWidget* control);

    void readSettingsAtStart();
    void loadTrayPicture();
    bool trayReachable() const;
    void centreOnPrimaryScreen();
    void layOutIfSizeChanged();
    void calendarSelectionChanged();
    void calendarPageChanged(int year, int month);
    void entrySaved();
    void markTextAsSaved();
    void showUnsavedText();
    void keepConfirmationReadable();

    pagewren::AppSettings& settings_;
    std::function<void()> endProcess_;
    std::function<bool()> trayHostAvailable_;
    QDate calendarDate_;
    QSize laidOutSize_;
    bool showRequested_ = false;
    bool trayIconAfterFirstShow_ = false;
};

// Reads every picture of an icon file. Throws pagewren::FileError with
// "Unable to open file \"<fileName>\"" when it cannot be opened and
// "Stream is not an Icon type" when it holds no icon.
QIcon loadIconFile(const QString& fileName);

extern TForm1* Form1;
