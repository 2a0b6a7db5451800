#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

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
    // Offers the icon with the picture in `pictureFileName` when there is a
    // usable one (one that is not is reported), else the built-in one.
    void showIcon(const QString& pictureFileName);

    void hideWindow();
    void showWindow();
    void toggleWindow();

private:
    bool reachable() const;
    void hostChanged();
    void showWhenTrayStaysAway();

    QWidget& window_;
    pagewren::TrayIcon& icon_;
    std::function<bool()> hostAvailable_;
    // Runs while the window is hidden and no notification area shows its
    // icon; at its end the window shows.
    QTimer lost_;
};
