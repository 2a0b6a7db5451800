#pragma once

class QWidget;

namespace pagewren {

// Moves a top-level window so that its client area sits in the middle of the
// primary screen: ((screen width - width) / 2, (screen height - height) / 2),
// rounded toward zero. Does nothing without a screen. UI thread only.
void centreOnPrimaryScreen(QWidget& window);

} // namespace pagewren
