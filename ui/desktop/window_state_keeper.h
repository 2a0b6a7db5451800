#pragma once

#include "storage/app_settings.h"
#include "storage/side_settings.h"

#include <QObject>
#include <QSize>

#include <string>

class QWidget;

// Keeps the settings record's window size at the window's last normal size,
// and remembers beside the settings file whether the window was maximised
// when it closed: a window closed maximised starts maximised, and leaving
// that state gives back the size it had before. The settings file itself
// keeps its twelve lines.
//
// Threading: UI thread only. `window` and `settings` must outlive it.
class WindowStateKeeper final : public QObject {
public:
    WindowStateKeeper(QWidget& window, pagewren::AppSettings& settings,
                      std::string statePath = pagewren::kWindowStateFileName);

    // The window took a new size: it is the normal size unless the window is
    // maximised or full screen.
    void resized();

    // Whether the window was maximised when the diary last closed (read once,
    // at start; a missing or unreadable file says no).
    bool closedMaximised() const;

    // Records whether the window is maximised now. Throws FileError.
    void writeState() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool maximised() const;
    void recordNormal(QSize size);

    QWidget& window_;
    pagewren::AppSettings& settings_;
    std::string statePath_;
    // The last two normal sizes: a desktop may resize a window before it
    // reports it maximised, and the size taken then is not a normal one.
    QSize normal_;
    QSize beforeNormal_;
};
