#pragma once

class QSize;
class QWidget;

namespace pagewren {

// Moves a top-level window so that a box of `extent`, with its top-left corner
// at the window's position, sits in the middle of the primary screen:
// ((screen width - extent width) / 2, (screen height - extent height) / 2),
// rounded toward zero. The main window centres its client size, as designed;
// a dialog centres its whole frame. Does nothing without a screen. UI thread only.
void centreOnPrimaryScreen(QWidget& window, const QSize& extent);

} // namespace pagewren
