#include "ui/desktop/app_icon.h"

#include "storage/file_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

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

QIcon loadIconFile(const QString& fileName)
{
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        throw FileError("Unable to open file \"" + fileName.toStdString() + "\"");
    QImageReader reader(&file, "ico");
    QIcon icon;
    if (reader.canRead()) {
        do {
            const QImage image = reader.read();
            if (image.isNull())
                break;
            icon.addPixmap(QPixmap::fromImage(image));
        } while (reader.jumpToNextImage());
    }
    if (icon.isNull())
        throw FileError("Stream is not an Icon type");
    return icon;
}

} // namespace pagewren
