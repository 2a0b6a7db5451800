#pragma once

#include "storage/app_settings.h"
#include "storage/settings_file.h"

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace pagewren {

// Applies what the settings say to the main window, at start and whenever
// the settings window changes a value: the window's size (never past the
// screen), the window's colour (the save confirmation on it in black or
// white, whichever reads better), the editor's background and text colours,
// and the editor's font size. The controls and the record must outlive it;
// UI thread only.
class MainWindowSettings final : public SettingsTarget {
public:
    MainWindowSettings(QWidget& window, QPlainTextEdit& editor, QLabel& confirmation,
                       AppSettings& settings);

    // Reads the settings file into the record and applies it. The record
    // starts from the designed values, and a first start has no file, which
    // is no error: the window then keeps the designed values. Throws what
    // reading the file throws.
    void readAtStart();

    // A width or height below 1 (a short or damaged settings file) is the
    // designed one: Qt never maps a window without area.
    void setWindowWidth(std::int32_t width) override;
    void setWindowHeight(std::int32_t height) override;
    void setWindowColor(ColorValue color) override;
    void setEditorColor(ColorValue color) override;
    void setEditorFontColor(ColorValue color) override;
    // In points; 0 or less is the application's default size.
    void setEditorFontSize(std::int32_t points) override;

private:
    void fitSizeToScreen();

    QWidget& window_;
    QPlainTextEdit& editor_;
    QLabel& confirmation_;
    AppSettings& settings_;
    bool editorFontSizeSet_ = false; // by the settings file, while it is read at start
};

} // namespace pagewren
