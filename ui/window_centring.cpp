#include "ui/window_centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pagewren {

void centreOnPrimaryScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - window.width()) / 2,
                area.y() + (area.height() - window.height()) / 2);
}

} // namespace pagewren
