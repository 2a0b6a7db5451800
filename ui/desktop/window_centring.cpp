#include "ui/desktop/window_centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

// Beside the owner's frame, right of it where the screen has room, else left
// of it (level with its top), else below or above it (level with its left
// edge); else over the owner's left part, clear of the strip of
// `keepClearRight` pixels along its right edge where the screen allows.
// Returns false when the owner is not showing.
bool placeBeside(QWidget& window, const QWidget& owner, int keepClearRight)
{
    const QScreen* screen = owner.screen();
    if (!screen || !owner.isVisible() || owner.isMinimized())
        return false;
    const QRect area = screen->availableGeometry();
    const QRect ownerFrame = owner.frameGeometry();
    // Before its first show a window's frame is not known, and Qt places
    // its client area: the window manager frames it as it frames the owner.
    const bool frameKnown = window.frameGeometry() != window.geometry();
    const QMargins ownerMargins(owner.geometry().left() - ownerFrame.left(),
                                owner.geometry().top() - ownerFrame.top(),
                                ownerFrame.right() - owner.geometry().right(),
                                ownerFrame.bottom() - owner.geometry().bottom());
    const QMargins margins = frameKnown ? QMargins() : ownerMargins;
    const QRect frame = window.frameGeometry().marginsAdded(margins);
    constexpr int kGap = 8;
    const int levelTop = std::clamp(ownerFrame.top(), area.top(),
                                    std::max(area.top(), area.bottom() + 1 - frame.height()));
    const int levelLeft = std::clamp(ownerFrame.left(), area.left(),
                                     std::max(area.left(), area.right() + 1 - frame.width()));
    int left = levelLeft;
    int top = levelTop;
    if (ownerFrame.right() + kGap + frame.width() <= area.right() + 1) {
        left = ownerFrame.right() + 1 + kGap;
    } else if (ownerFrame.left() - kGap - frame.width() >= area.left()) {
        left = ownerFrame.left() - kGap - frame.width();
    } else if (ownerFrame.bottom() + kGap + frame.height() <= area.bottom() + 1) {
        top = ownerFrame.bottom() + 1 + kGap;
    } else if (ownerFrame.top() - kGap - frame.height() >= area.top()) {
        top = ownerFrame.top() - kGap - frame.height();
    } else {
        const int clearFrom = owner.geometry().right() + 1 - keepClearRight;
        left = std::max(area.left(), clearFrom - kGap - frame.width());
    }
    window.move(left + margins.left(), top + margins.top());
    return true;
}

class BesideOnShow : public QObject {
public:
    BesideOnShow(QWidget& window, const QWidget& owner, int keepClearRight)
        : QObject(&window), window_(window), owner_(owner), keepClearRight_(keepClearRight)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous() &&
            !compositorPlacesWindows() && !placeBeside(window_, owner_, keepClearRight_))
            centreOnPrimaryScreen(window_, window_.size());
        return false;
    }

private:
    QWidget& window_;
    const QWidget& owner_;
    int keepClearRight_;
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

void placeEachShowFromHiddenBeside(QWidget& window, const QWidget& owner, int keepClearRight)
{
    new BesideOnShow(window, owner, keepClearRight);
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
