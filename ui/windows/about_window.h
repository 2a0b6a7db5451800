#pragma once

#include "ui/windows/side_window.h"
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// The about window: usage notes and the project's web pages. Every call runs
// on the UI thread.
class TForm3 final : public pagewren::SideWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Shows the window, or raises it when it is already showing.
    void showAbout();

    void Button2Click(); // "share": the home page
    void Button1Click(); // "donate": the donation page

    // The 23 lines the window shows.
    static QStringList aboutLines();
    // Where the two buttons lead; set when the program is built.
    static QString homePageAddress();
    static QString donationPageAddress();

    static constexpr int kClientWidth = 573;
    static constexpr int kClientHeight = 502;
    static constexpr int kFirstLeft = 395;
    static constexpr int kFirstTop = 197;

protected:
    // Escape closes the window, as it does the Find window.

private:
    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();

    // Each control carries its numbered name as its objectName too.
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
};

// The about window, for the windows that open it. The application sets it
// right after making the window and clears it before destroying it.
extern TForm3* Form3;
