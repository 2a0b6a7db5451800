#pragma once

#include <QKeySequence>
#include <QObject>

#include <array>
#include <span>

class DiaryEditor;
class QAction;

namespace pagewren {

// Every action of the main window. Each is declared once, as a row of
// commandRows(): its caption, its keys and where it is listed; the window
// that owns what it does binds it (CommandTable::bind).
enum class Command {
    Save,
    DiscardUnsavedText,
    CompareWithOtherCopy,
    FindInAllEntries,
    Today,
    PreviousDay,
    NextDay,
    PreviousMonth,
    NextMonth,
    EarlierVersions,
    DeleteEntry,
    Export,
    Print,
    HideToTray,
};

// The editor's context menu lists the commands group by group, each group
// set apart from the next.
enum class MenuGroup { Entry, Date, Versions, Writing, Window };

struct CommandRow {
    Command command;
    const char* name;    // its action's objectName
    const char* caption; // in the editor's context menu
    MenuGroup group;
    // Its keys, the first shown in the menu; each works from every control of
    // the main window. None for a command reached through the menu alone.
    std::array<QKeyCombination, 2> keys;
    // What it does, in the words of the README's and the man page's keys tables.
    const char* help;
};

// The rows, in the menu's order.
std::span<const CommandRow> commandRows();
const CommandRow& commandRow(Command command);

// The main window's actions, one per row, made from the table: the editor's
// context menu lists them with their keys, and the window's key filter runs
// them. The actions are this object's children. UI thread only.
class CommandTable final : public QObject {
    Q_OBJECT
public:
    explicit CommandTable(QObject* parent);

    QAction* action(Command command) const;

    // What `command` does: `handler` on `receiver`, entered through guarded().
    template <typename Receiver>
    void bind(Command command, Receiver* receiver, void (Receiver::*handler)());

    // Adds every action to `editor`'s context menu, group by group.
    void listIn(DiaryEditor& editor) const;

    // Runs the command whose key `key` with exactly `modifiers` is (the
    // keypad aside: AltGr, seen as Ctrl+Alt, is typing, not Ctrl). Returns
    // whether one was found; a disabled command then does nothing, and the key
    // still types nothing.
    bool runKey(int key, Qt::KeyboardModifiers modifiers) const;

private:
    void connectTriggered(QAction* action, QObject* receiver, std::function<void()> handler);

    std::array<QAction*, static_cast<std::size_t>(Command::HideToTray) + 1> actions_{};
};

template <typename Receiver>
void CommandTable::bind(Command command, Receiver* receiver, void (Receiver::*handler)())
{
    connectTriggered(action(command), receiver, [receiver, handler] { (receiver->*handler)(); });
}

} // namespace pagewren
