/*
 * Offers one icon by two routes that share menu_: a bus item, and Qt's tray icon on X11. show()
 * creates the bus item on first use and registers it; the answer comes back as a signal, which
 * runs showX11IconUnlessOnTheBus() again to decide whether the X11 icon appears. A watcher that
 * comes or goes leads to the same decision. icon_ and toolTip_ hold the latest values, so
 * whichever icon is made later starts out with them.
 */
#include "ui/desktop/tray_icon.h"

#include "ui/desktop/status_notifier_item.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QMenu>

namespace pagewren {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

// Defined here because item_ points to a class the header only declares, and deleting it needs the
// full type. item_ is declared after menu_ and so is destroyed before it, as the item requires of
// its menu.
TrayIcon::~TrayIcon() = default;

void TrayIcon::setIcon(const QIcon& icon)
{
    icon_ = icon;
    if (item_)
        item_->setIcon(icon);
    if (x11Icon_)
        x11Icon_->setIcon(icon);
}

void TrayIcon::setToolTip(const QString& text)
{
    toolTip_ = text;
    if (item_)
        item_->setToolTip(text);
    if (x11Icon_)
        x11Icon_->setToolTip(text);
}

void TrayIcon::show()
{
    if (visible_)
        return;
    // Set before anything is offered: showX11IconUnlessOnTheBus() hides the X11 icon while this is
    // false.
    visible_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        if (!item_) {
            item_ = std::make_unique<StatusNotifierItem>(bus, menu_);
            item_->setIcon(icon_);
            item_->setToolTip(toolTip_);
            connect(item_.get(), &StatusNotifierItem::activated, this,
                    [this] { emit activated(QSystemTrayIcon::Trigger); });
            connect(item_.get(), &StatusNotifierItem::hostChanged, this, &TrayIcon::hostChanged);
            connect(item_.get(), &StatusNotifierItem::registrationAnswered, this, [this] {
                showX11IconUnlessOnTheBus();
                emit hostChanged();
            });
        }
        // The watch is in place before the item registers, so a watcher starting in between is
        // noticed. It stays after hide(), when watcherOwnerChanged() ignores what it reports.
        if (!watcherWatch_) {
            watcherWatch_ = new QDBusServiceWatcher(kWatcherService, bus,
                                                    QDBusServiceWatcher::WatchForOwnerChange, this);
            connect(watcherWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                    &TrayIcon::watcherOwnerChanged);
        }
        item_->registerWithWatcher();
    }
    // Without a bus connection no answer will ever call this again, so the X11 icon has to be
    // shown from here.
    showX11IconUnlessOnTheBus();
}

void TrayIcon::hide()
{
    visible_ = false;
    if (item_)
        item_->withdraw();
    if (x11Icon_)
        x11Icon_->hide();
}

bool TrayIcon::isShownByAHost() const
{
    if (!visible_)
        return false;
    // Once a watcher has the item, its word on hosts is final, even when it says there is none.
    if (item_ && item_->registered())
        return item_->hostPresent();
    return x11Icon_ && x11Icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::isAwaitingTheTray() const
{
    return visible_ && item_ && !item_->settled();
}

void TrayIcon::watcherOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    if (!visible_ || !item_)
        return;
    // A watcher that restarts hands over from one owner to the next; each
    // new one is told about the item again.
    if (newOwner.isEmpty())
        item_->watcherGone();
    else
        item_->registerWithWatcher();
    showX11IconUnlessOnTheBus();
    emit hostChanged();
}

QMenu* TrayIcon::x11Menu()
{
    // The same entries as on the bus, as a menu of Qt's for the X11 tray.
    auto* menu = new QMenu();
    // The menu has no parent, since a QWidget cannot be the child of a plain QObject, and the tray
    // icon does not take ownership of it.
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    auto rebuild = [this, menu] {
        // Comes before items(), which returns the stored label and does not look at the window
        // itself.
        menu_.aboutToShow();
        menu->clear();
        for (const TrayMenu::Item& item : menu_.items()) {
            if (item.label.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            // Copied for the action's lambda, which runs long after `item` is gone.
            const int id = item.id;
            menu->addAction(item.label, this, [this, id] { menu_.choose(id); });
        }
    };
    rebuild();
    connect(menu, &QMenu::aboutToShow, this, rebuild);
    return menu;
}

QString TrayIcon::takeActivationToken()
{
    return item_ ? item_->takeActivationToken() : QString();
}

void TrayIcon::showX11IconUnlessOnTheBus()
{
    // Also while a watcher has not answered yet: Qt's icon would go to it.
    const bool onTheBus = item_ && !item_->noWatcher();
    if (!visible_ || onTheBus || !onX11()) {
        if (x11Icon_)
            x11Icon_->hide();
        return;
    }
    if (!x11Icon_) {
        x11Icon_ = new QSystemTrayIcon(icon_, this);
        x11Icon_->setToolTip(toolTip_);
        x11Icon_->setContextMenu(x11Menu());
        connect(x11Icon_, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    }
    x11Icon_->show();
}

} // namespace pagewren
