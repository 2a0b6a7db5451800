#pragma once

#include <cstdint>
#include <string>

namespace pagewren {

// The toolkit-neutral colour number: 0x00BBGGRR for plain colours (red in the
// low byte), top bit set for a system colour of the desktop (see ui/color_table).
using ColorValue = std::int32_t;

// Everything the diary remembers between runs, in the order of the lines of
// the settings file. One instance lives for the whole process; the windows
// read and change it directly.
struct AppSettings {
    std::string StartMode; // "minimizedintray" starts hidden; anything else is a normal start
    std::int32_t WindowWidth = 0;  // main window client width
    std::int32_t WindowHeight = 0; // main window client height
    ColorValue FormColor = 0;
    std::int32_t FormColorIndex = 0; // row of FormColor in the colour pickers
    ColorValue MemoColor = 0;
    std::int32_t MemoColorIndex = 0;
    ColorValue FontColor = 0;
    std::int32_t FontColorIndex = 0;
    std::int32_t FontSize = 0;      // editor font size in points, 0 = default size
    std::int32_t FontSizeIndex = 0; // row of FontSize in the font size list (0 is "10")
    std::string DiaryFolder;        // prefix of every entry path, used as given

    bool operator==(const AppSettings&) const = default;
};

inline constexpr const char* kStartMinimizedInTray = "minimizedintray";
inline constexpr const char* kStartNormal = "normal";

// The main window as designed: client size and lime colour. The window is
// built with these and a first start keeps them.
inline constexpr std::int32_t kDesignedWindowWidth = 709;
inline constexpr std::int32_t kDesignedWindowHeight = 344;
inline constexpr ColorValue kDesignedFormColor = 65280; // lime, 0x00FF00

// The values a first start begins with (no settings file yet): the window's
// designed size and colour, the editor in the desktop's window colours,
// font size 10, entries relative to the working directory.
AppSettings designedSettings();

} // namespace pagewren
