#include "ui/main_window.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(pagewren::AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings)
{
    Form1 = this;
}
