#pragma once

#include "storage/app_settings.h"

#include <QColor>
#include <QString>

#include <array>

namespace pagewren {

struct NamedColor {
    const char* caption;
    ColorValue value;
};

// The rows every colour picker offers, in order; a picker's row number is
// what the settings file keeps as the colour's index.
inline constexpr std::array<NamedColor, 51> kNamedColors{{
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clScrollBar", static_cast<ColorValue>(0x80000000u)},
    {"clBackground", static_cast<ColorValue>(0x80000001u)},
    {"clActiveCaption", static_cast<ColorValue>(0x80000002u)},
    {"clInactiveCaption", static_cast<ColorValue>(0x80000003u)},
    {"clMenu", static_cast<ColorValue>(0x80000004u)},
    {"clMenuBar", static_cast<ColorValue>(0x8000001Eu)},
    {"clMenuHighlight", static_cast<ColorValue>(0x8000001Du)},
    {"clMenuText", static_cast<ColorValue>(0x80000007u)},
    {"clWindow", static_cast<ColorValue>(0x80000005u)},
    {"clWindowFrame", static_cast<ColorValue>(0x80000006u)},
    {"clWindowText", static_cast<ColorValue>(0x80000008u)},
    {"clCaptionText", static_cast<ColorValue>(0x80000009u)},
    {"clActiveBorder", static_cast<ColorValue>(0x8000000Au)},
    {"clInactiveBorder", static_cast<ColorValue>(0x8000000Bu)},
    {"clAppWorkspace", static_cast<ColorValue>(0x8000000Cu)},
    {"clHighlight", static_cast<ColorValue>(0x8000000Du)},
    {"clHighlightText", static_cast<ColorValue>(0x8000000Eu)},
    {"clBtnFace", static_cast<ColorValue>(0x8000000Fu)},
    {"clBtnShadow", static_cast<ColorValue>(0x80000010u)},
    {"clGrayText", static_cast<ColorValue>(0x80000011u)},
    {"clBtnText", static_cast<ColorValue>(0x80000012u)},
    {"clInactiveCaptionText", static_cast<ColorValue>(0x80000013u)},
    {"clBtnHighlight", static_cast<ColorValue>(0x80000014u)},
    {"cl3DDkShadow", static_cast<ColorValue>(0x80000015u)},
    {"cl3DLight", static_cast<ColorValue>(0x80000016u)},
    {"clInfoText", static_cast<ColorValue>(0x80000017u)},
    {"clInfoBk", static_cast<ColorValue>(0x80000018u)},
    {"clHotLight", static_cast<ColorValue>(0x8000001Au)},
    {"clGradientActiveCaption", static_cast<ColorValue>(0x8000001Bu)},
    {"clGradientInactiveCaption", static_cast<ColorValue>(0x8000001Cu)},
    {"clForm", static_cast<ColorValue>(0x8000001Fu)},
}};

// True for the desktop's element colours (top bit set).
constexpr bool isSystemColor(ColorValue value)
{
    return value < 0;
}

// The colour to paint for a colour number: plain colours are 0x00BBGGRR,
// system colours take the application palette's current colour for the
// matching element. An unknown system colour paints as the window background.
QColor toQColor(ColorValue value);

} // namespace pagewren
