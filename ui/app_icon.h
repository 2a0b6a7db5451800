#pragma once

#include <QIcon>

namespace pagewren {

// The program's own icon at the sizes windows and the tray draw it (16 to 48 px).
QIcon builtInIcon();

} // namespace pagewren
