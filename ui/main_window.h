#pragma once

#include "storage/app_settings.h"

#include <QWidget>

// The diary's main window: calendar, editor, Save, tray icon.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(pagewren::AppSettings& settings, QWidget* parent = nullptr);

private:
    pagewren::AppSettings& settings_;
};

extern TForm1* Form1;
