#include "ui/window_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace pagewren {
namespace {

// Qt asks with each class name of the object, most derived first, so the
// three windows are answered here before Qt's plain-widget interface.
QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String("TForm1") && className != QLatin1String("TForm2") &&
        className != QLatin1String("TForm3"))
        return nullptr;
    auto* window = qobject_cast<QWidget*>(object);
    if (!window || !window->isWindow())
        return nullptr;
    const QAccessible::Role role =
        window->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
    return new QAccessibleWidget(window, role);
}

} // namespace

void announceWindowRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    (void)installed;
}

} // namespace pagewren
