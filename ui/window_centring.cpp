#include "ui/window_centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pagewren {
namespace {

void centreOnPrimaryScreen(QWidget& window, const QSize& extent)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || compositorPlacesWindows())
        return;
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - extent.width()) / 2,
                area.y() + (area.height() - extent.height()) / 2);
}

// Watches the window's show events; Qt sends them before the window is
// mapped, so the window appears at its new place without a jump.
class CentreOnShow : public QObject {
public:
    CentreOnShow(QWidget& window, CentredBox box) : QObject(&window), window_(window), box_(box)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
            centreOnPrimaryScreen(window_, box_ == CentredBox::Frame
                                               ? window_.frameGeometry().size()
                                               : window_.size());
        }
        return false;
    }

private:
    QWidget& window_;
    CentredBox box_;
};

} // namespace

bool compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void centreEachShowFromHidden(QWidget& window, CentredBox box)
{
    new CentreOnShow(window, box);
}

void showInFront(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

void showInFrontOf(QWidget& window, QWidget& owner)
{
    // On X11 the window is centred over its owner already, and the window
    // manager stacks it; a compositor that places windows itself has only
    // this relation to go by.
    QWindow* ownerWindow = owner.windowHandle();
    if (ownerWindow && compositorPlacesWindows()) {
        window.winId();
        window.windowHandle()->setTransientParent(ownerWindow);
    }
    showInFront(window);
}

} // namespace pagewren
