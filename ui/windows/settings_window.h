#pragma once

#include "storage/app_settings.h"
#include "storage/settings_file.h"
#include "ui/windows/side_window.h"

#include <functional>
#include <string>

class ColorPicker;
class FolderMoveOffer;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings window: colours, font size, diary folder and start mode, each
// applied at once to the main window and the shared settings record. There is
// no OK or Cancel: every change counts the moment it is made. Every call runs
// on the UI thread.
class TForm2 final : public pagewren::SideWindow {
    Q_OBJECT
public:
    // `mainWindow` receives every colour and font change the user makes.
    // The window keeps both references for its whole life: `settings` and
    // `mainWindow` must outlive it.
    TForm2(pagewren::AppSettings& settings, pagewren::SettingsTarget& mainWindow,
           QWidget* parent = nullptr);

    // What the main window's "?" button does: shows (or raises) the window and
    // fills its controls from the settings record.
    void openFromMainWindow();

    // The user-change handlers. Each acts on the main window and the settings
    // record at once; they run only for changes (see connectHandlers).
    void ColorBox1Change();
    void ColorBox2Change();
    void ColorBox3Change();
    void ComboBox1Change();
    void Edit1Change();
    void CheckBox1Change();
    void Button3Click();
    // Text typed into the font size field (the list's own text field).
    void ComboBox1Typed(const QString& text);
    // "Choose...": a folder dialog; the folder chosen goes into the field
    // ending in "/", so that entries go inside it.
    void chooseFolderClick();

    // What asks the user for a folder, starting at the given one; an empty
    // answer means cancelled. The default is the desktop's folder dialog;
    // tests answer for themselves.
    void setFolderChooser(std::function<QString(const QString& start)> chooser);

    // Where a new folder settles while the old one holds entries: the offer
    // to move them. Tests answer its question.
    FolderMoveOffer& folderMoveOffer() { return *moveOffer_; }

    // "Entries go to <the absolute path of today's month folder>/" for the
    // folder text as the record holds it.
    static QString entryPlaceText(const std::string& folder);

signals:
    // The diary folder in the settings record changed (Edit1Change ran).
    void diaryFolderChanged();
    // The entries of the folder `from` were moved into the one in effect.
    void diaryEntriesMoved(const QString& from);
    // "about" was clicked.
    void aboutRequested();

public:
    static constexpr int kClientWidth = 417;
    static constexpr int kClientHeight = 353;
    static constexpr int kSmallestTypedFontSize = 1;
    static constexpr int kLargestTypedFontSize = 200;

protected:
    // Escape closes the window, as it does the Find window.
    // Closing settles a typed folder (see FolderMoveOffer).
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();
    void showEntryPlace();

    // The lists' signals, narrowed to the change handlers: a pick acts only
    // when its row differs from what the settings record holds; re-picking
    // the row already in effect changes nothing.
    void ColorBox1Picked();
    void ColorBox2Picked();
    void ColorBox3Picked();
    void fontSizePicked(int row);
    static bool pickDiffersFromRecord(const ColorPicker& box, std::int32_t storedIndex,
                                      pagewren::ColorValue storedColor);

    // Each control carries its numbered name as its objectName too.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    ColorPicker* ColorBox1 = nullptr; // main window colour
    ColorPicker* ColorBox2 = nullptr; // editor background
    ColorPicker* ColorBox3 = nullptr; // editor text colour
    QComboBox* ComboBox1 = nullptr;   // editor font size, picked or typed
    QLineEdit* Edit1 = nullptr;       // diary folder: no line breaks, stored trimmed
    QPushButton* Button3 = nullptr;   // "about"
    QCheckBox* CheckBox1 = nullptr;   // start hidden in the tray
    // Beside and under the folder field: a folder dialog, and where the
    // folder text (used as typed) puts today's entry.
    QPushButton* chooseFolderButton = nullptr;
    QLabel* entryPlaceLabel = nullptr;
    std::function<QString(const QString&)> chooseFolder_;
    FolderMoveOffer* moveOffer_ = nullptr;

    pagewren::AppSettings& settings_;
    pagewren::SettingsTarget& mainWindow_;

    // The folder as the settings record held it when the window last filled
    // the field: kept as bytes so a name that is not valid UTF-8 is not
    // replaced by its decoded look-alike unless the user edits it.
    std::string folderBytesShown_;
    QString folderTextShown_;
};

// The settings window, for the windows that open it. The application sets it
// right after making the window and clears it before destroying it.
extern TForm2* Form2;
