#pragma once

#include "storage/app_settings.h"
#include "storage/settings_file.h"

#include <QWidget>

// The settings window: colours, font size, diary folder and start mode, each
// applied at once to the main window and the shared settings record.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` receives every colour and font change the user makes.
    TForm2(pagewren::AppSettings& settings, pagewren::SettingsTarget& mainWindow,
           QWidget* parent = nullptr);

    // What the main window's "?" button does: shows (or raises) the window and
    // fills its controls from the settings record.
    void openFromMainWindow();

private:
    pagewren::AppSettings& settings_;
    pagewren::SettingsTarget& mainWindow_;
};

extern TForm2* Form2;
