#include "ui/tray_keeper.h"

#include "ui/app_icon.h"
#include "ui/handler_guard.h"
#include "ui/tray_icon.h"
#include "ui/window_centring.h"

#include <QFileInfo>
#include <QIcon>
#include <QWidget>

TrayKeeper::TrayKeeper(QWidget& window, pagewren::TrayIcon& icon, QObject* parent)
    : QObject(parent), window_(window), icon_(icon),
      hostAvailable_([this] { return icon_.isShownByAHost(); })
{
    connect(&icon_, &pagewren::TrayIcon::hostChanged, this,
            pagewren::guarded(this, &TrayKeeper::hostChanged));
    // Long enough for a panel to restart, short enough to be the way back.
    lost_.setSingleShot(true);
    lost_.setInterval(3000);
    connect(&lost_, &QTimer::timeout, this,
            pagewren::guarded(this, &TrayKeeper::showWhenTrayStaysAway));
}

void TrayKeeper::setHostProbe(std::function<bool()> probe)
{
    hostAvailable_ = std::move(probe);
}

void TrayKeeper::showIcon(const QString& pictureFileName)
{
    QIcon picture;
    const QFileInfo file(pictureFileName);
    // A picture that cannot be used is reported, and the built-in one keeps
    // the way back to the window open.
    if (file.exists() || file.isSymLink())
        pagewren::guarded([&] { picture = pagewren::loadIconFile(pictureFileName); });
    icon_.setIcon(picture.isNull() ? pagewren::builtInIcon() : picture);
    icon_.show();
}

bool TrayKeeper::reachable() const
{
    return icon_.isVisible() && hostAvailable_();
}

void TrayKeeper::hideWindow()
{
    window_.setWindowState(window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    if (reachable()) {
        window_.hide();
        return;
    }
    // Hidden with no tray icon to click, the window could never come back:
    // the taskbar is the way back instead. A Wayland compositor may list no
    // window that was minimised before it ever showed, and none can be asked
    // to undo a minimise: a window not yet showing shows there instead.
    if (!window_.isVisible() && pagewren::compositorPlacesWindows()) {
        showWindow();
        return;
    }
    window_.showMinimized();
}

void TrayKeeper::showWindow()
{
    window_.setWindowState(window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    pagewren::showInFront(window_);
}

void TrayKeeper::toggleWindow()
{
    if (window_.isVisible())
        hideWindow();
    else
        showWindow();
}

// A notification area that restarts is gone for a moment; one that stays
// away leaves a window hidden in it with no way back but a second start.
void TrayKeeper::hostChanged()
{
    if (window_.isVisible() || !icon_.isVisible() || reachable())
        lost_.stop();
    else if (!lost_.isActive())
        lost_.start();
}

void TrayKeeper::showWhenTrayStaysAway()
{
    if (!window_.isVisible() && !reachable())
        showWindow();
}
