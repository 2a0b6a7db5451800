/*
 * Compares the diary folder in the settings with the one last settled on, and when they differ and
 * the old one holds entries, asks whether to move them, start empty or go back. folderShown() sets
 * the baseline and has to run before settle() can offer anything. settle() takes the answer from a
 * replaceable question function and runs the move itself, behind a progress dialog. Going back, by
 * choice or after a failed move, resets both the baseline and the window's field.
 */
#include "ui/windows/folder_move_offer.h"

#include "day/translated.h"

#include "storage/diary_move.h"
#include "storage/file_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

FolderMoveOffer::FolderMoveOffer(QWidget& window, pagewren::AppSettings& settings,
                                 std::function<void(const std::string&)> setFolder,
                                 std::string draftFolder)
    : QObject(&window), window_(window), settings_(settings), setFolder_(std::move(setFolder)),
      draftFolder_(std::move(draftFolder))
{
    ask_ = [this](const QString& from, const QString& to) { return askInABox(from, to); };
}

void FolderMoveOffer::setQuestion(Question ask)
{
    ask_ = std::move(ask);
}

void FolderMoveOffer::setBeforeMove(std::function<void()> beforeMove)
{
    beforeMove_ = std::move(beforeMove);
}

void FolderMoveOffer::folderShown()
{
    settled_ = settings_.DiaryFolder;
    shown_ = true;
}

bool FolderMoveOffer::settle()
{
    // A copy, since settled_ is overwritten before the question is asked. With A settled and B in
    // the settings, "start empty" leaves B settled, so the next call finds no change and returns
    // false.
    const std::string before = settled_;
    const std::string now = settings_.DiaryFolder;
    if (!shown_ || now == before)
        return false;
    // Settled first: the question's own event loop may close the window,
    // which must not ask a second time.
    settled_ = now;
    if (!pagewren::diaryHasEntries(before))
        return false;
    switch (ask_(QString::fromStdString(before), QString::fromStdString(now))) {
    case Answer::LeaveAsIs:
        // The baseline goes back along with the field, so choosing the same new folder later asks
        // again.
        settled_ = before;
        setFolder_(before);
        return false;
    case Answer::StartEmpty:
        return false;
    case Answer::Move:
        move(before, now);
        return true;
    }
    return false;
}

void FolderMoveOffer::move(const std::string& from, const std::string& to)
{
    // The null button text leaves out Cancel, so the user cannot stop a move halfway. The range 0
    // to 0 shows a busy bar until the first progress report brings a total.
    QProgressDialog progress(tr("Moving the entries\u2026"), QString(), 0, 0, &window_);
    progress.setWindowTitle(QStringLiteral("Pagewren"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    try {
        // Inside the try, so that a FileError from this step also puts the old folder back.
        if (beforeMove_)
            beforeMove_();
        pagewren::moveDiary(from, to, pagewren::DraftStore(draftFolder_),
                            [&progress](std::size_t done, std::size_t total) {
                                progress.setMaximum(static_cast<int>(total));
                                progress.setValue(static_cast<int>(done));
                            });
    } catch (const pagewren::FileError& error) {
        const std::string reason = error.what();
        // Everything is in the new folder; only an old copy stayed behind.
        if (reason.starts_with("Moved,"))
            throw;
        settled_ = from;
        setFolder_(from);
        throw pagewren::FileError(tr("The entries could not be moved to %1: %2. Nothing was moved; "
                                     "the diary stays in %3.")
                                      .arg(QString::fromStdString(to), pagewren::errorText(reason),
                                           QString::fromStdString(from))
                                      .toStdString());
    }
}

FolderMoveOffer::Answer FolderMoveOffer::askInABox(const QString& from, const QString& to)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Pagewren"),
                    tr("The diary folder %1 holds entries.\n\nMove them, their "
                       "earlier versions and their unsaved text to %2?")
                        .arg(from, to),
                    QMessageBox::NoButton, &window_);
    QPushButton* moveButton = box.addButton(tr("&Move them"), QMessageBox::AcceptRole);
    QPushButton* emptyButton =
        box.addButton(tr("&Start empty there"), QMessageBox::DestructiveRole);
    QPushButton* leaveButton = box.addButton(tr("&Leave as it was"), QMessageBox::RejectRole);
    box.setDefaultButton(moveButton);
    // Escape or closing the box counts as leaving things as they were, so dismissing the question
    // never moves entries or switches folders.
    box.setEscapeButton(leaveButton);
    box.exec();
    if (box.clickedButton() == moveButton)
        return Answer::Move;
    if (box.clickedButton() == emptyButton)
        return Answer::StartEmpty;
    return Answer::LeaveAsIs;
}
