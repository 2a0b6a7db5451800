#include "ui/windows/main_window_settings.h"

#include "ui/widgets/color_table.h"
#include "ui/widgets/readable_color.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>

namespace pagewren {

namespace {

void setPaletteColor(QWidget& widget, QPalette::ColorRole role, ColorValue color)
{
    QPalette palette = widget.palette();
    palette.setColor(role, toQColor(color));
    widget.setPalette(palette);
}

} // namespace

MainWindowSettings::MainWindowSettings(QWidget& window, QPlainTextEdit& editor,
                                       QLabel& confirmation, AppSettings& settings)
    : window_(window), editor_(editor), confirmation_(confirmation), settings_(settings)
{
}

void MainWindowSettings::readAtStart()
{
    setWindowWidth(settings_.WindowWidth);
    setWindowHeight(settings_.WindowHeight);
    setWindowColor(settings_.FormColor);
    setEditorColor(settings_.MemoColor);
    setEditorFontColor(settings_.FontColor);
    // The editor's font size is set once: the file's, or the designed one
    // when there is no file or it could not be read that far. Set first and
    // then again, a size of the user's would load a second font and lay the
    // editor out twice.
    editorFontSizeSet_ = false;
    const auto designedFontSizeUnlessRead = qScopeGuard([this] {
        if (!editorFontSizeSet_)
            setEditorFontSize(settings_.FontSize);
    });
    if (readSettings(settings_, *this) == SettingsFileState::Read) {
        fitSizeToScreen();
        // The record follows the size the window really took, as a resize
        // does: a size it refused is never written back.
        settings_.WindowWidth = window_.width();
        settings_.WindowHeight = window_.height();
    }
}

// A maximised window records the maximised size, and a damaged file can hold
// any size: shown as it stands, such a window would reach past the screen
// with its title bar out of reach. It gets what the screen's free area
// (less the frame) allows.
void MainWindowSettings::fitSizeToScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the first show the frame is not known yet: room for borders and
    // a title bar, and, as the window is centred on the whole screen, for a
    // panel along an edge.
    const QSize frame =
        window_.isVisible() ? window_.frameGeometry().size() - window_.size() : QSize(16, 64);
    const int widest = std::max(1, area.width() - frame.width());
    const int tallest = std::max(1, area.height() - frame.height());
    if (window_.width() > widest || window_.height() > tallest)
        window_.resize(std::min(window_.width(), widest), std::min(window_.height(), tallest));
}

void MainWindowSettings::setWindowWidth(std::int32_t width)
{
    window_.resize(width < 1 ? kDesignedWindowWidth : width, window_.height());
}

void MainWindowSettings::setWindowHeight(std::int32_t height)
{
    window_.resize(window_.width(), height < 1 ? kDesignedWindowHeight : height);
}

void MainWindowSettings::setWindowColor(ColorValue color)
{
    setPaletteColor(window_, QPalette::Window, color);
    // The save confirmation sits on the window's own colour, which the user
    // picks.
    QPalette palette = confirmation_.palette();
    palette.setColor(QPalette::WindowText,
                     readableTextColor(window_.palette().color(QPalette::Window)));
    confirmation_.setPalette(palette);
    window_.update();
}

void MainWindowSettings::setEditorColor(ColorValue color)
{
    setPaletteColor(editor_, QPalette::Base, color);
}

void MainWindowSettings::setEditorFontColor(ColorValue color)
{
    setPaletteColor(editor_, QPalette::Text, color);
}

void MainWindowSettings::setEditorFontSize(std::int32_t points)
{
    editorFontSizeSet_ = true;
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
