#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QString>

#include "ui/desktop/tray_menu.h"

namespace pagewren {

// The program's notification-area icon as a StatusNotifierItem: an object on
// the session bus, /StatusNotifierItem under a name of its own, that the
// desktop's org.kde.StatusNotifierWatcher is told about and the notification
// area reads (icon, tooltip, the menu) and calls (Activate on a left click). Every call to the bus
// is answered later, in the event loop: a watcher that is slow or hangs never holds the window. UI
// thread only.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
public:
    // `bus` must be connected.
    // `menu` is offered as the item's menu and must outlive it.
    StatusNotifierItem(QDBusConnection bus, TrayMenu& menu, QObject* parent = nullptr);
    // Gives up the item's name: watchers then drop the item.
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& text);

    // Puts the item on the bus (first time only) and hands it to the
    // watcher, if one is there. Its answer, whenever it comes, changes
    // registered() and emits registrationAnswered().
    void registerWithWatcher();
    // The watcher went away: the item waits on the bus for the next one.
    void watcherGone();
    // Takes the item off the bus until the next registerWithWatcher().
    void withdraw();

    // Whether a watcher took the item and says a notification area (a
    // "host") shows its items.
    bool registered() const { return registered_; }
    bool hostPresent() const { return registered_ && hostPresent_; }
    // Whether the last registration was answered with "no watcher here".
    bool noWatcher() const { return noWatcher_; }
    // Whether the watcher has answered whether the item is shown: it said
    // no, or it took the item and said whether a host shows it.
    bool settled() const { return settled_; }

    // The activation token the notification area handed over before its
    // last click, once; "" when it gave none.
    QString takeActivationToken();
    // Keeps `token` for the next click, when it can be passed on.
    void keepActivationToken(const QString& token);

    // What the notification area reads; public for the bus adaptor.
    const QIcon& icon() const { return icon_; }
    const QString& toolTip() const { return toolTip_; }
    TrayMenu& menu() { return menu_; }

signals:
    // The notification area's Activate: the left click.
    void activated();
    // Whether a host shows the item changed.
    void hostChanged();
    // A watcher took the item, or said no, or was not there.
    void registrationAnswered();

private slots:
    // The watcher's signal that a host came or went.
    void watcherHostsChanged();

private:
    void askHostPresent();
    void setHostPresent(bool present);
    bool putOnBus();

    QDBusConnection bus_;
    QString serviceName_;
    QIcon icon_;
    QString toolTip_;
    TrayMenu& menu_;
    bool exported_ = false;
    bool onBus_ = false;
    bool registered_ = false;
    bool noWatcher_ = false;
    bool settled_ = false;
    bool hostPresent_ = false;
    bool listening_ = false;
    // Counts registrations and withdrawals: an answer to an earlier round
    // changes nothing.
    quint64 round_ = 0;
    QString activationToken_;
};

} // namespace pagewren
