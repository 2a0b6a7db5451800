#include "ui/windows/side_window.h"

#include <QKeyEvent>
#include <QResizeEvent>

namespace pagewren {

void SideWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void SideWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close(); // nothing is chosen or changed by it
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pagewren
