#pragma once

#include "day/shown_day.h"
#include "ui/windows/side_window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The window that compares a day's entry with the other copy a sync tool left
// beside it: both texts side by side, read-only, each with when it was saved,
// and the three choices. What is not kept in the entry stays as an earlier
// version (Ctrl+H); nothing changes until a choice is pressed. When the day
// has more copies, the next one shows after a choice; the window hides when
// none is left. Not modal; one instance.
//
// Threading: UI thread only.
class ConflictWindow final : public pagewren::SideWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 760;
    static constexpr int kClientHeight = 440;

    // `day` must outlive the window.
    explicit ConflictWindow(pagewren::ShownDay& day, QWidget* parent = nullptr);

    // Reads the shown day and its oldest copy and shows the window in front;
    // may throw FileError.
    void openForShownDay();

    void keepThis();
    void keepOther();
    void keepBoth();

private:
    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();
    void layOut() override;
    // Shows the day's next copy; hides the window when there is none.
    void showNext();
    void choose(pagewren::ShownDay::ConflictChoice choice);

    // The controls carry these names as their objectNames too.
    QLabel* entryLabel = nullptr;
    QLabel* copyLabel = nullptr;
    QPlainTextEdit* entryText = nullptr;
    QPlainTextEdit* copyText = nullptr;
    QPushButton* keepThisButton = nullptr;
    QPushButton* keepOtherButton = nullptr;
    QPushButton* keepBothButton = nullptr;

    pagewren::ShownDay& day_;
};
