#include "ui/desktop/window_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace pagewren {
namespace {

bool isDiaryWindowClass(const QString& className)
{
    for (const char* window : {"TForm1", "TForm2", "TForm3", "FindWindow"}) {
        if (className == QLatin1String(window))
            return true;
    }
    return false;
}

// Qt asks with each class name of the object, most derived first, so the
// diary's windows are answered here before Qt's plain-widget interface.
QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    if (!isDiaryWindowClass(className))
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
