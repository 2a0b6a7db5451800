#pragma once

#include <QWidget>

// The about window: usage notes and the project's web pages.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Shows the window, or raises it when it is already showing.
    void showAbout();
};

extern TForm3* Form3;
