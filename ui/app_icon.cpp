#include "ui/app_icon.h"

#include <QCoreApplication>

// Resources compiled into a static library are registered by hand.
static void registerIconResources()
{
    Q_INIT_RESOURCE(pagewren);
}

namespace pagewren {

namespace {

QIcon& decodedIcon()
{
    static QIcon icon;
    return icon;
}

// The pictures go with the application that drew them; a later application
// decodes its own.
void forgetDecodedIcon()
{
    decodedIcon() = QIcon();
}

} // namespace

QIcon builtInIcon()
{
    static const bool registered = (registerIconResources(), true);
    (void)registered;
    // Adding a file with its size decodes the picture at once, and start-up
    // asks for the icon three times: decode the pictures only once. Window
    // and tray icons are drawn at 48 px or less, and every size given here is
    // also sent to the X server as the window's icon; the larger pictures
    // reach the desktop through the installed icon theme files instead.
    QIcon& icon = decodedIcon();
    if (icon.isNull()) {
        for (const int size : {16, 22, 24, 32, 48})
            icon.addFile(QStringLiteral(":/icons/pagewren-%1.png").arg(size), QSize(size, size));
        if (!icon.isNull())
            qAddPostRoutine(forgetDecodedIcon);
    }
    return icon;
}

} // namespace pagewren
