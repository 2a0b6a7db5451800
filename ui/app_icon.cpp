#include "ui/app_icon.h"

// Resources compiled into a static library are registered by hand.
static void registerIconResources()
{
    Q_INIT_RESOURCE(pagewren);
}

namespace pagewren {

QIcon builtInIcon()
{
    static const bool registered = (registerIconResources(), true);
    (void)registered;
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/pagewren-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace pagewren
