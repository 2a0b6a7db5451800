#pragma once

#include "storage/app_settings.h"

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace pagewren {

// Paints what the settings say about looks onto the main window's controls:
// the window's colour (the save confirmation on it in black or white,
// whichever reads better), the editor's background and text colours, and the
// editor's font size. The controls must outlive it; UI thread only.
class WindowLook final {
public:
    WindowLook(QWidget& window, QPlainTextEdit& editor, QLabel& confirmation);

    void paintWindow(ColorValue color);
    void paintEditor(ColorValue color);
    void paintEditorText(ColorValue color);
    // In points; 0 or less is the application's default size.
    void setEditorFontSize(std::int32_t points);

private:
    QWidget& window_;
    QPlainTextEdit& editor_;
    QLabel& confirmation_;
};

} // namespace pagewren
