#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include "ui/desktop/tray_menu.h"

#include <memory>

class QDBusServiceWatcher;
class QMenu;

namespace pagewren {

class StatusNotifierItem;

// The program's icon in the desktop's notification area. Desktops take such
// icons in one of two ways: as a StatusNotifierItem on the session bus,
// handed to the org.kde.StatusNotifierWatcher there (KDE Plasma, GNOME with
// the AppIndicator extension, the bars of wlroots compositors, and X11 panels
// that run a watcher), or as a window docked into the X11 system tray. The
// icon uses the bus whenever a watcher is there, and follows watchers that
// start or stop while the program runs; it docks into the X11 tray only on
// X11 and only while no watcher is there (Qt's own tray icon docks there as
// soon as a tray appears). Every call runs on the UI thread.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void setIcon(const QIcon& icon);
    QIcon icon() const { return icon_; }
    void setToolTip(const QString& text);
    QString toolTip() const { return toolTip_; }

    // Offers the icon to the desktop from now on, and stops offering it.
    void show();
    void hide();
    // Whether it is offered, whether or not a desktop shows it.
    bool isVisible() const { return visible_; }

    // Whether a notification area shows the icon right now, so that a click
    // on it can bring a hidden window back.
    bool isShownByAHost() const;
    // Whether the icon is offered to a watcher that has not yet said whether
    // a notification area shows it; hostChanged() follows its answer.
    bool isAwaitingTheTray() const;
    // The icon's menu, on the bus and in the X11 tray alike.
    TrayMenu& menu() { return menu_; }
    // The activation token the notification area handed over for its last
    // click, once; "" when it gave none.
    QString takeActivationToken();

signals:
    // A click on the icon; Trigger is the left click (a host's "activate").
    void activated(QSystemTrayIcon::ActivationReason reason);
    // A notification area took the icon or let it go.
    void hostChanged();

private:
    void watcherOwnerChanged(const QString& service, const QString& oldOwner,
                             const QString& newOwner);
    void offerToWatcher();
    void showX11IconUnlessOnTheBus();
    QMenu* x11Menu();

    QIcon icon_;
    QString toolTip_;
    TrayMenu menu_;
    bool visible_ = false;
    // The bus item; registered with a watcher, or waiting for one.
    std::unique_ptr<StatusNotifierItem> item_;
    QDBusServiceWatcher* watcherWatch_ = nullptr;
    // The X11 tray's icon, made only on X11 while no watcher is there: Qt
    // decides once, when its first tray icon is made, whether its icons go
    // to a watcher, and it must decide for the X11 tray.
    QSystemTrayIcon* x11Icon_ = nullptr;
};

} // namespace pagewren
