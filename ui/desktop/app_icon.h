#pragma once

#include <QIcon>
#include <QString>

namespace pagewren {

// The program's own icon at the sizes windows and the tray draw it (16 to 48 px).
QIcon builtInIcon();

// Reads every picture of an icon file. Throws FileError with
// "Unable to open file \"<fileName>\"" when it cannot be opened and
// "Stream is not an Icon type" when it holds no icon.
QIcon loadIconFile(const QString& fileName);

} // namespace pagewren
