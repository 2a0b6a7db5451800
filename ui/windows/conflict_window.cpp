/*
 * Puts a day's entry and another copy of it side by side and passes the user's choice to the
 * shown-day model. The constructor builds the controls, sizes and lays them out, then connects the
 * three buttons. Opening and choosing both end in showNext, which reads the conflict from the
 * model afresh and either fills the window or hides it. The three button handlers differ only in
 * the value they give to choose, so the window keeps no copy of the conflict beyond what its
 * controls display.
 */
#include "ui/windows/conflict_window.h"

#include "ui/desktop/ui_language.h"

#include "storage/file_io.h"
#include "ui/desktop/window_centring.h"
#include "ui/handler_guard.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Decodes the bytes as UTF-8 and turns each kind of line ending into \n, for display only; the
// model resolves a choice without getting this text back.
QString shownText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // The pairs go first: were lone \r replaced before them, "a\r\nb" would become "a\n\nb", with
    // an empty line the file does not have.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

ConflictWindow::ConflictWindow(pagewren::ShownDay& day, QWidget* parent)
    : SideWindow(parent, Qt::Window), day_(day)
{
    // The controls must exist before the next two calls, which use their pointers.
    createControls();
    applyDesignedGeometry();
    connectHandlers();
}

void ConflictWindow::createControls()
{
    setObjectName(QStringLiteral("ConflictWindow"));
    setWindowTitle(tr("Two copies of one day"));
    // Closing only hides the window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    entryLabel = new QLabel(this);
    entryLabel->setObjectName(QStringLiteral("entryLabel"));
    copyLabel = new QLabel(this);
    copyLabel->setObjectName(QStringLiteral("copyLabel"));
    for (QLabel* label : {entryLabel, copyLabel})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    entryText = new QPlainTextEdit(this);
    entryText->setObjectName(QStringLiteral("entryText"));
    entryText->setReadOnly(true);
    entryText->setAccessibleName(tr("This day's entry"));
    copyText = new QPlainTextEdit(this);
    copyText->setObjectName(QStringLiteral("copyText"));
    copyText->setReadOnly(true);
    copyText->setAccessibleName(tr("The other copy"));

    keepThisButton = new QPushButton(tr("Keep &this one"), this);
    keepThisButton->setObjectName(QStringLiteral("keepThisButton"));
    keepThisButton->setToolTip(
        tr("The entry stays as it is; the other copy becomes an earlier version (Ctrl+H)"));
    keepOtherButton = new QPushButton(tr("Keep the &other"), this);
    keepOtherButton->setObjectName(QStringLiteral("keepOtherButton"));
    keepOtherButton->setToolTip(
        tr("The other copy's text becomes the entry; the entry's text becomes an earlier version"));
    keepBothButton = new QPushButton(tr("Keep &both"), this);
    keepBothButton->setObjectName(QStringLiteral("keepBothButton"));
    keepBothButton->setToolTip(tr("The entry holds both texts, this one first, then the other"));
    for (QPushButton* button : {keepThisButton, keepOtherButton, keepBothButton})
        button->setAutoDefault(false);

    setTabOrder(entryText, copyText);
    setTabOrder(copyText, keepThisButton);
    setTabOrder(keepThisButton, keepOtherButton);
    setTabOrder(keepOtherButton, keepBothButton);
}

void ConflictWindow::applyDesignedGeometry()
{
    // Sized before layOut, which works from the current width and height.
    resize(kClientWidth, kClientHeight);
    pagewren::centreEachShowFromHidden(*this, pagewren::CentredBox::ClientArea);
    layOut();
}

void ConflictWindow::connectHandlers()
{
    using pagewren::guarded;
    connect(keepThisButton, &QPushButton::clicked, this, guarded(this, &ConflictWindow::keepThis));
    connect(keepOtherButton, &QPushButton::clicked, this,
            guarded(this, &ConflictWindow::keepOther));
    connect(keepBothButton, &QPushButton::clicked, this, guarded(this, &ConflictWindow::keepBoth));
}

// The entry on the left, the copy on the right, the choices below.
void ConflictWindow::layOut()
{
    const int w = width();
    const int h = height();
    // The 30 is two outer margins and the gap between the columns, 10 each. At width 760 both
    // columns are 365 wide and the right one starts at 385; at 761 the right one takes the odd
    // pixel.
    const int half = (w - 30) / 2;
    pagewren::place(*entryLabel, {10, 8, half, 36});
    pagewren::place(*copyLabel, {20 + half, 8, w - 30 - half, 36});
    // At height 440 the texts run from 48 to 394, and the buttons from 404 to 430.
    pagewren::place(*entryText, {10, 48, half, h - 94});
    pagewren::place(*copyText, {20 + half, 48, w - 30 - half, h - 94});
    const int buttonWidth = 130;
    pagewren::place(*keepThisButton, {10, h - 36, buttonWidth, 26});
    pagewren::place(*keepOtherButton, {20 + half, h - 36, buttonWidth, 26});
    pagewren::place(*keepBothButton, {w - 10 - buttonWidth, h - 36, buttonWidth, 26});
}

void ConflictWindow::openForShownDay()
{
    showNext();
    // showNext hides the window when the day has no other copy, so there may be nothing to focus.
    if (!isHidden())
        keepThisButton->setFocus();
}

void ConflictWindow::showNext()
{
    const std::optional<pagewren::ShownDay::ConflictTexts> conflict = day_.conflict();
    if (!conflict) {
        hide();
        return;
    }
    const QString day = day_.day().toString(QStringLiteral("yyyy-MM-dd"));
    setWindowTitle(tr("Two copies of %1").arg(day));
    entryLabel->setText(conflict->entryFrom.isEmpty()
                            ? tr("This day's entry: none")
                            : tr("This day's entry, saved %1").arg(conflict->entryFrom));
    QString other = tr("The other copy, saved %1").arg(conflict->copyFrom);
    // The count includes the copy on show, so three copies read "1 of 3".
    if (conflict->copies > 1)
        other += tr(" (1 of %1)").arg(conflict->copies);
    copyLabel->setText(other + QStringLiteral("\n") + conflict->copyName);
    // The label does not wrap, so a name wider than its column is cut off there; the tooltip has
    // it whole.
    copyLabel->setToolTip(conflict->copyName);
    entryText->setPlainText(shownText(conflict->entry));
    copyText->setPlainText(shownText(conflict->copy));
    pagewren::showInFront(*this);
}

// Only ChangedOnDisk is handled here; other errors pass on to the caller.
void ConflictWindow::choose(pagewren::ShownDay::ConflictChoice choice)
{
    try {
        day_.resolveConflict(choice);
    } catch (const pagewren::fileio::ChangedOnDisk&) {
        // Nothing was changed: the texts as they are now, to choose again.
        showNext();
        // Added after showNext, which sets the label anew, so the remark neither gets overwritten
        // nor piles up over repeated attempts.
        entryLabel->setText(entryLabel->text() +
                            tr("\nIt changed on disk meanwhile: compare again"));
        return;
    }
    showNext();
}

void ConflictWindow::keepThis()
{
    choose(pagewren::ShownDay::ConflictChoice::KeepThis);
}

void ConflictWindow::keepOther()
{
    choose(pagewren::ShownDay::ConflictChoice::KeepOther);
}

void ConflictWindow::keepBoth()
{
    choose(pagewren::ShownDay::ConflictChoice::KeepBoth);
}
