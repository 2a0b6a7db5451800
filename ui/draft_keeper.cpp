#include "ui/draft_keeper.h"

#include "storage/entry_index.h"
#include "storage/entry_store.h"
#include "storage/file_error.h"
#include "storage/file_io.h"
#include "ui/diary_calendar.h"
#include "ui/diary_editor.h"
#include "ui/handler_guard.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>

namespace {

pagewren::EntryDate entryDateOf(const QDate& date)
{
    return {static_cast<std::uint16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
            static_cast<std::uint16_t>(date.day())};
}

// Dates and times in the notice read the same on every system.
QString dayText(const QDate& date)
{
    return QLocale::c().toString(date, QStringLiteral("d MMM yyyy"));
}

QString momentText(std::int64_t secondsSinceEpoch)
{
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch),
                                 QStringLiteral("d MMM yyyy HH:mm"));
}

std::int64_t now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// One line that ends in "..." where the editor is too narrow for it; the
// whole sentence is its tooltip.
class ElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QString shown =
            fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        painter.drawText(contentsRect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
};

} // namespace

DraftKeeper::DraftKeeper(Window window, std::string draftFolder, QObject* parent)
    : QObject(parent), window_(std::move(window)), store_(std::move(draftFolder)),
      today_([] { return QDate::currentDate(); })
{
    // The writer reports from its own thread; the answer is handled here, on
    // the UI thread, and dropped if the keeper is gone by then.
    writer_ = std::make_unique<pagewren::DraftWriter>(
        store_, [this](const std::string& entryPath, const std::optional<std::string>& failure) {
            QMetaObject::invokeMethod(
                this, [this, entryPath, failure] { writeDone(entryPath, failure); },
                Qt::QueuedConnection);
        });

    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &DraftKeeper::typingPaused);
    connect(window_.editor, &QPlainTextEdit::textChanged, this, &DraftKeeper::textChanged);
    connect(window_.editor->document(), &QTextDocument::modificationChanged, this,
            pagewren::guarded(this, &DraftKeeper::modificationChanged));
    window_.window->installEventFilter(this);
    createNotice();

    for (const pagewren::DraftNote& note : store_.list())
        known_[note.entryPath] = note.writtenAt;
}

DraftKeeper::~DraftKeeper()
{
    // Writes whatever is still waiting before the thread stops.
    writer_.reset();
}

void DraftKeeper::createNotice()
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

    noticeText_ = new ElidedLabel(notice_);
    noticeText_->setObjectName(QStringLiteral("DraftNoticeText"));
    noticeButton_ = new QPushButton(notice_);
    noticeButton_->setObjectName(QStringLiteral("DraftNoticeAction"));
    noticeButton_->setAutoDefault(false);
    auto* layout = new QHBoxLayout(notice_);
    layout->setContentsMargins(6, 1, 2, 1);
    layout->addWidget(noticeText_, 1);
    layout->addWidget(noticeButton_);
    notice_->hide();
    window_.editor->setFooter(notice_);
    connect(noticeButton_, &QPushButton::clicked, this,
            pagewren::guarded(this, &DraftKeeper::noticeActionClicked));

    discardAction_ = new QAction(QStringLiteral("Discard unsaved text"), this);
    discardAction_->setObjectName(QStringLiteral("DiscardUnsavedText"));
    discardAction_->setEnabled(false);
    window_.editor->addContextAction(discardAction_);
    connect(discardAction_, &QAction::triggered, this,
            pagewren::guarded(this, &DraftKeeper::discard));
}

void DraftKeeper::setClock(std::function<QDate()> today)
{
    today_ = std::move(today);
}

QDate DraftKeeper::today() const
{
    return today_();
}

bool DraftKeeper::editorModified() const
{
    return window_.editor->document()->isModified();
}

std::string DraftKeeper::pathOf(const QDate& date) const
{
    return pagewren::entryPath(window_.diaryFolder(), entryDateOf(date));
}

// The day a draft's entry path names in the diary folder in effect, or no
// date when it belongs to another folder.
QDate DraftKeeper::dateOf(const std::string& entryPath) const
{
    const std::string_view path = entryPath;
    const std::string_view monthPart = pagewren::fileio::folderOf(path);
    if (monthPart.size() < 2)
        return {};
    const std::string_view yearPart =
        pagewren::fileio::folderOf(monthPart.substr(0, monthPart.size() - 1));
    if (yearPart.size() < 2)
        return {};
    const std::string_view diaryPart =
        pagewren::fileio::folderOf(yearPart.substr(0, yearPart.size() - 1));
    const std::optional<pagewren::EntryDate> date = pagewren::entryDateOf(
        yearPart.substr(diaryPart.size(), yearPart.size() - diaryPart.size() - 1),
        monthPart.substr(yearPart.size(), monthPart.size() - yearPart.size() - 1),
        path.substr(monthPart.size()));
    if (!date || pagewren::entryPath(window_.diaryFolder(), *date) != entryPath)
        return {};
    return QDate(date->year, date->month, date->day);
}

// ---- typing ----

void DraftKeeper::textChanged()
{
    if (!inDay_)
        return; // a load, not typing
    if (keptAside_) {
        // The shown file is being edited: this text is the day's unsaved
        // text from now on.
        keptAside_ = false;
        updateNotice();
    }
    if (!unkeptSince_.isValid())
        unkeptSince_.start();
    // A pause of a second, but never later than kLongestWaitMs after the
    // first change that is not kept yet: a SIGKILL loses at most that, plus
    // the write.
    const qint64 left = kLongestWaitMs - unkeptSince_.elapsed();
    pause_.start(static_cast<int>(std::clamp<qint64>(left, 0, kTypingPauseMs)));
}

void DraftKeeper::typingPaused()
{
    unkeptSince_.invalidate();
    if (!inDay_ || !editorModified())
        return;
    known_[dayPath_] = now();
    writer_->post(dayPath_, window_.editor->entrySnapshot());
    refreshMarks();
}

void DraftKeeper::keepSoon()
{
    pause_.stop();
    typingPaused();
}

void DraftKeeper::writeDone(const std::string& entryPath, const std::optional<std::string>& failure)
{
    if (failure) {
        failure_ = QStringLiteral("Unsaved text could not be kept aside (%1): save it to keep it.")
                       .arg(QString::fromStdString(*failure));
        relistDrafts();
    } else if (!failure_.isEmpty() && entryPath == dayPath_) {
        failure_.clear();
    }
    updateNotice();
}

// The text is the saved entry again: saved, undone back, or discarded.
void DraftKeeper::modificationChanged(bool modified)
{
    discardAction_->setEnabled(modified && inDay_);
    if (!inDay_)
        return; // a load replaces the text
    if (!modified) {
        pause_.stop();
        unkeptSince_.invalidate();
        writer_->cancel(dayPath_);
        store_.remove(dayPath_);
        known_.erase(dayPath_);
        restoredFrom_.reset();
        staleDay_ = false;
        failure_.clear();
        // A save after the diary folder changed went to the new folder.
        dayPath_ = pathOf(day_);
        refreshMarks();
    }
    updateNotice();
}

// ---- days ----

void DraftKeeper::keepNow()
{
    pause_.stop();
    unkeptSince_.invalidate();
    if (inDay_ && editorModified()) {
        const std::string text = window_.editor->joinedText();
        writer_->cancel(dayPath_);
        try {
            store_.write(dayPath_, text);
        } catch (const pagewren::FileError& error) {
            throw pagewren::FileError("Unsaved text could not be kept aside (" +
                                      std::string(error.what()) +
                                      "). It is still in the editor: save it or discard it first");
        }
        known_[dayPath_] = now();
    }
    writer_->finish();
}

void DraftKeeper::switchDay()
{
    const QDate target = window_.calendar->selectedDate();
    if (inDay_) {
        try {
            keepNow();
        } catch (...) {
            // The text stays with its own day: a save now must not put it
            // into another day's file.
            window_.putCalendarBack(day_);
            throw;
        }
    }
    inDay_ = false;
    restoredFrom_.reset();
    staleDay_ = false;
    keptAside_ = false;
    failure_.clear();
    otherDays_ = 0;
    lastToday_ = today();
    try {
        window_.loadSelectedDay();
    } catch (...) {
        enterDay(target); // its draft shows even when the file cannot be read
        throw;
    }
    enterDay(target);
}

void DraftKeeper::reloadSavedEntry()
{
    if (!inDay_ || editorModified())
        return;
    // A draft kept aside stays aside: the editor goes on showing the file.
    const bool keptAside = keptAside_;
    loadDayAgain(!keptAside);
    keptAside_ = keptAside;
    updateNotice();
}

void DraftKeeper::showSavedEntryKeepingDraft()
{
    if (!inDay_)
        return;
    keepNow();
    loadDayAgain(false);
    keptAside_ = known_.count(dayPath_) > 0;
    discardAction_->setEnabled(false);
    refreshMarks();
    updateNotice();
}

// Loads the day's file again without keeping anything first; with
// `bringBackDraft`, the day's draft (if any) is shown instead of it.
void DraftKeeper::loadDayAgain(bool bringBackDraft)
{
    pause_.stop();
    unkeptSince_.invalidate();
    inDay_ = false;
    restoredFrom_.reset();
    keptAside_ = false;
    failure_.clear();
    try {
        window_.loadSelectedDay();
    } catch (...) {
        enterDay(day_); // its draft shows even when the file cannot be read
        throw;
    }
    if (bringBackDraft) {
        enterDay(day_);
        return;
    }
    inDay_ = true;
    updateNotice();
}

void DraftKeeper::enterDay(const QDate& date)
{
    day_ = date;
    dayPath_ = pathOf(date);
    std::optional<pagewren::Draft> draft;
    try {
        draft = store_.read(dayPath_);
    } catch (const pagewren::FileError& error) {
        failure_ = QStringLiteral("Unsaved text of this day could not be read (%1).")
                       .arg(QString::fromStdString(error.what()));
    }
    if (draft && draft->text == window_.editor->entryText()) {
        // Saved meanwhile (by another program, or before a crash): nothing is unsaved.
        store_.remove(dayPath_);
        known_.erase(dayPath_);
        draft.reset();
    }
    if (draft) {
        window_.editor->setEntryText(std::move(draft->text));
        window_.editor->document()->setModified(true);
        restoredFrom_ = draft->writtenAt;
        known_[dayPath_] = draft->writtenAt;
    }
    inDay_ = true;
    discardAction_->setEnabled(editorModified());

    if (firstDay_) {
        // At start, point at the other days that hold unsaved text.
        firstDay_ = false;
        std::int64_t newest = 0;
        for (const auto& [path, writtenAt] : known_) {
            const QDate other = dateOf(path);
            if (!other.isValid() || other == day_)
                continue;
            ++otherDays_;
            if (!newestOtherDay_.isValid() || writtenAt > newest) {
                newest = writtenAt;
                newestOtherDay_ = other;
            }
        }
    }
    refreshMarks();
    updateNotice();
}

void DraftKeeper::discard()
{
    if (!inDay_)
        return;
    pause_.stop();
    unkeptSince_.invalidate();
    writer_->cancel(dayPath_);
    store_.remove(dayPath_);
    known_.erase(dayPath_);
    inDay_ = false;
    restoredFrom_.reset();
    staleDay_ = false;
    keptAside_ = false;
    failure_.clear();
    try {
        window_.loadSelectedDay();
    } catch (...) {
        enterDay(day_);
        throw;
    }
    enterDay(day_);
}

void DraftKeeper::diaryFolderChanged()
{
    refreshMarks();
}

// ---- a new day while running ----

bool DraftKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.window) {
        switch (event->type()) {
        case QEvent::Hide:
            // Hidden to the tray, minimised, or on the way out: keep it now.
            keepSoon();
            break;
        case QEvent::Show:
        case QEvent::WindowActivate:
            pagewren::guarded([this] { checkForNewDay(); });
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The window held today and the date moved on (midnight, a wake from suspend,
// a night in the tray): an untouched editor moves to the new today; unsaved
// text stays where it belongs, and the notice says the day is not today.
void DraftKeeper::checkForNewDay()
{
    const QDate current = today();
    if (!lastToday_.isValid() || current == lastToday_)
        return;
    if (!inDay_ || day_ != lastToday_) {
        lastToday_ = current; // the user had picked another day: leave it
        return;
    }
    if (editorModified()) {
        staleDay_ = true; // asked again at the next show, once the text is saved
        updateNotice();
        return;
    }
    window_.pickDay(current);
}

// ---- notice and marks ----

void DraftKeeper::relistDrafts()
{
    known_.clear();
    for (const pagewren::DraftNote& note : store_.list())
        known_[note.entryPath] = note.writtenAt;
    if (inDay_ && editorModified() && failure_.isEmpty())
        known_[dayPath_] = now();
    refreshMarks();
}

void DraftKeeper::refreshMarks()
{
    QSet<QDate> dates;
    for (const auto& entry : known_) {
        const QDate date = dateOf(entry.first);
        if (date.isValid())
            dates.insert(date);
    }
    window_.calendar->setDraftDates(std::move(dates));
}

void DraftKeeper::updateNotice()
{
    QString text;
    NoticeAction action = NoticeAction::None;
    const bool modified = inDay_ && editorModified();
    if (!failure_.isEmpty()) {
        text = failure_;
    } else if (staleDay_ && modified) {
        text = QStringLiteral("This is %1, not today; its text is not saved.").arg(dayText(day_));
        action = NoticeAction::GoToToday;
    } else if (keptAside_ && !modified) {
        text = QStringLiteral("Your unsaved text of this day is kept aside; changing this text "
                              "replaces it");
        action = NoticeAction::ShowKeptText;
    } else if (restoredFrom_ && modified) {
        text = QStringLiteral("Unsaved text from %1 (not in the diary until you save)")
                   .arg(momentText(*restoredFrom_));
        action = NoticeAction::Discard;
    } else if (otherDays_ == 1) {
        text = QStringLiteral("Unsaved text on %1").arg(dayText(newestOtherDay_));
        action = NoticeAction::ShowOtherDay;
    } else if (otherDays_ > 1) {
        text = QStringLiteral("Unsaved text on %1 other days").arg(otherDays_);
        action = NoticeAction::ShowOtherDay;
    }
    noticeAction_ = action;
    noticeText_->setText(text);
    noticeText_->setToolTip(text);
    switch (action) {
    case NoticeAction::Discard:
        noticeButton_->setText(QStringLiteral("Discard"));
        break;
    case NoticeAction::ShowOtherDay:
        noticeButton_->setText(QStringLiteral("Show"));
        break;
    case NoticeAction::GoToToday:
        noticeButton_->setText(QStringLiteral("Go to today"));
        break;
    case NoticeAction::ShowKeptText:
        noticeButton_->setText(QStringLiteral("Show it"));
        break;
    case NoticeAction::None:
        break;
    }
    noticeButton_->setVisible(action != NoticeAction::None);
    notice_->setVisible(!text.isEmpty());
}

void DraftKeeper::noticeActionClicked()
{
    switch (noticeAction_) {
    case NoticeAction::Discard:
        discard();
        break;
    case NoticeAction::ShowOtherDay:
        window_.pickDay(newestOtherDay_);
        break;
    case NoticeAction::GoToToday:
        window_.pickDay(today());
        break;
    case NoticeAction::ShowKeptText:
        loadDayAgain(true);
        break;
    case NoticeAction::None:
        break;
    }
}
