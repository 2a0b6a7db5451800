#include "ui/windows/day_view.h"

#include "day/translated.h"
#include "ui/command_table.h"
#include "ui/handler_guard.h"
#include "ui/widgets/diary_calendar.h"
#include "ui/widgets/diary_editor.h"
#include "ui/windows/conflict_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using pagewren::ShownDay;

// The notice's sentence, wrapped within the width the action button leaves
// it: the whole sentence is always shown, on a second line (or more, for a
// long error) where the editor is too narrow for one. The width it asks for
// is none, so that the button keeps its place at the right end.
class WrappedLabel final : public QLabel {
public:
    explicit WrappedLabel(QWidget* parent) : QLabel(parent)
    {
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
};

QString buttonTextOf(ShownDay::NoticeAction action)
{
    switch (action) {
    case ShownDay::NoticeAction::Discard:
        return DayView::tr("Discard");
    case ShownDay::NoticeAction::ShowOtherDay:
        return DayView::tr("Show");
    case ShownDay::NoticeAction::GoToToday:
        return DayView::tr("Go to today");
    case ShownDay::NoticeAction::ShowSetAside:
        return DayView::tr("Show it");
    case ShownDay::NoticeAction::CompareCopy:
        return DayView::tr("Compare");
    case ShownDay::NoticeAction::None:
        break;
    }
    return {};
}

// A warning box with `answers` as its buttons (nullptr for the standard Cancel); the last is the
// default and what Escape picks. Returns the index of the one clicked.
int askInABox(QWidget* window, const QString& text,
              std::initializer_list<std::pair<const char*, QMessageBox::ButtonRole>> answers)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pagewren"), text, QMessageBox::NoButton,
                    window);
    std::vector<QPushButton*> buttons;
    for (const auto& [caption, role] : answers)
        buttons.push_back(caption ? box.addButton(DayView::tr(caption), role)
                                  : box.addButton(QMessageBox::Cancel));
    box.setDefaultButton(buttons.back());
    box.setEscapeButton(buttons.back());
    box.exec();
    const auto clicked = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return static_cast<int>(std::min(clicked, buttons.end() - 1) - buttons.begin());
}

} // namespace

DayView::DayView(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts))
{
    askChangedOnDisk_ = [this](const QString& fileName) {
        return askChangedOnDiskInABox(fileName);
    };
    askDeletedOnDisk_ = [this](const QString& fileName) {
        return askDeletedOnDiskInABox(fileName);
    };
    confirmDelete_ = [this](const QString& question) {
        return QMessageBox::question(parts_.window, tr("Delete entry"), question,
                                     QMessageBox::Yes | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Yes;
    };
    day_ = std::make_unique<pagewren::ShownDay>(*this, parts_.diaryFolder, pagewren::kDraftFolder,
                                                this);
    day_->setObjectName(QStringLiteral("shownDay"));
    createNotice();

    using pagewren::guarded;
    connect(parts_.editor, &QPlainTextEdit::textChanged, day_.get(), &ShownDay::textEdited);
    connect(parts_.editor->document(), &QTextDocument::modificationChanged, this,
            &DayView::showUnsavedMark);
    connect(parts_.editor->document(), &QTextDocument::modificationChanged, day_.get(),
            guarded(day_.get(), &ShownDay::unsavedChanged));
    parts_.window->installEventFilter(this);
}

// The model goes first: its threads report to it, never to this view.
DayView::~DayView()
{
    delete conflictWindow_; // it works on the model
    day_.reset();
}

void DayView::createNotice()
{
    notice_ = new QFrame;
    notice_->setObjectName(QStringLiteral("DraftNotice"));
    notice_->setAutoFillBackground(true);
    // The tooltip colours are a pair made to be read together, whatever the
    // user picked for the window and the editor.
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    notice_->setPalette(palette);

    noticeText_ = new WrappedLabel(notice_);
    noticeText_->setObjectName(QStringLiteral("DraftNoticeText"));
    noticeButton_ = new QPushButton(notice_);
    noticeButton_->setObjectName(QStringLiteral("DraftNoticeAction"));
    noticeButton_->setAutoDefault(false);
    auto* layout = new QHBoxLayout(notice_);
    layout->setContentsMargins(6, 1, 2, 1);
    layout->addWidget(noticeText_, 1);
    layout->addWidget(noticeButton_);
    notice_->hide();
    parts_.editor->setFooter(notice_);
    connect(noticeButton_, &QPushButton::clicked, this,
            pagewren::guarded(this, &DayView::noticeClicked));

    discardAction_ = parts_.commands->action(pagewren::Command::DiscardUnsavedText);
    discardAction_->setEnabled(false);
    parts_.commands->bind(pagewren::Command::DiscardUnsavedText, day_.get(), &ShownDay::discard);
    compareAction_ = parts_.commands->action(pagewren::Command::CompareWithOtherCopy);
    compareAction_->setEnabled(false);
    parts_.commands->bind(pagewren::Command::CompareWithOtherCopy, this, &DayView::showConflict);
}

void DayView::setChangedOnDiskQuestion(std::function<ChangedOnDiskAnswer(const QString&)> ask)
{
    askChangedOnDisk_ = std::move(ask);
}

void DayView::setDeletedOnDiskQuestion(std::function<DeletedOnDiskAnswer(const QString&)> ask)
{
    askDeletedOnDisk_ = std::move(ask);
}

void DayView::setDeleteConfirmation(std::function<bool(const QString&)> confirm)
{
    confirmDelete_ = std::move(confirm);
}

// ---- the editor ----

// Collected from the lines' bytes the editor keeps (as loaded, or as encoded
// for the last draft): only the lines changed since are encoded.
std::string DayView::text()
{
    return parts_.editor->joinedText();
}

pagewren::SharedText DayView::snapshot()
{
    return parts_.editor->entrySnapshot();
}

std::int64_t DayView::cursor() const
{
    return parts_.editor->textCursor().position();
}

void DayView::showText(std::string text, bool unsaved, std::optional<std::int64_t> cursor)
{
    parts_.editor->setEntryText(std::move(text));
    parts_.editor->document()->setModified(unsaved);
    QTextCursor place(parts_.editor->document());
    const int end = parts_.editor->document()->characterCount() - 1;
    place.setPosition(cursor ? static_cast<int>(std::clamp<std::int64_t>(*cursor, 0, end)) : end);
    parts_.editor->setTextCursor(place);
    showUnsavedMark();
    parts_.textReplaced();
}

void DayView::replaceText(const std::string& text)
{
    parts_.editor->replaceEntryText(text);
}

bool DayView::unsaved() const
{
    return parts_.editor->document()->isModified();
}

// Setting the mark can leave the document as it was without a signal, so
// the captions are brought in line here as well.
void DayView::markSaved()
{
    parts_.editor->document()->setModified(false);
    showUnsavedMark();
    parts_.textReplaced();
}

// While the editor holds text that the day's file does not, the Save caption
// is bold. Loading, saving and undoing back clear it.
void DayView::showUnsavedMark()
{
    QFont font = parts_.saveButton->font();
    font.setBold(parts_.editor->document()->isModified());
    parts_.saveButton->setFont(font);
}

// ---- around the editor ----

void DayView::showDate(const QDate& date)
{
    parts_.showDate(date);
}

void DayView::markDraftDays(QSet<QDate> dates)
{
    parts_.calendar->setDraftDates(std::move(dates));
}

void DayView::markEntryDays()
{
    parts_.calendar->refreshEntryMarks();
}

void DayView::showNotice(const ShownDay::Notice& notice)
{
    noticeText_->setText(notice.text);
    noticeText_->setToolTip(notice.text);
    shownAction_ = notice.action;
    noticeButton_->setText(buttonTextOf(notice.action));
    noticeButton_->setVisible(notice.action != ShownDay::NoticeAction::None);
    notice_->setVisible(!notice.text.isEmpty());
    discardAction_->setEnabled(day_ && day_->canDiscard());
    compareAction_->setEnabled(day_ && day_->hasOtherCopy());
}

void DayView::noticeClicked()
{
    // A button that took another meaning under the pointer (Show, then
    // Discard of what it showed) does not take the second click of a double
    // click meant for the first.
    if (sinceClick_.isValid() && sinceClick_.elapsed() < QApplication::doubleClickInterval() &&
        shownAction_ != clickedAction_)
        return;
    sinceClick_.start();
    clickedAction_ = shownAction_;
    day_->noticeAction();
    // Counted from when the button shows its new meaning: a day that takes
    // long to load holds the second click back until then.
    sinceClick_.start();
}

void DayView::showConfirmation(const std::string& message)
{
    if (message.empty()) {
        parts_.confirmation->hide();
        return;
    }
    QLabel* label = parts_.confirmation;
    // Where the label starts in the left-to-right design; under a
    // right-to-left language it stands mirrored, its right edge there.
    const int windowWidth = parts_.window->width();
    const bool mirrored = label->layoutDirection() == Qt::RightToLeft;
    const int designedLeft = mirrored ? windowWidth - label->x() - label->width() : label->x();
    // The save's own confirmations come from storage, in English.
    label->setText(pagewren::errorText(message));
    label->setWordWrap(false);
    label->adjustSize();
    // A longer confirmation (a save that could not keep the earlier text as a
    // version) wraps within the column under Save instead of running past
    // the window's edge.
    const int column = windowWidth - designedLeft - 10;
    if (column > 0 && label->width() > column) {
        label->setWordWrap(true);
        label->resize(column, label->heightForWidth(column));
    }
    if (mirrored)
        label->move(windowWidth - designedLeft - label->width(), label->y());
    label->show();
}

// ---- questions ----

DayView::ChangedOnDiskAnswer DayView::askChangedOnDisk(const QString& fileName)
{
    return askChangedOnDisk_(fileName);
}

DayView::DeletedOnDiskAnswer DayView::askDeletedOnDisk(const QString& fileName)
{
    return askDeletedOnDisk_(fileName);
}

bool DayView::confirmDelete(const QString& question)
{
    return confirmDelete_(question);
}

DayView::ChangedOnDiskAnswer DayView::askChangedOnDiskInABox(const QString& fileName)
{
    const int answer = askInABox(parts_.window,
                                 tr("%1 was changed on disk after it was loaded, by another "
                                    "program or another diary.\n\nOverwrite it with the text in "
                                    "the editor, or load the file's text? Your text is kept as "
                                    "unsaved text either way.")
                                     .arg(fileName),
                                 {{QT_TR_NOOP("&Overwrite"), QMessageBox::DestructiveRole},
                                  {QT_TR_NOOP("&Load the file's text"), QMessageBox::AcceptRole},
                                  {nullptr, QMessageBox::RejectRole}});
    const ChangedOnDiskAnswer answers[] = {ChangedOnDiskAnswer::Overwrite,
                                           ChangedOnDiskAnswer::LoadFileText,
                                           ChangedOnDiskAnswer::Cancel};
    return answers[answer];
}

DayView::DeletedOnDiskAnswer DayView::askDeletedOnDiskInABox(const QString& fileName)
{
    const int answer = askInABox(parts_.window,
                                 tr("%1 was deleted on disk after it was loaded, by another "
                                    "program or another diary.\n\nSave it again with the text in "
                                    "the editor, or keep it deleted? Your text is kept as "
                                    "unsaved text either way.")
                                     .arg(fileName),
                                 {{QT_TR_NOOP("&Save it again"), QMessageBox::AcceptRole},
                                  {QT_TR_NOOP("&Keep it deleted"), QMessageBox::RejectRole}});
    return answer == 0 ? DeletedOnDiskAnswer::SaveAgain : DeletedOnDiskAnswer::KeepDeleted;
}

// ---- the window's events ----

bool DayView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parts_.window && day_) {
        switch (event->type()) {
        case QEvent::Hide:
            // Hidden to the tray, minimised, or on the way out: keep it now.
            day_->keepSoon();
            break;
        case QEvent::Show:
            pagewren::guarded([this] { day_->windowShown(); });
            break;
        case QEvent::WindowActivate:
            // A watcher can miss a change (a network mount): coming back to
            // the window looks again.
            pagewren::guarded([this] {
                day_->windowShown();
                day_->diskMayHaveChanged();
            });
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DayView::showConflict()
{
    if (!conflictWindow_)
        conflictWindow_ = new ConflictWindow(*day_, parts_.window);
    conflictWindow_->openForShownDay();
}
