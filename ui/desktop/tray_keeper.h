#pragma once

#include "ui/desktop/tray_menu.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;
namespace pagewren {
class TrayIcon;
}

// Hiding a window to the notification area and bringing it back: the icon's
// picture, the way back when there is no tray (the taskbar), and a window
// hidden in a notification area that goes away and stays away (it shows).
// Every call runs on the UI thread; the window and the icon must outlive it.
class TrayKeeper final : public QObject {
    Q_OBJECT
public:
    TrayKeeper(QWidget& window, pagewren::TrayIcon& icon, QObject* parent = nullptr);

    // Whether a tray host shows the icon right now; the default asks the
    // icon. Tests answer for themselves.
    void setHostProbe(std::function<bool()> probe);
    // How long a notification area may be gone before a window hidden in it
    // shows: long enough for a panel to restart, short enough to be the way
    // back. Tests shorten it.
    static constexpr std::chrono::milliseconds kDefaultGrace{3000};
    void setGrace(std::chrono::milliseconds grace);
    // Offers the icon with the picture in `pictureFileName` when there is a
    // usable one (one that is not is reported), else the built-in one.
    void showIcon(const QString& pictureFileName);

    void hideWindow();
    // A start in the notification area: the window stays unshown until the
    // desktop says whether one shows the icon (shown at once when none does,
    // as hideWindow() would, and after the tray's grace when none answers).
    void startInTray();
    // `activationToken` is the desktop's leave to take the focus (Wayland).
    void showWindow(const QString& activationToken = {});
    // The icon's click: a window on the screen hides, a hidden or minimised
    // one comes back, restored and in front.
    void toggleWindow();
    // What the menu's "Find..." opens, over the window (which shows first).
    void setFindOpener(std::function<void()> openFind);

private:
    void menuChosen(pagewren::TrayMenu::Entry entry);
    bool reachable() const;
    void hostChanged();
    void showWhenTrayStaysAway();

    QWidget& window_;
    pagewren::TrayIcon& icon_;
    std::function<bool()> hostAvailable_;
    std::function<bool()> awaitingTheTray_;
    std::function<void()> openFind_;
    // A start in the tray waits for the tray's answer.
    bool startingInTray_ = false;
    // Runs while the window is hidden and no notification area shows its
    // icon; at its end the window shows.
    QTimer lost_;
};
