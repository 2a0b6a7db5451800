#pragma once

#include <QIcon>

namespace pagewren {

// The program's own icon, compiled in at every size it is drawn at.
QIcon builtInIcon();

} // namespace pagewren
