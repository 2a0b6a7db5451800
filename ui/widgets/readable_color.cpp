/*
 * Turns sRGB channels into linear light, weighs them into one luminance per colour, and compares
 * luminances to choose black or white text.
 */
#include "ui/widgets/readable_color.h"

#include <algorithm>
#include <cmath>

namespace pagewren {
namespace {

double linearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.red()) + 0.7152 * linearChannel(rgb.green()) +
           0.0722 * linearChannel(rgb.blue());
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // Sorting by luminance makes argument order irrelevant; 0.05 keeps black from dividing by
    // zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableTextColor(const QColor& background)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // Grey 128 has luminance 0.216: black gives 5.3, white 3.9, so black; ties also go to black.
    return contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
}

} // namespace pagewren
