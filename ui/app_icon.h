#pragma once

#include <QIcon>
#include <QString>

namespace pagewren {

// The program's own icon, compiled in at every size it is drawn at.
QIcon builtInIcon();

// Reads every picture of an icon file. Throws FileError with
// "Unable to open file \"<fileName>\"" when it cannot be opened and
// "Stream is not an Icon type" when it holds no icon.
QIcon loadIconFile(const QString& fileName);

} // namespace pagewren
