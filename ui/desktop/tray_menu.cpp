/*
 * Holds the tray menu's entries and serves them on the bus as com.canonical.dbusmenu. TrayMenu
 * owns the state, which is the last show-or-hide label and a revision number, and its adaptor
 * answers bus calls from it using the structures below. aboutToShow() is where a changed label is
 * noticed: it raises the revision and emits layoutUpdated(), which the adaptor passes on to the
 * bus. Clicks go the other way, from Event() through choose() to a queued chosen().
 */
#include "ui/desktop/tray_menu.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

// One entry and, for the root, the entries under it: (ia{sv}av), where each
// child is a variant holding the same structure.
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};

// One entry's properties: (ia{sv}).
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

// One of a group of events: (isvu).
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

} // namespace

Q_DECLARE_METATYPE(MenuLayout)
Q_DECLARE_METATYPE(MenuItemProperties)
Q_DECLARE_METATYPE(MenuEvent)

namespace {

// The order of the writes is the wire format. Qt also derives the type's D-Bus signature by
// running this operator on an empty value, so a change here changes the signature, and the reading
// operator must change with it.
QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& layout)
{
    out.beginStructure();
    out << layout.id << layout.properties;
    // The element type is named so that an entry without children still writes a properly typed
    // empty array.
    out.beginArray(qMetaTypeId<QDBusVariant>());
    // D-Bus signatures cannot be recursive, so each child travels inside a variant that carries
    // its own signature.
    for (const MenuLayout& child : layout.children)
        out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& layout)
{
    in.beginStructure();
    in >> layout.id >> layout.properties;
    in.beginArray();
    // Reading into a layout already in use must not add to its old children.
    layout.children.clear();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        const QVariant value = child.variant();
        // A structure inside a variant arrives from the bus still undecoded, as a QDBusArgument;
        // the cast comes back into this operator for the child. A variant that was never sent over
        // the bus holds the MenuLayout itself.
        if (value.canConvert<QDBusArgument>())
            layout.children.append(qdbus_cast<MenuLayout>(value.value<QDBusArgument>()));
        else
            layout.children.append(value.value<MenuLayout>());
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuItemProperties& item)
{
    out.beginStructure();
    out << item.id << item.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemProperties& item)
{
    in.beginStructure();
    in >> item.id >> item.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuEvent& event)
{
    out.beginStructure();
    out << event.id << event.eventId << event.data << event.timestamp;
    out.endStructure();
    return out;
}

// Reads the fields in exactly the order the writing operator puts them; a mismatch would break
// decoding of the whole group.
const QDBusArgument& operator>>(const QDBusArgument& in, MenuEvent& event)
{
    in.beginStructure();
    in >> event.id >> event.eventId >> event.data >> event.timestamp;
    in.endStructure();
    return in;
}

// `properties` with only the names asked for (all when none are).
QVariantMap only(QVariantMap properties, const QStringList& names)
{
    if (names.isEmpty())
        return properties;
    // erase() returns the next position, so the loop steps forward by itself only when it keeps an
    // entry. With names {"label"}, an ordinary entry's map loses "enabled", keeps "label" and
    // loses "visible".
    for (auto it = properties.begin(); it != properties.end();)
        it = names.contains(it.key()) ? std::next(it) : properties.erase(it);
    return properties;
}

} // namespace

namespace pagewren {

// The menu's interface on the bus.
class TrayMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // The menu is the adaptor's parent, which both attaches the interface to the exported object
    // and deletes the adaptor along with the menu.
    explicit TrayMenuAdaptor(TrayMenu& menu) : QDBusAbstractAdaptor(&menu), menu_(menu)
    {
        connect(&menu_, &TrayMenu::layoutUpdated, this, &TrayMenuAdaptor::LayoutUpdated);
    }

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // Qt sends the return value first and then the non-const reference, so the caller receives the
    // revision followed by the layout.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   MenuLayout& layout)
    {
        // Some notification areas read the layout without saying that the
        // menu opens: the labels are brought up to date here too.
        menu_.aboutToShow();
        // An id that no entry has gives empty properties and no children rather than a D-Bus
        // error.
        layout = MenuLayout{parentId, only(propertiesOf(parentId), propertyNames), {}};
        // The menu is one level deep, so a depth of 1, a larger one and a negative one all give
        // the same children; 0 gives the root alone. Asked for "label" only, the root returns four
        // children, and the separator among them has no properties left.
        if (parentId == TrayMenu::kRootId && recursionDepth != 0)
            for (const TrayMenu::Item& item : menu_.items())
                layout.children.append(
                    MenuLayout{item.id, only(propertiesOf(item.id), propertyNames), {}});
        // Read after aboutToShow(), so the number belongs to the labels just sent.
        return menu_.revision();
    }

    // Ids that are not in the menu are left out, so the answer can be shorter than the question.
    // The label is the stored one; it is not refreshed here.
    MenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                              const QStringList& propertyNames)
    {
        MenuItemPropertiesList found;
        for (int id : ids)
            if (known(id))
                found.append(MenuItemProperties{id, only(propertiesOf(id), propertyNames)});
        return found;
    }

    QDBusVariant GetProperty(int id, const QString& name)
    {
        return QDBusVariant(propertiesOf(id).value(name));
    }

    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
    {
        Q_UNUSED(data);
        Q_UNUSED(timestamp);
        // Other events, such as hovering or opening, are accepted and have no effect. So does a
        // click on an id that choose() does not recognise.
        if (eventId == QLatin1String("clicked"))
            menu_.choose(id);
    }

    // One unknown id does not stop the rest: it goes into the answer, and the events after it are
    // still carried out.
    QList<int> EventGroup(const MenuEvents& events)
    {
        QList<int> unknown;
        for (const MenuEvent& event : events) {
            if (!known(event.id))
                unknown.append(event.id);
            else
                Event(event.id, event.eventId, event.data, event.timestamp);
        }
        return unknown;
    }

    // True means the caller must read the layout again. Only the root can change, and the question
    // itself takes note of the change, so asking again at once gives false.
    bool AboutToShow(int id) { return id == TrayMenu::kRootId && menu_.aboutToShow(); }

    // idErrors is the second value sent back. If the root is listed twice after a label change, it
    // appears in the answer once, because the first AboutToShow() has already used up the change.
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        QList<int> updatesNeeded;
        for (int id : ids) {
            if (!known(id))
                idErrors.append(id);
            else if (AboutToShow(id))
                updatesNeeded.append(id);
        }
        return updatesNeeded;
    }

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // The separator counts as known too, since it is one of items().
    bool known(int id) const
    {
        if (id == TrayMenu::kRootId)
            return true;
        const QList<TrayMenu::Item> items = menu_.items();
        return std::any_of(items.begin(), items.end(),
                           [id](const TrayMenu::Item& item) { return item.id == id; });
    }

    QVariantMap propertiesOf(int id) const
    {
        if (id == TrayMenu::kRootId)
            return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
        for (const TrayMenu::Item& item : menu_.items()) {
            if (item.id != id)
                continue;
            // An empty label is what marks a separator, here and in the X11 menu, so a real entry
            // must never have one.
            if (item.label.isEmpty())
                return {{QStringLiteral("type"), QStringLiteral("separator")}};
            return {{QStringLiteral("label"), item.label},
                    {QStringLiteral("enabled"), true},
                    {QStringLiteral("visible"), true}};
        }
        return {};
    }

    TrayMenu& menu_;
};

// Until setWindowShown() is called the window counts as hidden, which gives showOrHideLabel() a
// function to call from the start.
TrayMenu::TrayMenu(QObject* parent) : QObject(parent), windowShown_([] { return false; })
{
    // Runs once per process, however many menus are made, and before the adaptor exists, because
    // Qt can only pass these types over the bus once they are registered.
    static const bool typesKnown = [] {
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<MenuItemPropertiesList>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEvents>();
        return true;
    }();
    Q_UNUSED(typesKnown);
    new TrayMenuAdaptor(*this);
    lastShowOrHide_ = showOrHideLabel();
}

// `shown` must hold a function: it is called at once, and again at every check of the label. The
// revision stays as it is and no signal goes out, so aboutToShow() reports only changes after this
// point.
void TrayMenu::setWindowShown(std::function<bool()> shown)
{
    windowShown_ = std::move(shown);
    lastShowOrHide_ = showOrHideLabel();
}

// Exports the adaptor's interface alone; TrayMenu's own signals and methods do not appear on the
// bus. False when the object could not be registered, for instance because the path is already
// taken.
bool TrayMenu::exportOn(QDBusConnection& bus)
{
    return bus.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAdaptors);
}

QString TrayMenu::showOrHideLabel() const
{
    return windowShown_() ? tr("Hide Pagewren") : tr("Show Pagewren");
}

// The list order is the order on screen. The first label is the one aboutToShow() last stored, so
// every reader sees the text that belongs to the current revision, even if the window has changed
// since.
QList<TrayMenu::Item> TrayMenu::items() const
{
    return {{static_cast<int>(Entry::ShowOrHide), lastShowOrHide_},
            {static_cast<int>(Entry::Find), tr("Find...")},
            {kSeparatorId, QString()},
            {static_cast<int>(Entry::Quit), tr("Quit")}};
}

bool TrayMenu::aboutToShow()
{
    const QString label = showOrHideLabel();
    if (label == lastShowOrHide_)
        return false;
    // Stored before the signal, so a listener that reads items() sees the new label, and one that
    // calls aboutToShow() again gets false instead of a second signal. If the revision was 4 and
    // the window has just been hidden, "Show Pagewren" goes out as revision 5.
    lastShowOrHide_ = label;
    ++revision_;
    emit layoutUpdated(revision_, kRootId);
    return true;
}

bool TrayMenu::choose(int id)
{
    // Ids come from outside the process, so they are compared with the known entries rather than
    // cast to Entry. The queued call is tied to this menu and is dropped if the menu is destroyed
    // first; true therefore means accepted, not yet carried out.
    for (Entry entry : {Entry::ShowOrHide, Entry::Find, Entry::Quit}) {
        if (static_cast<int>(entry) == id) {
            // After the caller's answer has gone out: Quit ends the process.
            QMetaObject::invokeMethod(
                this, [this, entry] { emit chosen(entry); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

} // namespace pagewren

#include "tray_menu.moc"
