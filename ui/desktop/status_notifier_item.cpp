/*
 * Offers the program's icon to a desktop's notification area through the StatusNotifierItem
 * protocol on D-Bus. registerWithWatcher() exports the objects, claims a bus name and asks the
 * watcher to list it; once that is accepted, a second question finds out whether a host is there
 * to show items. Replies arrive asynchronously, and round_ marks which registration they belong
 * to, so late ones are dropped. The adaptor is the side the bus sees: it reads icon and text from
 * the item and passes clicks and activation tokens back to it.
 */
#include "ui/desktop/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
// A watcher may answer late (a desktop still starting): the item counts as
// shown from the moment it does, however late. Nothing waits for it.
constexpr int kAnswerWithoutLimit = std::numeric_limits<int>::max();
constexpr qsizetype kLongestToken = 200;

// One picture of the icon as the protocol carries it: width, height and
// 32-bit ARGB pixels in network byte order, row by row.
struct IconPicture {
    qint32 width = 0;
    qint32 height = 0;
    QByteArray pixels;
};
using IconPictures = QList<IconPicture>;

// The tooltip: a themed icon name, pictures, a title and a longer text.
struct ToolTip {
    QString iconName;
    IconPictures pictures;
    QString title;
    QString text;
};

// Qt derives the D-Bus signature from this operator, here (iiay), so the order and types of the
// fields are the wire format. A change here needs the same change in the reading operator.
QDBusArgument& operator<<(QDBusArgument& out, const IconPicture& picture)
{
    out.beginStructure();
    out << picture.width << picture.height << picture.pixels;
    out.endStructure();
    return out;
}

// Registering the type with Qt D-Bus requires a reading operator as well as a writing one.
const QDBusArgument& operator>>(const QDBusArgument& in, IconPicture& picture)
{
    in.beginStructure();
    in >> picture.width >> picture.height >> picture.pixels;
    in.endStructure();
    return in;
}

// Gives the signature (sa(iiay)ss); the nested pictures go through the operator for IconPicture.
QDBusArgument& operator<<(QDBusArgument& out, const ToolTip& tip)
{
    out.beginStructure();
    out << tip.iconName << tip.pictures << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ToolTip& tip)
{
    in.beginStructure();
    in >> tip.iconName >> tip.pictures >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

} // namespace

// This macro has to stand at global scope, which is why the unnamed namespace closes before it and
// opens again after.
Q_DECLARE_METATYPE(IconPicture)
Q_DECLARE_METATYPE(ToolTip)

namespace {

// Converts the icon at each size it offers. A null icon yields no images and so an empty list.
IconPictures picturesOf(const QIcon& icon)
{
    QList<QSize> sizes = icon.availableSizes();
    // An icon can be drawable and still list no sizes, so two are asked for in that case.
    if (sizes.isEmpty())
        sizes = {QSize(22, 22), QSize(48, 48)};
    IconPictures pictures;
    for (const QSize& size : sizes) {
        // The image can differ from the size asked for, so the width and height sent are taken
        // from the image itself. Format_ARGB32 holds one 32-bit value per pixel, which the loop
        // below relies on.
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        IconPicture picture{image.width(), image.height(), {}};
        // Four bytes per pixel: 22 x 22 needs 1936. Widening the first factor makes the whole
        // product qsizetype rather than int.
        picture.pixels.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<uchar*>(picture.pixels.data());
        // Rows are fetched one by one through constScanLine(). The pixel 0xFF102030 is written as
        // the bytes FF 10 20 30 whatever the machine's own byte order.
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x, out += 4)
                qToBigEndian(row[x], out);
        }
        pictures.append(picture);
    }
    return pictures;
}

} // namespace

namespace pagewren {

// The item's interface on the bus: what a notification area reads and calls.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(IconPictures IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(IconPictures OverlayIconPixmap READ noPictures)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(IconPictures AttentionIconPixmap READ noPictures)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    // As a child of the item, the adaptor is deleted with it, is found by findChild(), and is
    // exported when the item is registered with ExportAdaptors.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem& item)
        : QDBusAbstractAdaptor(&item), item_(item)
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QCoreApplication::applicationName(); }
    // The title and the tooltip show the same text, so setToolTip() announces both.
    QString title() const { return item_.toolTip(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    IconPictures noPictures() const { return {}; }
    // Converted anew at each read, so a host that reads after NewIcon gets the current icon.
    IconPictures iconPixmap() const { return picturesOf(item_.icon()); }
    ToolTip toolTip() const { return {QString(), {}, item_.toolTip(), QString()}; }
    // A click activates; the menu is for the other button (and, on GNOME,
    // for clicks once the icon has taken one).
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QString::fromLatin1(TrayMenu::kPath)); }

public slots:
    void Activate(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        emit item_.activated();
    }
    // The notification area opens the menu itself; the wheel does nothing.
    void SecondaryActivate(int, int) {}
    void ContextMenu(int, int) {}
    void Scroll(int, const QString&) {}
    // GNOME's notification area hands over a token before each click, with
    // which the window may take the focus on Wayland.
    void ProvideXdgActivationToken(const QString& token) { item_.keepActivationToken(token); }

signals:
    // The first three signals carry no value: a host reads the property again when it receives
    // one.
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem& item_;
};

// Prepares the item without touching the bus; that waits for registerWithWatcher(). The process id
// keeps the names of two running copies apart: process 4321 uses
// org.kde.StatusNotifierItem-4321-1.
StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, TrayMenu& menu, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                       .arg(QCoreApplication::applicationPid())),
      menu_(menu)
{
    // Runs once per process, with the first item. Qt has to know these types before it can send
    // the adaptor's properties.
    static const bool typesKnown = [] {
        qDBusRegisterMetaType<IconPicture>();
        qDBusRegisterMetaType<IconPictures>();
        qDBusRegisterMetaType<ToolTip>();
        return true;
    }();
    Q_UNUSED(typesKnown);
    new StatusNotifierItemAdaptor(*this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    // Whoever listens may be going away too: leaving says nothing.
    blockSignals(true);
    // The name goes before the objects, so that it is not left standing with nothing behind it.
    withdraw();
    if (exported_) {
        bus_.unregisterObject(kItemPath);
        bus_.unregisterObject(QString::fromLatin1(TrayMenu::kPath));
    }
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    icon_ = icon;
    // Off the bus there is nobody to tell; the stored icon is read when a host asks for it.
    if (onBus_)
        emit findChild<StatusNotifierItemAdaptor*>()->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    toolTip_ = text;
    if (onBus_) {
        auto* adaptor = findChild<StatusNotifierItemAdaptor*>();
        emit adaptor->NewTitle();
        emit adaptor->NewToolTip();
    }
}

// Can be called again at any time: each step has its own flag, so a repeat tries only what is not
// yet done. After withdraw(), for instance, the objects are still exported and only the name is
// claimed again.
bool StatusNotifierItem::putOnBus()
{
    if (!exported_) {
        exported_ = bus_.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors);
        if (exported_)
            menu_.exportOn(bus_);
    }
    // The name is claimed only once the object is exported, so whoever finds the name also finds
    // the item.
    if (exported_ && !onBus_)
        onBus_ = bus_.registerService(serviceName_);
    if (!listening_) {
        // KDE's watcher says when a notification area starts or stops
        // showing items; both signals are read as "ask again".
        listening_ = true;
        // SLOT() names the method as text, so renaming watcherHostsChanged() without changing it
        // here still compiles but breaks the connection.
        for (const char* name : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus_.connect(kWatcherService, kWatcherPath, kWatcherInterface,
                         QString::fromLatin1(name), this, SLOT(watcherHostsChanged()));
    }
    return exported_ && onBus_;
}

void StatusNotifierItem::registerWithWatcher()
{
    // Each call opens a new round. If round 2 starts while the answer to round 1 is pending, that
    // answer later finds round_ at 2 and changes nothing.
    const quint64 round = ++round_;
    noWatcher_ = false;
    settled_ = false;
    // On this path registrationAnswered is emitted before the method returns, otherwise later from
    // the event loop; a listener has to be connected before the call.
    if (!putOnBus()) {
        registered_ = false;
        noWatcher_ = true;
        settled_ = true;
        emit registrationAnswered();
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    // Only the bus name is sent, as the protocol fixes the object's path, the one in kItemPath.
    call << serviceName_;
    // A watcher the bus would start on demand is no notification area.
    call.setAutoStartService(false);
    // The item is both parent and context, so an answer that comes after its destruction calls
    // nothing.
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerWithoutLimit), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, round](QDBusPendingCallWatcher* reply) {
                reply->deleteLater();
                if (round != round_)
                    return;
                // Taken before the fields change, so that hostChanged can be limited to a real
                // difference.
                const bool hadHost = hostPresent();
                registered_ = !reply->isError();
                noWatcher_ = !registered_;
                // A refusal settles the matter at once. After an acceptance it stays open until
                // setHostPresent() has the answer about the host.
                settled_ = noWatcher_;
                if (registered_)
                    askHostPresent();
                else
                    hostPresent_ = false;
                emit registrationAnswered();
                if (hostPresent() != hadHost)
                    emit hostChanged();
            });
}

void StatusNotifierItem::watcherGone()
{
    const bool hadHost = hostPresent();
    // Drops the answers still on their way, which would otherwise bring back the state cleared
    // below.
    ++round_;
    registered_ = false;
    noWatcher_ = true;
    settled_ = true;
    hostPresent_ = false;
    if (hadHost)
        emit hostChanged();
}

void StatusNotifierItem::withdraw()
{
    // exported_ stays set here, so a later registration reuses the exported objects.
    watcherGone();
    if (onBus_)
        bus_.unregisterService(serviceName_);
    onBus_ = false;
}

void StatusNotifierItem::askHostPresent()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    // Copied, not raised: the question belongs to the current registration. Two host signals in a
    // row ask twice, and both answers count.
    const quint64 round = round_;
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(get, kAnswerWithoutLimit), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, round](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (round != round_)
                    return;
                // An error, or a reply of another type, counts as no host present.
                const QDBusPendingReply<QDBusVariant> reply = *call;
                setHostPresent(!reply.isError() && reply.value().variant().toBool());
            });
}

void StatusNotifierItem::setHostPresent(bool present)
{
    const bool hadHost = hostPresent();
    // Sets the flag and keeps its old value. The first answer of a round is announced even if it
    // changes nothing, say from no host to no host, so listeners learn that the waiting is over;
    // the same answer again is not.
    const bool wasSettled = std::exchange(settled_, true);
    hostPresent_ = present;
    if (hostPresent() != hadHost || !wasSettled)
        emit hostChanged();
}

void StatusNotifierItem::watcherHostsChanged()
{
    // Before the watcher has accepted the item there is no need to ask, as the acceptance itself
    // leads to the question.
    if (registered_)
        askHostPresent();
}

QString StatusNotifierItem::takeActivationToken()
{
    // Hands the token over once; a second call returns an empty string until another token
    // arrives.
    return std::exchange(activationToken_, QString());
}

void StatusNotifierItem::keepActivationToken(const QString& token)
{
    // Accepts 1 to 200 characters of printable ASCII without spaces. The separate test for empty
    // is needed because all_of is true for an empty range.
    const bool passable = !token.isEmpty() && token.size() <= kLongestToken &&
                          std::all_of(token.begin(), token.end(), [](QChar c) {
                              return c.unicode() >= 0x21 && c.unicode() <= 0x7e;
                          });
    // A token that is refused also clears the one kept before, so an older click's token is not
    // used for this one.
    activationToken_ = passable ? token : QString();
}

} // namespace pagewren

#include "status_notifier_item.moc"
