#include "ui/desktop/tray_keeper.h"

#include "ui/desktop/app_icon.h"
#include "ui/desktop/tray_icon.h"
#include "ui/desktop/window_centring.h"
#include "ui/handler_guard.h"

#include <QFileInfo>
#include <QIcon>
#include <QWidget>

TrayKeeper::TrayKeeper(QWidget& window, pagewren::TrayIcon& icon, QObject* parent)
    : QObject(parent), window_(window), icon_(icon),
      hostAvailable_([this] { return icon_.isShownByAHost(); }),
      awaitingTheTray_([this] { return icon_.isAwaitingTheTray(); })
{
    icon_.menu().setWindowShown([this] { return window_.isVisible() && !window_.isMinimized(); });
    connect(&icon_, &pagewren::TrayIcon::hostChanged, this,
            pagewren::guarded(this, &TrayKeeper::hostChanged));
    connect(&icon_.menu(), &pagewren::TrayMenu::chosen, this,
            pagewren::guarded(this, &TrayKeeper::menuChosen));
    lost_.setSingleShot(true);
    lost_.setInterval(kDefaultGrace);
    connect(&lost_, &QTimer::timeout, this,
            pagewren::guarded(this, &TrayKeeper::showWhenTrayStaysAway));
}

void TrayKeeper::setHostProbe(std::function<bool()> probe)
{
    hostAvailable_ = std::move(probe);
    awaitingTheTray_ = [] { return false; };
}

void TrayKeeper::setFindOpener(std::function<void()> openFind)
{
    openFind_ = std::move(openFind);
}

void TrayKeeper::menuChosen(pagewren::TrayMenu::Entry entry)
{
    switch (entry) {
    case pagewren::TrayMenu::Entry::ShowOrHide:
        toggleWindow();
        return;
    case pagewren::TrayMenu::Entry::Find:
        // Find opens over the diary, so the diary shows first.
        if (!window_.isVisible() || window_.isMinimized())
            showWindow();
        if (openFind_)
            openFind_();
        return;
    case pagewren::TrayMenu::Entry::Quit:
        // As the window's close button: the settings are written, unsaved
        // text is kept as a draft.
        window_.close();
        return;
    }
}

void TrayKeeper::setGrace(std::chrono::milliseconds grace)
{
    lost_.setInterval(grace);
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

void TrayKeeper::startInTray()
{
    if (reachable() || !awaitingTheTray_()) {
        hideWindow();
        return;
    }
    startingInTray_ = true;
    lost_.start();
}

void TrayKeeper::showWindow(const QString& activationToken)
{
    startingInTray_ = false;
    // Qt hands the token to the compositor when it activates the window.
    if (!activationToken.isEmpty() && pagewren::compositorPlacesWindows())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
    const bool minimised = window_.isMinimized();
    window_.setWindowState(window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // No Wayland compositor can be asked to undo a minimise: the window is
    // mapped anew instead.
    if (minimised && window_.isVisible() && pagewren::compositorPlacesWindows())
        window_.hide();
    pagewren::showInFront(window_);
}

void TrayKeeper::toggleWindow()
{
    const QString token = icon_.takeActivationToken();
    if (window_.isVisible() && !window_.isMinimized())
        hideWindow();
    else
        showWindow(token);
}

// A notification area that restarts is gone for a moment; one that stays
// away leaves a window hidden in it with no way back but a second start.
void TrayKeeper::hostChanged()
{
    if (startingInTray_ && !awaitingTheTray_()) {
        startingInTray_ = false;
        if (reachable()) {
            lost_.stop();
            return;
        }
        hideWindow();
        return;
    }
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
