#include "ui/about_window.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent)
{
    Form3 = this;
}

void TForm3::showAbout()
{
    show();
    raise();
}
