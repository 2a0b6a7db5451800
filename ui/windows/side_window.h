#pragma once

#include <QWidget>

class QKeyEvent;
class QResizeEvent;

namespace pagewren {

// A window beside the main one (settings, about, Find, Export, earlier
// versions, sync copies): Escape without modifiers closes it, as a dialog's
// does, and each resize places its controls again. UI thread only.
class SideWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    // Places the controls for the window's current size; the default leaves
    // them where they are.
    virtual void layOut() {}

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pagewren
