#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QDBusConnection;

namespace pagewren {

// The tray icon's menu as the desktop's notification area reads it over the
// session bus (the com.canonical.dbusmenu interface, at /MenuBar): "Show
// Pagewren" or "Hide Pagewren", "Find...", and "Quit". KDE opens it on a right
// click; GNOME on a click once the icon has taken one. The labels follow the
// window each time the menu opens. UI thread only.
class TrayMenu final : public QObject {
    Q_OBJECT
public:
    enum class Entry { ShowOrHide = 1, Find = 2, Quit = 4 };
    // The ids the menu protocol uses: the root, the entries, the separator.
    static constexpr int kRootId = 0;
    static constexpr int kSeparatorId = 3;
    static constexpr char kPath[] = "/MenuBar";

    explicit TrayMenu(QObject* parent = nullptr);

    // Whether the window shows now; decides the first entry's label.
    void setWindowShown(std::function<bool()> shown);
    // Puts the menu on `bus` at kPath; false when the path is taken.
    bool exportOn(QDBusConnection& bus);

    struct Item {
        int id = 0;
        QString label; // empty for the separator
    };
    // The entries as the menu shows them now, in order.
    QList<Item> items() const;
    // Grows each time the entries change.
    uint revision() const { return revision_; }
    // The menu is about to open: labels are brought up to date; returns
    // whether they changed (layoutUpdated() then follows).
    bool aboutToShow();
    // The user chose the entry with `id`; false for an id that is none.
    bool choose(int id);

signals:
    void chosen(pagewren::TrayMenu::Entry entry);
    void layoutUpdated(uint revision, int parentId);

private:
    QString showOrHideLabel() const;

    std::function<bool()> windowShown_;
    uint revision_ = 1;
    QString lastShowOrHide_;
};

} // namespace pagewren
