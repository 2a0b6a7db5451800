#include "ui/window_centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pagewren {

void centreOnPrimaryScreen(QWidget& window, const QSize& extent)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - extent.width()) / 2,
                area.y() + (area.height() - extent.height()) / 2);
}

} // namespace pagewren
