#include "day/shown_day.h"

#include "day/day_date.h"
#include "day/translated.h"

#include "storage/conflict_copies.h"
#include "storage/entry_index.h"
#include "storage/entry_store.h"
#include "storage/entry_versions.h"
#include "storage/file_error.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace pagewren {
namespace {

// Dates and times in the notice: month names in the language of the
// windows, in the order its translators chose (English: "5 Oct 2026").
QString dayText(const QDate& date)
{
    return uiLocale().toString(date, ShownDay::tr("d MMM yyyy", "date in a notice"));
}

QString momentText(std::int64_t secondsSinceEpoch)
{
    return uiLocale().toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch),
                               ShownDay::tr("d MMM yyyy HH:mm", "date and time in a notice"));
}

// Whether two stamps are the same bytes of the same file. The change time
// is left out: a file renamed over another changes the other's.
bool sameFileVersion(const fileio::FileStamp& a, const fileio::FileStamp& b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

QString fileNameOf(const QDate& date)
{
    return QString::fromStdString(entryFileName(toEntryDate(date)));
}

// The text set aside by "Load the file's text" lives in a draft of its own,
// named after the day's file with this before ".txt".
constexpr std::string_view kSetAsideMark = " set aside";

// What the entry store reads and writes through: the model's view.
class SaveView final : public EntryView {
public:
    explicit SaveView(ShownDay::View& view) : view_(view) {}
    void clearText() override { view_.showText({}, false, std::nullopt); }
    void setLoadedText(std::string text) override
    {
        view_.showText(std::move(text), false, std::nullopt);
    }
    std::string text() const override { return view_.text(); }
    SharedText textPieces() const override { return view_.snapshot(); }
    void hideSaveConfirmation() override { view_.showConfirmation({}); }
    void showSaveConfirmation(const std::string& message) override
    {
        message_ = message;
        view_.showConfirmation(message);
    }
    const std::string& message() const { return message_; }

private:
    ShownDay::View& view_;
    std::string message_;
};

// A save of a text the editor does not hold (a conflict's choice), with the
// confirmation shown in the window.
class TextToSave final : public EntryView {
public:
    TextToSave(ShownDay::View& view, std::string text) : view_(view), text_(std::move(text)) {}
    void clearText() override {}
    void setLoadedText(std::string) override {}
    std::string text() const override { return text_; }
    void hideSaveConfirmation() override { view_.showConfirmation({}); }
    void showSaveConfirmation(const std::string& message) override
    {
        view_.showConfirmation(message);
    }

private:
    ShownDay::View& view_;
    std::string text_;
};

// The line break a text already uses; a text without one gets the break a
// save writes.
std::string_view lineBreakOf(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos || text.substr(at, 2) == "\r\n")
        return "\r\n";
    return text[at] == '\n' ? "\n" : "\r";
}

// The entry, an empty line, then the copy: both texts whole, in one entry.
std::string joinedTexts(const std::string& entry, const std::string& copy)
{
    if (entry.empty())
        return copy;
    if (copy.empty())
        return entry;
    const std::string_view lineBreak = lineBreakOf(entry);
    return entry + std::string(lineBreak) + std::string(lineBreak) + copy;
}

} // namespace

ShownDay::ShownDay(View& view, std::function<std::string()> diaryFolder, std::string draftFolder,
                   QObject* parent)
    : QObject(parent), view_(view), diaryFolder_(std::move(diaryFolder)),
      store_(std::move(draftFolder)), today_([] { return QDate::currentDate(); }),
      now_([] { return QDateTime::currentSecsSinceEpoch(); })
{
    // The writer reports from its own thread; the answer is handled here, on
    // the UI thread, and dropped if the model is gone by then.
    writer_ = std::make_unique<DraftWriter>(
        store_, [this](const std::string& entryPath, const std::optional<std::string>& failure) {
            QMetaObject::invokeMethod(
                this, [this, entryPath, failure] { writeDone(entryPath, failure); },
                Qt::QueuedConnection);
        });
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &ShownDay::typingPaused);

    // Another program may change the shown entry (a sync tool, a script).
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &ShownDay::diskMayHaveChanged);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &ShownDay::diskMayHaveChanged);

    for (const DraftNote& note : store_.list())
        known_[note.entryPath] = note.writtenAt;
}

ShownDay::~ShownDay()
{
    stopping_ = true;
    if (follower_.joinable())
        follower_.join();
    // Writes whatever is still waiting before the thread stops.
    writer_.reset();
}

void ShownDay::setClock(std::function<QDate()> today, std::function<std::int64_t()> now)
{
    today_ = std::move(today);
    if (now)
        now_ = std::move(now);
}

QDate ShownDay::today() const
{
    return today_();
}

std::string ShownDay::pathOf(const QDate& date) const
{
    return entryPath(diaryFolder_(), toEntryDate(date));
}

std::string ShownDay::setAsidePathOf(const QDate& date) const
{
    std::string path = pathOf(date);
    path.insert(path.size() - 4, kSetAsideMark); // before ".txt"
    return path;
}

// The day a draft's entry path (or set-aside path) names in the diary folder
// in effect, or no date when it belongs to another folder.
QDate ShownDay::dateOf(const std::string& draftPath) const
{
    std::string path = draftPath;
    const std::size_t mark = path.rfind(kSetAsideMark);
    if (mark != std::string::npos && mark + kSetAsideMark.size() + 4 == path.size())
        path.erase(mark, kSetAsideMark.size());
    const std::string_view whole = path;
    const std::string_view monthPart = fileio::folderOf(whole);
    if (monthPart.size() < 2)
        return {};
    const std::string_view yearPart = fileio::folderOf(monthPart.substr(0, monthPart.size() - 1));
    if (yearPart.size() < 2)
        return {};
    const std::string_view diaryPart = fileio::folderOf(yearPart.substr(0, yearPart.size() - 1));
    const std::optional<EntryDate> date =
        entryDateOf(yearPart.substr(diaryPart.size(), yearPart.size() - diaryPart.size() - 1),
                    monthPart.substr(yearPart.size(), monthPart.size() - yearPart.size() - 1),
                    whole.substr(monthPart.size()));
    if (!date || entryPath(diaryFolder_(), *date) != path)
        return {};
    return toQDate(*date);
}

ShownDay::TextState ShownDay::state() const
{
    return inDay_ && view_.unsaved() ? TextState::Unsaved : TextState::Saved;
}

bool ShownDay::canDiscard() const
{
    return inDay_ && (view_.unsaved() || setAside_);
}

DraftOrigin ShownDay::originOfText() const
{
    return {base_, view_.cursor()};
}

// ---- typing ----

void ShownDay::textEdited()
{
    if (!inDay_)
        return; // a load, not typing
    if (!unkeptSince_.isValid())
        unkeptSince_.start();
    // A pause of a second, but never later than kLongestWaitMs after the
    // first change that is not kept yet: a SIGKILL loses at most that, plus
    // the write.
    const qint64 left = kLongestWaitMs - unkeptSince_.elapsed();
    pause_.start(static_cast<int>(std::clamp<qint64>(left, 0, kTypingPauseMs)));
}

void ShownDay::typingPaused()
{
    unkeptSince_.invalidate();
    if (state() != TextState::Unsaved)
        return;
    known_[path_] = now_();
    writer_->post(path_, view_.snapshot(), originOfText());
    refreshMarks();
}

void ShownDay::keepSoon()
{
    pause_.stop();
    typingPaused();
}

void ShownDay::writeDone(const std::string& entryPath, const std::optional<std::string>& failure)
{
    if (failure) {
        failure_ = tr("Unsaved text could not be kept aside (%1): save it to keep it.")
                       .arg(errorText(*failure));
        relistDrafts();
    } else if (!failure_.isEmpty() && entryPath == path_) {
        failure_.clear();
    }
    updateNotice();
}

// The text is the saved entry again (saved, undone back, discarded), or
// unsaved again (typed, undone forward).
void ShownDay::unsavedChanged(bool unsaved)
{
    if (!inDay_)
        return; // a load replaces the text
    if (!unsaved)
        forgetDraft();
    updateNotice();
}

void ShownDay::forgetDraft()
{
    pause_.stop();
    unkeptSince_.invalidate();
    writer_->cancel(path_);
    store_.remove(path_);
    known_.erase(path_);
    restoredFrom_.reset();
    restoredChanged_ = false;
    staleDay_ = false;
    newerOnDisk_ = false;
    deletedElsewhere_ = false;
    failure_.clear();
    refreshMarks();
}

// ---- days ----

void ShownDay::keepNow()
{
    pause_.stop();
    unkeptSince_.invalidate();
    if (state() == TextState::Unsaved) {
        const SharedText text = view_.snapshot();
        writer_->cancel(path_);
        try {
            store_.write(path_, text, originOfText());
        } catch (const FileError& error) {
            throw FileError(tr("Unsaved text could not be kept aside (%1). It is still in the "
                               "editor: save it or discard it first")
                                .arg(errorText(error.what()))
                                .toStdString());
        }
        known_[path_] = now_();
    }
    writer_->finish();
}

void ShownDay::goTo(const QDate& date)
{
    view_.showDate(date);
    show(date);
}

void ShownDay::show(const QDate& date)
{
    if (inDay_) {
        try {
            keepNow();
        } catch (...) {
            // The text stays with its own day: a save now must not put it
            // into another day's file.
            view_.showDate(day_);
            throw;
        }
    }
    staleDay_ = false;
    otherDays_ = 0;
    lastToday_ = today();
    loadDay(date);
}

// Reads the day's file, then shows its draft or the file. A file that cannot
// be read leaves the editor empty (its draft shows all the same), and the
// error leaves once the day is entered.
void ShownDay::loadDay(const QDate& date)
{
    pause_.stop();
    unkeptSince_.invalidate();
    inDay_ = false;
    ++followTicket_; // a read for the day left is dropped
    day_ = date;
    path_ = pathOf(date);
    view_.showConfirmation({});
    fileio::FileStamp stamp;
    std::optional<std::string> text;
    try {
        text = readEntryText(path_, &stamp);
    } catch (...) {
        // Until a read succeeds the editor holds none of the file's text: a
        // save asks first.
        lookedAt_ = fileio::stampOf(path_);
        enterDay(date, std::string(), fileio::FileStamp{});
        watchShownEntry();
        // A writer's lock goes: the text shows once it can be read.
        startFollow();
        throw;
    }
    lookedAt_ = stamp;
    enterDay(date, std::move(text), stamp);
    watchShownEntry();
}

void ShownDay::enterDay(const QDate& date, std::optional<std::string> fileText,
                        const fileio::FileStamp& stamp)
{
    day_ = date;
    path_ = pathOf(date);
    base_ = stamp;
    restoredFrom_.reset();
    restoredChanged_ = false;
    newerOnDisk_ = false;
    deletedElsewhere_ = false;
    followFailed_ = false;
    failure_.clear();
    std::optional<Draft> draft;
    try {
        draft = store_.read(path_);
    } catch (const FileError& error) {
        failure_ =
            tr("Unsaved text of this day could not be read (%1).").arg(errorText(error.what()));
    }
    const std::string shownFile = fileText.value_or(std::string());
    if (draft && draft->text == shownFile) {
        // Saved meanwhile (by another program, or before a crash): nothing is unsaved.
        store_.remove(path_);
        known_.erase(path_);
        draft.reset();
    }
    if (draft) {
        restoredFrom_ = draft->writtenAt;
        known_[path_] = draft->writtenAt;
        // A save compares with the file the text was typed over; drafts
        // that do not record it count as typed over the file as it is.
        if (draft->origin.typedAgainst && *draft->origin.typedAgainst != stamp) {
            base_ = *draft->origin.typedAgainst;
            restoredChanged_ = true;
            deletedElsewhere_ = base_.exists && !stamp.exists;
        }
        const std::optional<std::int64_t> cursor = draft->origin.cursor;
        view_.showText(std::move(draft->text), true, cursor);
    } else {
        view_.showText(fileText.value_or(std::string()), false, std::nullopt);
    }
    setAside_ = false;
    try {
        setAside_ = store_.read(setAsidePathOf(date)).has_value();
    } catch (const FileError&) {
        setAside_ = true; // there, though unreadable now: still offered
    }
    inDay_ = true;
    holdLoadedFile();
    relistCopies();

    if (firstDay_) {
        // At start, point at the other days that hold unsaved text.
        firstDay_ = false;
        std::int64_t newest = 0;
        QSet<QDate> others;
        for (const auto& [path, writtenAt] : known_) {
            const QDate other = dateOf(path);
            if (!other.isValid() || other == day_)
                continue;
            others.insert(other);
            if (!newestOtherDay_.isValid() || writtenAt > newest) {
                newest = writtenAt;
                newestOtherDay_ = other;
            }
        }
        otherDays_ = static_cast<int>(others.size());
    }
    refreshMarks();
    updateNotice();
}

// The file's text replaces the editor's without keeping anything first.
void ShownDay::showFileText(std::string text, const fileio::FileStamp& stamp)
{
    inDay_ = false;
    view_.showText(std::move(text), false, std::nullopt);
    base_ = stamp;
    lookedAt_ = stamp;
    followFailed_ = false;
    newerOnDisk_ = false;
    inDay_ = true;
    holdLoadedFile();
    updateNotice();
}

// ---- save, discard, delete, restore ----

void ShownDay::save()
{
    const std::string path = pathOf(day_);
    // A file the editor's text did not come from (another diary folder's day,
    // since the folder changed) has not been seen either.
    std::optional<fileio::FileStamp> expected = path == path_ ? base_ : fileio::FileStamp{};
    if (expected->exists && !fileio::stampOf(path).exists) {
        // The text is safe on disk before the question.
        keepNow();
        switch (view_.askDeletedOnDisk(fileNameOf(day_))) {
        case DeletedOnDiskAnswer::SaveAgain:
            expected = fileio::FileStamp{};
            break;
        case DeletedOnDiskAnswer::KeepDeleted:
            return;
        }
    }
    for (;;) {
        try {
            saveOnce(expected);
            return;
        } catch (const fileio::ChangedOnDisk& changed) {
            keepNow();
            switch (view_.askChangedOnDisk(fileNameOf(day_))) {
            case ChangedOnDiskAnswer::Overwrite:
                expected = changed.current(); // asked again if it changes once more
                continue;
            case ChangedOnDiskAnswer::LoadFileText:
                setTextAside();
                return;
            case ChangedOnDiskAnswer::Cancel:
                return;
            }
            return;
        }
    }
}

// One try; throws ChangedOnDisk when the file is not `expected`.
void ShownDay::saveOnce(const std::optional<fileio::FileStamp>& expected)
{
    SaveView saving(view_);
    const fileio::FileStamp saved = saveEntry(diaryFolder_(), toEntryDate(day_), saving, expected);
    path_ = pathOf(day_);
    base_ = saved;
    lookedAt_ = saved;
    followFailed_ = false;
    newerOnDisk_ = false;
    holdLoadedFile();
    view_.markSaved(); // the draft goes with the unsaved mark
    forgetDraft();
    watchShownEntry();
    view_.markEntryDays();
    if (lastToday_.isValid() && day_ == lastToday_ && today() != lastToday_) {
        // The text was typed on a day the date has left behind: it went to
        // that day's file, and what is typed next belongs to today.
        goTo(today());
        view_.showConfirmation(saving.message());
        return;
    }
    updateNotice();
}

// "Load the file's text": the editor's text moves to the day's set-aside
// draft, where no later typing replaces it, and the file's text shows.
void ShownDay::setTextAside()
{
    fileio::FileStamp stamp;
    std::optional<std::string> fileText = readEntryText(path_, &stamp);
    store_.write(setAsidePathOf(day_), view_.text(), originOfText());
    forgetDraft();
    setAside_ = true;
    known_[setAsidePathOf(day_)] = now_();
    showFileText(fileText.value_or(std::string()), stamp);
    refreshMarks();
    updateNotice();
}

// The set-aside text comes into the editor as one undoable edit; unsaved
// text it replaces takes its place aside, so that neither is lost.
void ShownDay::bringBackSetAside()
{
    const std::string setAsidePath = setAsidePathOf(day_);
    std::optional<Draft> kept = store_.read(setAsidePath);
    if (!kept) {
        setAside_ = false;
        known_.erase(setAsidePath);
        refreshMarks();
        updateNotice();
        return;
    }
    if (state() == TextState::Unsaved) {
        store_.write(setAsidePath, view_.text(), originOfText());
        known_[setAsidePath] = now_();
    } else {
        store_.remove(setAsidePath);
        known_.erase(setAsidePath);
        setAside_ = false;
    }
    view_.replaceText(kept->text);
    keepSoon();
    refreshMarks();
    updateNotice();
}

void ShownDay::discard()
{
    if (!inDay_)
        return;
    if (state() == TextState::Saved) {
        if (setAside_) {
            store_.remove(setAsidePathOf(day_));
            known_.erase(setAsidePathOf(day_));
            setAside_ = false;
            refreshMarks();
            updateNotice();
        }
        return;
    }
    fileio::FileStamp stamp;
    const std::optional<std::string> fileText = readEntryText(path_, &stamp);
    // One edit: Undo brings the discarded text back as unsaved text.
    inDay_ = false;
    view_.replaceText(fileText.value_or(std::string()));
    view_.markSaved();
    inDay_ = true;
    base_ = stamp;
    lookedAt_ = stamp;
    holdLoadedFile();
    forgetDraft();
    updateNotice();
}

void ShownDay::deleteEntry()
{
    const EntryDate day = toEntryDate(day_);
    const QString name = fileNameOf(day_);
    const bool unsaved = state() == TextState::Unsaved;
    if (!fileio::stampOf(pathOf(day_)).exists && !unsaved) {
        view_.showConfirmation(tr("No saved entry to delete").toStdString());
        return; // nothing to ask about
    }
    QString question = tr("Delete %1?").arg(name);
    if (unsaved)
        question += tr(" The unsaved text in the editor goes with it.");
    question += tr("\n\nThe saved entry is kept as an earlier version "
                   "(Earlier versions, Ctrl+H).");
    if (!view_.confirmDelete(question))
        return;
    const bool deleted = pagewren::deleteEntry(diaryFolder_(), day);
    // The editor now shows the day as it is on disk: empty.
    inDay_ = false;
    forgetDraft();
    view_.showText({}, false, std::nullopt);
    base_ = {};
    lookedAt_ = {};
    holdLoadedFile();
    inDay_ = true;
    watchShownEntry();
    view_.markEntryDays();
    updateNotice();
    view_.showConfirmation(
        (deleted ? tr("%1 deleted").arg(name) : tr("No saved entry to delete")).toStdString());
}

void ShownDay::restore(const std::string& text)
{
    view_.replaceText(text);
    keepSoon();
}

// ---- the notice ----

void ShownDay::noticeAction()
{
    switch (notice_.action) {
    case NoticeAction::Discard:
        discard();
        break;
    case NoticeAction::ShowOtherDay:
        goTo(newestOtherDay_);
        break;
    case NoticeAction::GoToToday:
        goTo(today());
        break;
    case NoticeAction::ShowSetAside:
        bringBackSetAside();
        break;
    case NoticeAction::CompareCopy:
        view_.showConflict();
        break;
    case NoticeAction::None:
        break;
    }
}

void ShownDay::relistDrafts()
{
    known_.clear();
    for (const DraftNote& note : store_.list())
        known_[note.entryPath] = note.writtenAt;
    if (state() == TextState::Unsaved && failure_.isEmpty())
        known_[path_] = now_();
    refreshMarks();
}

void ShownDay::refreshMarks()
{
    QSet<QDate> dates;
    for (const auto& entry : known_) {
        const QDate date = dateOf(entry.first);
        if (date.isValid())
            dates.insert(date);
    }
    view_.markDraftDays(std::move(dates));
}

void ShownDay::updateNotice()
{
    Notice notice;
    const bool unsaved = state() == TextState::Unsaved;
    if (!failure_.isEmpty()) {
        notice.text = failure_;
    } else if (deletedElsewhere_ && unsaved) {
        notice = {tr("%1 was deleted on another computer or by another program; "
                     "its text is kept unsaved until you save or discard it")
                      .arg(fileNameOf(day_)),
                  NoticeAction::Discard};
    } else if (staleDay_ && unsaved) {
        notice = {tr("This is %1, not today; its text is not saved.").arg(dayText(day_)),
                  NoticeAction::GoToToday};
    } else if (!copies_.empty()) {
        const fileio::FileStamp copyStamp = fileio::stampOf(copies_.front().path);
        notice = {tr("Another copy exists, from %1").arg(momentText(copyStamp.modifiedSeconds)),
                  NoticeAction::CompareCopy};
        if (copies_.size() > 1)
            notice.text += tr(" (%1 copies in all)").arg(copies_.size());
    } else if (setAside_) {
        notice = {unsaved ? tr("Text you set aside on this day is kept")
                          : tr("Your unsaved text of this day is set aside"),
                  NoticeAction::ShowSetAside};
    } else if (restoredFrom_ && unsaved) {
        notice = {tr("Unsaved text from %1 (not in the diary until you save)")
                      .arg(momentText(*restoredFrom_)),
                  NoticeAction::Discard};
        if (restoredChanged_ || newerOnDisk_)
            notice.text = tr("Unsaved text from %1, typed before the saved entry "
                             "changed on disk: Save asks which to keep")
                              .arg(momentText(*restoredFrom_));
    } else if (newerOnDisk_ && unsaved) {
        notice.text = tr("The saved entry changed on disk since this text was "
                         "typed: Save asks which to keep");
    } else if (followFailed_) {
        notice.text = tr("%1 changed on disk and could not be read yet; the "
                         "text shown is the one before")
                          .arg(fileNameOf(day_));
    } else if (otherDays_ == 1) {
        notice = {tr("Unsaved text on %1").arg(dayText(newestOtherDay_)),
                  NoticeAction::ShowOtherDay};
    } else if (otherDays_ > 1) {
        notice = {tr("Unsaved text on %1 other days").arg(otherDays_), NoticeAction::ShowOtherDay};
    }
    notice_ = notice;
    view_.showNotice(notice_);
}

// ---- a new day while running ----

// The window held today and the date moved on (midnight, a wake from suspend,
// a night in the tray): an untouched editor moves to the new today; unsaved
// text stays where it belongs, and the notice says the day is not today.
void ShownDay::windowShown()
{
    const QDate current = today();
    if (!lastToday_.isValid() || current == lastToday_)
        return;
    if (!inDay_ || day_ != lastToday_) {
        lastToday_ = current; // the user had picked another day: leave it
        return;
    }
    if (state() == TextState::Unsaved) {
        staleDay_ = true; // moved at its save, or asked again at the next show
        updateNotice();
        return;
    }
    goTo(current);
}

void ShownDay::diaryFolderChanged()
{
    refreshMarks();
}

void ShownDay::entriesMoved(const std::string& from)
{
    diaryFolderChanged();
    // Leaving the day keeps its text once more under the path it was loaded
    // from, in the old folder; the moved draft already holds that text.
    show(day_);
    const EntryDate day = toEntryDate(day_);
    const std::string oldPath = entryPath(from, day);
    const std::optional<Draft> left = store_.read(oldPath);
    const std::optional<Draft> moved = store_.read(entryPath(diaryFolder_(), day));
    if (left && moved && left->text == moved->text)
        store_.remove(oldPath);
}

// ---- copies a sync tool left beside the entry ----

void ShownDay::relistCopies()
{
    copies_ = day_.isValid() ? listConflictCopies(diaryFolder_(), toEntryDate(day_))
                             : std::vector<ConflictCopy>{};
}

std::optional<ShownDay::ConflictTexts> ShownDay::conflict()
{
    relistCopies();
    updateNotice();
    comparedCopy_.reset();
    if (copies_.empty())
        return std::nullopt;
    const ConflictCopy& copy = copies_.front();
    fileio::FileStamp copyStamp;
    std::optional<std::string> copyText = readEntryText(copy.path, &copyStamp);
    if (!copyText)
        throw FileError("Unable to open file \"" + copy.path + "\"");
    fileio::FileStamp entryStamp;
    std::optional<std::string> entryText = readEntryText(pathOf(day_), &entryStamp);
    ConflictTexts texts;
    texts.entry = entryText.value_or(std::string());
    texts.copy = std::move(*copyText);
    texts.copyFrom = momentText(copyStamp.modifiedSeconds);
    if (entryStamp.exists)
        texts.entryFrom = momentText(entryStamp.modifiedSeconds);
    texts.copyName = QString::fromStdString(copy.path.substr(fileio::folderOf(copy.path).size()));
    texts.copies = static_cast<int>(copies_.size());
    comparedCopy_ = copy;
    comparedEntry_ = entryStamp;
    return texts;
}

void ShownDay::resolveConflict(ConflictChoice choice)
{
    if (!comparedCopy_)
        return;
    const ConflictCopy copy = *comparedCopy_;
    const std::string folder = diaryFolder_();
    if (choice != ConflictChoice::KeepThis) {
        // The entry the user compared is replaced only as it was then: the
        // save keeps it as an earlier version.
        const std::optional<std::string> copyText = readEntryText(copy.path);
        if (!copyText)
            throw FileError("Unable to open file \"" + copy.path + "\"");
        std::string text = *copyText;
        if (choice == ConflictChoice::KeepBoth)
            text = joinedTexts(readEntryText(pathOf(day_)).value_or(std::string()), text);
        TextToSave saving(view_, std::move(text));
        saveEntry(folder, toEntryDate(day_), saving, comparedEntry_);
    }
    // The copy's own bytes stay as an earlier version whatever was chosen.
    retireConflictCopy(folder, copy);
    comparedCopy_.reset();
    relistCopies();
    view_.markEntryDays();
    // The editor follows the entry as it is now.
    fileio::FileStamp stamp;
    std::optional<std::string> fileText = readEntryText(path_, &stamp);
    if (state() == TextState::Saved) {
        if (stamp != base_)
            showFileText(fileText.value_or(std::string()), stamp);
    } else if (stamp != base_) {
        lookedAt_ = stamp;
        newerOnDisk_ = true;
    }
    watchShownEntry();
    updateNotice();
    const QString name = fileNameOf(day_);
    view_.showConfirmation(
        (choice == ConflictChoice::KeepThis
             ? tr("%1 kept; the other copy is an earlier version now (Ctrl+H)").arg(name)
             : tr("%1 saved; what it replaced is an earlier version (Ctrl+H)").arg(name))
            .toStdString());
}

// ---- following the disk ----

// The entry file and the nearest folder above it that exists: a sync tool
// that renames its copy over the file, or creates it, shows only as a change
// of the folder, and a month or year folder made later as one of the folder
// above it.
void ShownDay::watchShownEntry()
{
    const QStringList watched = watcher_->files() + watcher_->directories();
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    if (path_.empty())
        return;
    QStringList paths;
    if (fileio::stampOf(path_).exists)
        paths << QString::fromStdString(path_);
    std::string_view folder = fileio::folderOf(path_);
    for (;;) {
        const std::string name = folder.empty() ? std::string(".") : std::string(folder);
        if (QFileInfo::exists(QString::fromStdString(name)) || folder.empty()) {
            paths << QString::fromStdString(name);
            break;
        }
        folder = fileio::folderOf(folder.substr(0, folder.size() - 1));
    }
    watcher_->addPaths(paths);
}

void ShownDay::diskMayHaveChanged()
{
    if (!inDay_ || path_.empty())
        return;
    watchShownEntry();
    const std::vector<ConflictCopy> copiesBefore = copies_;
    relistCopies();
    if (copies_ != copiesBefore)
        updateNotice();
    const fileio::FileStamp now = fileio::stampOf(path_);
    if (now == lookedAt_)
        return;
    if (state() == TextState::Unsaved) {
        // Unsaved text stays; its save asks first. The file it was typed
        // over is kept as a version if another program replaced it.
        keepLoadedText(now);
        lookedAt_ = now;
        newerOnDisk_ = now != base_;
        deletedElsewhere_ = base_.exists && !now.exists;
        updateNotice();
        return;
    }
    startFollow();
}

// The file is read on a thread of its own: another program may hold it
// locked while it writes, and the window must not wait for that.
void ShownDay::startFollow()
{
    if (follower_.joinable()) {
        followAgain_ = true; // read again once the one under way reports
        return;
    }
    followAgain_ = false;
    const std::uint64_t ticket = ++followTicket_;
    follower_ = std::thread([this, ticket, path = path_, wait = followWait_] {
        FollowResult result;
        result.ticket = ticket;
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            try {
                result.text = readEntryText(path, &result.stamp);
                result.unreadable = false;
                break;
            } catch (const std::exception&) {
                result.unreadable = true;
            }
            if (stopping_ || std::chrono::steady_clock::now() >= until)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        QMetaObject::invokeMethod(
            this, [this, result] { followRead(result); }, Qt::QueuedConnection);
    });
}

void ShownDay::followRead(const FollowResult& result)
{
    if (follower_.joinable())
        follower_.join();
    if (result.ticket == followTicket_ && inDay_ && state() == TextState::Saved) {
        if (result.unreadable) {
            // Kept as it is; the next change tries again.
            followFailed_ = true;
            updateNotice();
        } else if (!result.text && base_.exists) {
            followDeleted(result.stamp);
        } else if (result.stamp != base_ || result.text.value_or(std::string()) != view_.text()) {
            // The same words again lose nothing; other words replace the
            // editor's only once its text is kept as a version.
            lookedAt_ = result.stamp;
            if (result.text.value_or(std::string()) != view_.text() &&
                !keepLoadedText(result.stamp)) {
                newerOnDisk_ = true; // its save asks which to keep
                keepEditorTextUnsaved();
            } else {
                showFileText(result.text.value_or(std::string()), result.stamp);
            }
        } else {
            lookedAt_ = result.stamp;
            if (followFailed_) {
                followFailed_ = false;
                updateNotice();
            }
        }
    }
    if (followAgain_)
        diskMayHaveChanged();
}

// The entry file the editor's text came from, held open while it is the
// one on disk; none when the text is not a file's.
void ShownDay::holdLoadedFile()
{
    loadedFile_ = fileio::UniqueFd();
    if (!base_.exists || path_.empty())
        return;
    fileio::UniqueFd file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file && sameFileVersion(fileio::stampOfOpenFile(file.get()), base_))
        loadedFile_ = std::move(file);
}

// Another program put a new file (`now`) in place of the one the editor's
// text was loaded from: that text is kept as an earlier version first, so
// that Ctrl+H brings it back. A file renamed over it leaves the old bytes
// readable through the held descriptor; a file rewritten in place does not,
// and then the editor's text is kept, as long as it is still the file's.
// Returns whether that text is safe: kept, or nothing to keep.
bool ShownDay::keepLoadedText(const fileio::FileStamp& now)
{
    if (!base_.exists || now == base_)
        return true;
    const EntryDate day = toEntryDate(day_);
    const fileio::FileStamp held =
        loadedFile_ ? fileio::stampOfOpenFile(loadedFile_.get()) : fileio::FileStamp{};
    bool kept = false;
    if (sameFileVersion(held, base_) && (held.device != now.device || held.inode != now.inode)) {
        std::string bytes;
        kept =
            ::lseek(loadedFile_.get(), 0, SEEK_SET) == 0 &&
            fileio::readAll(loadedFile_.get(), bytes, static_cast<std::size_t>(held.size)) == 0 &&
            keepTextAsVersion(diaryFolder_(), day, bytes, held.modifiedSeconds);
    }
    loadedFile_ = fileio::UniqueFd();
    if (kept || state() != TextState::Saved)
        return kept;
    return view_.text().empty() ||
           keepTextAsVersion(diaryFolder_(), day, normalizeLineBreaks(view_.text()) + "\r\n",
                             base_.modifiedSeconds);
}

// The editor's text, untouched so far, becomes unsaved text kept in the
// day's draft: the file it came from is gone or replaced, and the text is
// nowhere else.
void ShownDay::keepEditorTextUnsaved()
{
    inDay_ = false;
    view_.showText(view_.text(), true, view_.cursor());
    inDay_ = true;
    keepSoon();
    updateNotice();
}

// The entry file went while the editor showed it untouched: the text stays,
// now as unsaved text kept in the day's draft, until the user saves it
// (which asks) or discards it.
void ShownDay::followDeleted(const fileio::FileStamp& now)
{
    lookedAt_ = now;
    loadedFile_ = fileio::UniqueFd();
    if (view_.text().empty()) {
        showFileText(std::string(), now);
        return;
    }
    deletedElsewhere_ = true;
    keepEditorTextUnsaved();
}

} // namespace pagewren
