/*
 * Adds Export and Print to the editor's menu, starts spell checking, keeps a word count in the
 * Save button's tooltip and prints the selected day. The menu entries run the callbacks in parts_,
 * while printDay is a separate call that shows the dialog itself. Day and text are fetched through
 * callbacks at the moment of use, so no copy here can go stale.
 */
#include "ui/writing_help.h"

#include "storage/entry_export.h"
#include "ui/diary_document.h"
#include "ui/diary_editor.h"
#include "ui/handler_guard.h"
#include "ui/spell_checker.h"

#include <QAction>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>

WritingHelp::WritingHelp(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts))
{
    auto* exportAction = new QAction(QStringLiteral("Export\u2026"), this);
    exportAction->setObjectName(QStringLiteral("ExportAction"));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    auto* printAction = new QAction(QStringLiteral("Print\u2026"), this);
    printAction->setObjectName(QStringLiteral("PrintAction"));
    printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QAction* action : {exportAction, printAction}) {
        // Shown in the menu only: the key itself arrives through the key filter.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        parts_.editor->addContextAction(action);
    }
    connect(exportAction, &QAction::triggered, this,
            pagewren::guarded(this, &WritingHelp::exportClicked));
    connect(printAction, &QAction::triggered, this,
            pagewren::guarded(this, &WritingHelp::printClicked));

    new pagewren::SpellChecker(*parts_.editor); // the editor's child

    // Counting a long entry on every key would slow typing down.
    wordCountPause_.setSingleShot(true);
    wordCountPause_.setInterval(500);
    connect(&wordCountPause_, &QTimer::timeout, this,
            pagewren::guarded(this, &WritingHelp::updateWordCount));
}

void WritingHelp::exportClicked()
{
    parts_.openExport();
}

void WritingHelp::printClicked()
{
    parts_.print();
}

void WritingHelp::textChanged()
{
    // Starting a running timer restarts it: changes at 0, 300 and 600 ms lead to a single count at
    // 1100 ms.
    wordCountPause_.start();
}

void WritingHelp::updateWordCount()
{
    // A direct call makes a pending count needless, so it is cancelled.
    wordCountPause_.stop();
    const std::size_t words = pagewren::countWords(parts_.text());
    // Zero takes the plural, "0 words"; QLocale adds the digit grouping of the default locale.
    const QString count =
        words == 1 ? QStringLiteral("1 word")
                   : QStringLiteral("%1 words").arg(QLocale().toString(qulonglong(words)));
    parts_.saveButton->setToolTip(QStringLiteral("Save (Ctrl+S): ") + count);
}

// Builds a new document from the current day and text on each call; the caller owns it.
std::unique_ptr<QTextDocument> WritingHelp::dayDocument() const
{
    return pagewren::diaryDocument({{parts_.day(), parts_.text()}}, QString());
}

void WritingHelp::printDay()
{
    QPrinter printer;
    printer.setDocName(QString::fromStdString(pagewren::dateHeading(parts_.day())));
    QPrintDialog dialog(&printer, parts_.window);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The text is fetched only after the dialog is accepted, so cancelling builds nothing. The
    // temporary document lives until print returns.
    dayDocument()->print(&printer);
}
