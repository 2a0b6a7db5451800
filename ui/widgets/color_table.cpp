#include "ui/widgets/color_table.h"

#include <QApplication>
#include <QPalette>

namespace pagewren {
namespace {

struct SystemColorRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Indexed by the low byte of a system colour number: which part of the
// desktop's palette stands in for that element.
constexpr std::array<SystemColorRole, 32> kSystemRoles{{
    {QPalette::Active, QPalette::Button},          // 0x00 scroll bar
    {QPalette::Active, QPalette::Dark},            // 0x01 desktop background
    {QPalette::Active, QPalette::Highlight},       // 0x02 active caption
    {QPalette::Inactive, QPalette::Mid},           // 0x03 inactive caption
    {QPalette::Active, QPalette::Window},          // 0x04 menu
    {QPalette::Active, QPalette::Base},            // 0x05 window (text areas)
    {QPalette::Active, QPalette::Shadow},          // 0x06 window frame
    {QPalette::Active, QPalette::WindowText},      // 0x07 menu text
    {QPalette::Active, QPalette::Text},            // 0x08 window text
    {QPalette::Active, QPalette::HighlightedText}, // 0x09 caption text
    {QPalette::Active, QPalette::Window},          // 0x0A active border
    {QPalette::Inactive, QPalette::Window},        // 0x0B inactive border
    {QPalette::Active, QPalette::Mid},             // 0x0C application workspace
    {QPalette::Active, QPalette::Highlight},       // 0x0D highlight
    {QPalette::Active, QPalette::HighlightedText}, // 0x0E highlighted text
    {QPalette::Active, QPalette::Button},          // 0x0F button face
    {QPalette::Active, QPalette::Dark},            // 0x10 button shadow
    {QPalette::Disabled, QPalette::Text},          // 0x11 grey (disabled) text
    {QPalette::Active, QPalette::ButtonText},      // 0x12 button text
    {QPalette::Disabled, QPalette::WindowText},    // 0x13 inactive caption text
    {QPalette::Active, QPalette::Light},           // 0x14 button highlight
    {QPalette::Active, QPalette::Shadow},          // 0x15 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 0x16 3D light
    {QPalette::Active, QPalette::ToolTipText},     // 0x17 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},     // 0x18 tooltip background
    {QPalette::Active, QPalette::Window},          // 0x19 (unused)
    {QPalette::Active, QPalette::Link},            // 0x1A hot-tracked item
    {QPalette::Active, QPalette::Highlight},       // 0x1B gradient active caption
    {QPalette::Active, QPalette::Midlight},        // 0x1C gradient inactive caption
    {QPalette::Active, QPalette::Highlight},       // 0x1D menu highlight
    {QPalette::Active, QPalette::Window},          // 0x1E menu bar
    {QPalette::Active, QPalette::Button},          // 0x1F form: painted as the button face
}};

} // namespace

QColor toQColor(ColorValue value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    if (isSystemColor(value)) {
        const std::uint32_t element = bits & 0x7FFFFFFFu;
        const QPalette palette = QApplication::palette();
        if (element >= kSystemRoles.size())
            return palette.color(QPalette::Active, QPalette::Window);
        const SystemColorRole& entry = kSystemRoles[element];
        return palette.color(entry.group, entry.role);
    }
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

} // namespace pagewren
