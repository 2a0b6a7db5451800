#include "storage/app_settings.h"

namespace pagewren {

AppSettings designedSettings()
{
    AppSettings s;
    s.StartMode = kStartNormal;
    s.WindowWidth = kDesignedWindowWidth;
    s.WindowHeight = kDesignedWindowHeight;
    s.FormColor = kDesignedFormColor;
    s.FormColorIndex = 10;                              // the row of lime in the colour pickers
    s.MemoColor = static_cast<ColorValue>(0x80000005u); // the desktop's text-area colour
    s.MemoColorIndex = 28;
    s.FontColor = static_cast<ColorValue>(0x80000008u); // the desktop's text colour
    s.FontColorIndex = 30;
    s.FontSize = 10;
    s.FontSizeIndex = 0;
    return s;
}

} // namespace pagewren
