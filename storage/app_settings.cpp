#include "storage/app_settings.h"

namespace pagewren {

AppSettings designedSettings()
{
    AppSettings s;
    s.StartMode = kStartNormal;
    s.WindowWidth = 709;
    s.WindowHeight = 344;
    s.FormColor = 65280;  // lime
    s.FormColorIndex = 10;
    s.MemoColor = static_cast<ColorValue>(0x80000005u); // the desktop's text-area colour
    s.MemoColorIndex = 28;
    s.FontColor = static_cast<ColorValue>(0x80000008u); // the desktop's text colour
    s.FontColorIndex = 30;
    s.FontSize = 10;
    s.FontSizeIndex = 0;
    return s;
}

} // namespace pagewren
