#include "ui/settings_window.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(pagewren::AppSettings& settings, pagewren::SettingsTarget& mainWindow,
               QWidget* parent)
    : QWidget(parent), settings_(settings), mainWindow_(mainWindow)
{
    Form2 = this;
}

void TForm2::openFromMainWindow()
{
    show();
    raise();
}
