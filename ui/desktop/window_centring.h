#pragma once

class QWidget;

namespace pagewren {

// The box a window centres: the main window its client area, as designed; a
// dialog its whole frame.
enum class CentredBox { ClientArea, Frame };

// Whether the desktop places the windows itself and ignores a position a
// program asks for: true on Wayland, where nothing is centred by us.
bool compositorPlacesWindows();

// From now on, every show of `window` from hidden first moves it so that its
// box sits in the middle of the primary screen: ((screen width - box width) /
// 2, (screen height - box height) / 2), rounded toward zero, the box's
// top-left corner at the window's position. The desktop mapping the window
// again after a minimise is not such a show: it stays where it was. Without
// a screen, or where the compositor places windows, nothing moves. The watcher lives as the
// window's child. UI thread only.
void centreEachShowFromHidden(QWidget& window, CentredBox box);

// From now on, every show of `window` from hidden first moves it beside
// `owner`, so that it covers none of it: right of the owner's frame where the
// screen has room, else left of it, level with its top; else below or above
// it, level with its left edge. Where no side has room it goes over the owner's left part, clear of
// the strip of `keepClearRight` pixels along the owner's right edge as far as the screen allows.
// Where the owner is not showing it is centred as above (client area); where the compositor places
// windows, nothing moves. `owner` must outlive `window`. UI thread only.
void placeEachShowFromHiddenBeside(QWidget& window, const QWidget& owner, int keepClearRight);

// Shows `window` (centred, when it was hidden and asked for that above),
// raises it over the other windows and gives it the keyboard focus. The one
// way the windows come to the front. UI thread only.
void showInFront(QWidget& window);

// showInFront(); where the compositor places windows, `window` is first made
// a transient of `owner`, so that the compositor keeps it over its owner and
// a tiling one floats it there instead of giving it half the screen.
void showInFrontOf(QWidget& window, QWidget& owner);

} // namespace pagewren
