/*
 * Turns colour and font size settings into palette and font changes on the controls it was given.
 * Each colour goes into its own palette role, so the setters can run in any order.
 */
#include "ui/windows/window_look.h"

#include "ui/widgets/color_table.h"
#include "ui/widgets/readable_color.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

namespace pagewren {

namespace {

void setPaletteColor(QWidget& widget, QPalette::ColorRole role, ColorValue color)
{
    // Changes one role in a copy of the current palette; a fresh palette would drop the colours
    // set earlier, such as the editor's background when its text colour changes.
    QPalette palette = widget.palette();
    palette.setColor(role, toQColor(color));
    widget.setPalette(palette);
}

} // namespace

WindowLook::WindowLook(QWidget& window, QPlainTextEdit& editor, QLabel& confirmation)
    : window_(window), editor_(editor), confirmation_(confirmation)
{
}

void WindowLook::paintWindow(ColorValue color)
{
    setPaletteColor(window_, QPalette::Window, color);
    // The save confirmation sits on the window's own colour, which the user
    // picks.
    QPalette palette = confirmation_.palette();
    // Reads the window's colour back from its palette, so the window must be painted first.
    palette.setColor(QPalette::WindowText,
                     readableTextColor(window_.palette().color(QPalette::Window)));
    confirmation_.setPalette(palette);
    window_.update();
}

void WindowLook::paintEditor(ColorValue color)
{
    setPaletteColor(editor_, QPalette::Base, color);
}

void WindowLook::paintEditorText(ColorValue color)
{
    setPaletteColor(editor_, QPalette::Text, color);
}

void WindowLook::setEditorFontSize(std::int32_t points)
{
    // Only the size changes; family and weight stay. A font sized in pixels reports a point size
    // of -1, so a 13 pixel default is copied as 13 pixels.
    QFont font = editor_.font();
    if (points > 0) {
        font.setPointSize(points);
    } else {
        const QFont standard = QApplication::font(&editor_);
        if (standard.pointSizeF() > 0)
            font.setPointSizeF(standard.pointSizeF());
        else
            font.setPixelSize(standard.pixelSize());
    }
    editor_.setFont(font);
}

} // namespace pagewren
