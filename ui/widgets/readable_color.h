#pragma once

#include <QColor>

namespace pagewren {

// (lighter + 0.05) / (darker + 0.05) of the two colours' relative luminance
// (0 for black to 1 for white, as the web's accessibility guidelines define
// it): 1 for equal colours, 21 for black on white. Small text needs at least
// 4.5 to be readable.
double contrastRatio(const QColor& first, const QColor& second);

// Black or white, whichever stands out more against `background`. One of the
// two always reaches a ratio of about 4.58 or more.
QColor readableTextColor(const QColor& background);

} // namespace pagewren
