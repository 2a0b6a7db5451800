/*
 * One constant table describes each command, and the constructor turns each row into a QAction
 * stored at the command's enum value. That action is where everything meets: the context menu
 * lists it, runKey() triggers it, and bind() connects its triggered signal to a handler. A command
 * therefore runs the same handler whether it is picked from the menu or typed. The rows must stand
 * in the order of the Command enum, because finding a row or an action is plain array indexing.
 */
#include "ui/command_table.h"

#include "ui/handler_guard.h"
#include "ui/widgets/diary_editor.h"

#include <QAction>

#include <algorithm>

namespace pagewren {

namespace {

// Fills the unused key slots of a row. A default QKeyCombination is Qt::Key_unknown without
// modifiers, so this value has to be skipped when shortcuts are made and refused when a key is
// looked up.
constexpr QKeyCombination kNoKey{};

// Stands for exactly this modifier and key: ctrl(Qt::Key_S) does not equal Ctrl+Shift+S.
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}

constexpr QKeyCombination alt(Qt::Key key)
{
    return Qt::ALT | key;
}

// clang-format off
const CommandRow kRows[] = {
    {Command::Save, "Save", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Save"), MenuGroup::Entry, {ctrl(Qt::Key_S), kNoKey},
     "Save the editor's text as the selected day's entry."},
    {Command::DiscardUnsavedText, "DiscardUnsavedText", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Discard unsaved text"), MenuGroup::Entry,
     {kNoKey, kNoKey}, "Discard the unsaved text and show the saved entry again (asks first)."},
    {Command::CompareWithOtherCopy, "CompareWithOtherCopy", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Compare with the other copy..."),
     MenuGroup::Entry, {kNoKey, kNoKey},
     "Show the day's entry beside a copy a sync tool made, and choose what to keep."},
    {Command::FindInAllEntries, "FindInAllEntries", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Find in all entries"), MenuGroup::Date,
     {ctrl(Qt::Key_F), kNoKey},
     "Open the Find window: every day whose entry holds a word or phrase, newest first."},
    {Command::Today, "GoToToday", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Today"), MenuGroup::Date, {alt(Qt::Key_Home), ctrl(Qt::Key_T)},
     "Go to today, as a click on today in the calendar would."},
    {Command::PreviousDay, "PreviousDay", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Previous day"), MenuGroup::Date,
     {alt(Qt::Key_Left), kNoKey}, "Go to the previous day."},
    {Command::NextDay, "NextDay", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Next day"), MenuGroup::Date, {alt(Qt::Key_Right), kNoKey},
     "Go to the next day."},
    {Command::PreviousMonth, "PreviousMonth", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Previous month"), MenuGroup::Date,
     {alt(Qt::Key_PageUp), kNoKey},
     "Go to the previous month (the same day, or the month's last)."},
    {Command::NextMonth, "NextMonth", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Next month"), MenuGroup::Date, {alt(Qt::Key_PageDown), kNoKey},
     "Go to the next month (the same day, or the month's last)."},
    {Command::EarlierVersions, "EarlierVersions", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Earlier versions..."), MenuGroup::Versions,
     {ctrl(Qt::Key_H), kNoKey}, "Open the earlier versions of the selected day."},
    {Command::DeleteEntry, "DeleteEntry", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Delete entry..."), MenuGroup::Versions, {kNoKey, kNoKey},
     "Delete the selected day's entry (asks first; it stays as an earlier version)."},
    {Command::Export, "ExportAction", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Export\u2026"), MenuGroup::Writing, {ctrl(Qt::Key_E), kNoKey},
     "Open the Export window: a month, a year, everything or a range of days as one PDF, HTML "
     "or plain-text document."},
    {Command::Print, "PrintAction", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Print\u2026"), MenuGroup::Writing, {ctrl(Qt::Key_P), kNoKey},
     "Print the selected day under its date."},
    {Command::HideToTray, "HideToTray", QT_TRANSLATE_NOOP("pagewren::CommandTable", "Hide to the notification area"), MenuGroup::Window,
     {ctrl(Qt::Key_M), kNoKey}, "Hide the window in the notification area (the tray)."},
};
// clang-format on

std::size_t indexOf(Command command)
{
    // Gives the place in both kRows and actions_: Save is 0 and HideToTray is 13.
    return static_cast<std::size_t>(command);
}

} // namespace

std::span<const CommandRow> commandRows()
{
    // The span views a static table, so it stays valid for as long as the program runs.
    return kRows;
}

const CommandRow& commandRow(Command command)
{
    return kRows[indexOf(command)];
}

CommandTable::CommandTable(QObject* parent) : QObject(parent)
{
    // actions_ takes its size from HideToTray, the last enumerator: 13 + 1 = 14. A command added
    // before it without a row stops the build; one added after it needs that size changed too.
    static_assert(std::size(kRows) == std::tuple_size_v<decltype(actions_)>,
                  "one row for each command");
    for (const CommandRow& row : kRows) {
        // Catches two swapped rows, which the count above cannot see; the check is gone where Qt's
        // assertions are compiled out.
        Q_ASSERT(&commandRow(row.command) == &row); // the rows follow the enum
        // tr() searches the context pagewren::CommandTable, the same one the QT_TRANSLATE_NOOP
        // marks in the table name; a different context there would leave the caption untranslated.
        auto* action = new QAction(tr(row.caption), this);
        action->setObjectName(QString::fromLatin1(row.name));
        // Keeps the row's order, so Today gets Alt+Home first and Ctrl+T second; a row with two
        // empty slots gets an empty list.
        QList<QKeySequence> keys;
        for (QKeyCombination key : row.keys) {
            if (key != kNoKey)
                keys.append(QKeySequence(key));
        }
        // Shown beside the caption; only the open menu itself reacts to it.
        // The keys of the window arrive through runKey().
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        // Some platforms leave shortcuts out of context menus unless an action asks for them.
        action->setShortcutVisibleInContextMenu(true);
        actions_[indexOf(row.command)] = action;
    }
}

QAction* CommandTable::action(Command command) const
{
    return actions_[indexOf(command)];
}

// The part of bind() that needs no template, which keeps guarded() out of the header. With
// `receiver` as the connection's context, Qt drops the connection when the receiver is destroyed,
// so the pointer held in the handler is not used after that.
void CommandTable::connectTriggered(QAction* action, QObject* receiver,
                                    std::function<void()> handler)
{
    connect(action, &QAction::triggered, receiver,
            [handler = std::move(handler)] { guarded(handler); });
}

void CommandTable::listIn(DiaryEditor& editor) const
{
    const CommandRow* previous = nullptr;
    for (const CommandRow& row : kRows) {
        // Comparing with the row before puts no separator ahead of the first group or after the
        // last: five groups give four separators. The rows of a group must stay adjacent, or the
        // group would be split in the menu.
        if (previous && previous->group != row.group)
            editor.addContextSeparator();
        editor.addContextAction(action(row.command));
        previous = &row;
    }
}

bool CommandTable::runKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Alt+Left on the keypad thus counts as Alt+Left, while any other extra modifier prevents a
    // match.
    const QKeyCombination pressed(modifiers & ~Qt::KeypadModifier, static_cast<Qt::Key>(key));
    // Must come before the search: kNoKey also fills the empty slots, so an unknown key would
    // otherwise match the first row and trigger Save.
    if (pressed == kNoKey)
        return false; // a key Qt does not know is never a command's
    // The first match ends the search, so a key given to two rows would run only the earlier one.
    for (const CommandRow& row : kRows) {
        if (std::find(row.keys.begin(), row.keys.end(), pressed) != row.keys.end()) {
            action(row.command)->trigger();
            return true;
        }
    }
    return false;
}

} // namespace pagewren
