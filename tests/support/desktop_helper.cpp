// Stand-ins for what a desktop brings, for the end-to-end tests:
//   desktop_helper watch [MS]    a StatusNotifierWatcher on the session bus
//                                that prints "item SERVICE PATH" for each
//                                registered item and "gone SERVICE PATH" when
//                                its program leaves the bus; with MS, it
//                                answers a registration only after MS
//                                milliseconds, as a desktop still starting
//   desktop_helper observe       a desktop's own StatusNotifierWatcher seen
//                                from outside: the same "item" and "gone"
//                                lines for the items it lists and announces
//   desktop_helper cover TITLE   another program's plain window

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kDefaultItemPath = QStringLiteral("/StatusNotifierItem");

// Both modes print their lines here, in the form "item :1.7 /StatusNotifierItem". The flush
// matters because stdout into a pipe is buffered in blocks: without it a test reading the pipe
// would see nothing while the event loop keeps the program alive.
void say(const char* what, const QString& service, const QString& path)
{
    std::printf("%s %s %s\n", what, qPrintable(service), qPrintable(path));
    std::fflush(stdout);
}

// QDBusContext gives the slots access to the call being served: its sender, and the means to
// answer it later. Items enter items_ only through take() and leave it only through ownerLeft(),
// and both print a line and emit the matching signal.
class Watcher final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    Watcher(const QDBusConnection& bus, int answerAfterMs)
        : bus_(bus), answerAfterMs_(answerAfterMs)
    {
        owners_.setConnection(bus_);
        owners_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this, &Watcher::ownerLeft);
    }

    // Joins service and path without a separator, since the path brings its own slash: ":1.7" and
    // "/Tray" are listed as ":1.7/Tray". The two signals about items carry the same form.
    QStringList registeredItems() const
    {
        QStringList names;
        for (const Item& item : items_)
            names << item.service + item.path;
        return names;
    }
    // Constant, whether or not a host ever registered, so a program that looks for a host before
    // showing its item finds one.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    // A service name (its item at the usual path), or an object path on the
    // caller's own connection.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& serviceOrPath)
    {
        Item item{serviceOrPath, kDefaultItemPath};
        // A bus name cannot contain a slash, so a leading one marks an object path. The service is
        // then the caller's unique connection name, such as ":1.7", which leaves the bus together
        // with the program.
        if (serviceOrPath.startsWith(QLatin1Char('/')))
            item = Item{message().service(), serviceOrPath};
        // A repeated registration of a listed item gets the ordinary empty reply at once, with no
        // second line or signal.
        for (const Item& known : items_)
            if (known.service == item.service && known.path == item.path)
                return;
        if (answerAfterMs_ > 0) {
            // Stops Qt from answering when the slot returns. The reply has to be created now and
            // kept in the lambda, because message() is valid only while the call is being served.
            // With this as the timer's context, the lambda does not run once the watcher is
            // destroyed.
            setDelayedReply(true);
            QTimer::singleShot(answerAfterMs_, this, [this, item, reply = message().createReply()] {
                bus_.send(reply);
                take(item);
            });
            return;
        }
        take(item);
    }
    // Keeps nothing about the host; it only passes the news on as a signal.
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString& service)
    {
        Q_UNUSED(service);
        Q_EMIT StatusNotifierHostRegistered();
    }

Q_SIGNALS:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& item);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString& item);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();

private:
    struct Item {
        QString service;
        QString path;
    };

    // Shared end of the immediate and the delayed registration. Several items may belong to one
    // service: they share a single watch, which ownerLeft() removes after dropping them all.
    void take(const Item& item)
    {
        items_.push_back(item);
        owners_.addWatchedService(item.service);
        say("item", item.service, item.path);
        Q_EMIT StatusNotifierItemRegistered(item.service + item.path);
    }

    // Drops each item of the departed service, however many paths it registered. An item is
    // printed and announced before erase(), which destroys it and returns the position to go on
    // from.
    void ownerLeft(const QString& service)
    {
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->service != service) {
                ++it;
                continue;
            }
            say("gone", it->service, it->path);
            Q_EMIT StatusNotifierItemUnregistered(it->service + it->path);
            it = items_.erase(it);
        }
        owners_.removeWatchedService(service);
    }

    QDBusConnection bus_;
    // In milliseconds; zero or less means that registrations are answered at once.
    int answerAfterMs_ = 0;
    QDBusServiceWatcher owners_;
    QList<Item> items_;
};

int watch(int argc, char** argv, int answerAfterMs)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    Watcher watcher(bus, answerAfterMs);
    // Only members marked Q_SCRIPTABLE are exported, along with all properties. A new slot or
    // signal without that mark stays invisible on the bus.
    const auto exported = QDBusConnection::ExportScriptableSlots |
                          QDBusConnection::ExportScriptableSignals |
                          QDBusConnection::ExportAllProperties;
    // The object goes up before the name is claimed, so a program that reacts to the name's
    // appearance already finds the object behind it. Claiming fails when another watcher, such as
    // a running desktop's, owns the name.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, exported) ||
        !bus.registerService(kWatcherService)) {
        std::fprintf(stderr, "cannot own %s: %s\n", qPrintable(kWatcherService),
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    // Printed only once the name is owned, so a test can wait for this line before it starts a
    // program that registers an item.
    std::printf("watching\n");
    std::fflush(stdout);
    return app.exec();
}

// "SERVICE/PATH" (or a bare service, whose item sits at the usual path) as
// the watcher lists and announces its items.
void sayItem(const char* what, const QString& item)
{
    // Splits at the first slash, which stays with the path: in ":1.7/Tray/Icon" it is at index 4,
    // giving ":1.7" and "/Tray/Icon".
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    if (slash < 0)
        say(what, item, kDefaultItemPath);
    else
        say(what, item.left(slash), item.mid(slash));
}

// Follows the desktop's watcher: the items it holds now, then each one it
// announces or drops. Waits for the watcher to appear, as a panel starts
// after the session's bus.
class Observer final : public QObject {
    Q_OBJECT

public:
    explicit Observer(const QDBusConnection& bus) : bus_(bus)
    {
        const QString path = QStringLiteral("/StatusNotifierWatcher");
        // Subscribes before the first readAll(), so an item announced while the list is being
        // fetched is not missed. One that arrives both ways is reported once, thanks to known_.
        bus_.connect(kWatcherService, path, kWatcherService,
                     QStringLiteral("StatusNotifierItemRegistered"), this,
                     SLOT(registered(QString)));
        bus_.connect(kWatcherService, path, kWatcherService,
                     QStringLiteral("StatusNotifierItemUnregistered"), this,
                     SLOT(unregistered(QString)));
        appeared_.setConnection(bus_);
        appeared_.addWatchedService(kWatcherService);
        appeared_.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
        connect(&appeared_, &QDBusServiceWatcher::serviceRegistered, this, &Observer::readAll);
        // The service watcher reports only later arrivals, so a name already owned has to be
        // checked for here. Should both paths lead to readAll(), the second finds its items
        // already known.
        if (bus_.interface()->isServiceRegistered(kWatcherService))
            readAll();
    }

private Q_SLOTS:
    void registered(const QString& item)
    {
        if (!known_.contains(item)) {
            known_ << item;
            sayItem("item", item);
        }
    }
    // Prints "gone" only for an item reported before, so each such line has an earlier "item"
    // line.
    void unregistered(const QString& item)
    {
        if (known_.removeAll(item) > 0)
            sayItem("gone", item);
    }

private:
    // Blocks until the watcher answers or the call times out. An error reply leaves known_ as it
    // was, and the subscribed signals still work.
    void readAll()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << kWatcherService << QStringLiteral("RegisteredStatusNotifierItems");
        const QDBusMessage reply = bus_.call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // Properties.Get wraps its result in a D-Bus variant, so the string list has to be
        // unwrapped from QDBusVariant first.
        const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
        for (const QString& item : value.toStringList())
            registered(item);
    }

    QDBusConnection bus_;
    QDBusServiceWatcher appeared_;
    QStringList known_;
};

int observe(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    Observer observer(bus);
    // Comes after the observer's constructor, so items of a watcher that was already running are
    // printed before this line.
    std::printf("watching\n");
    std::fflush(stdout);
    return app.exec();
}

int cover(int argc, char** argv, const char* title)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(title));
    // The whole screen, to cover whatever is on it.
    window.showMaximized();
    return app.exec();
}

} // namespace

// Exits with 2 for wrong usage and 1 when the bus or the watcher's name cannot be had. An MS that
// is not a number becomes 0 through atoi(), which means answering without delay.
int main(int argc, char** argv)
{
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "watch") == 0)
        return watch(argc, argv, argc == 3 ? std::atoi(argv[2]) : 0);
    if (argc == 2 && std::strcmp(argv[1], "observe") == 0)
        return observe(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "cover") == 0)
        return cover(argc, argv, argv[2]);
    std::fprintf(stderr, "usage: %s watch [MS] | observe | cover TITLE\n", argv[0]);
    return 2;
}

#include "desktop_helper.moc"
