/*
 * Counts and exports the diary days the user picks, with the reading and writing kept off the
 * window's thread. A changed range leads from rangeChanged through startCount to runCount on the
 * worker, whose totals come back in receiveCount. Export leads from exportClicked to runExport,
 * which reports to receiveProgress and receiveExportEnd. Both kinds of run share one runner_, so
 * an export takes the place of a count. The run functions work on copies of the folder, range and
 * target and reach the widgets only through job.deliver.
 */
#include "ui/windows/export_window.h"

#include "day/day_date.h"
#include "storage/file_error.h"
#include "ui/desktop/ui_language.h"
#include "ui/desktop/window_centring.h"
#include "ui/desktop/window_roles.h"
#include "ui/handler_guard.h"
#include "ui/windows/diary_document.h"
#include "ui/windows/written_file.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextDocument>

namespace {

// When no count or export could start at all.
QString noThreadText()
{
    return ExportWindow::tr("Could not start: the system made no new thread");
}

constexpr int kClientWidth = 420;
constexpr int kClientHeight = 214;

// What the worker reports when the range holds no entry; shown translated.
const char* const kNoEntries = QT_TRANSLATE_NOOP("ExportWindow", "No entries in this range");

// Serves twice: whole as the save dialog's filter, and cut before " (" as the entry in
// formatChoice. A translation has to keep that blank and bracket.
QString formatFilter(ExportWindow::Format format)
{
    switch (format) {
    case ExportWindow::Format::Pdf:
        return ExportWindow::tr("PDF document (*.pdf)");
    case ExportWindow::Format::Html:
        return ExportWindow::tr("Web page (*.html)");
    case ExportWindow::Format::Text:
        return ExportWindow::tr("Plain text (*.txt)");
    }
    return {};
}

QString formatExtension(ExportWindow::Format format)
{
    switch (format) {
    case ExportWindow::Format::Pdf:
        return QStringLiteral(".pdf");
    case ExportWindow::Format::Html:
        return QStringLiteral(".html");
    case ExportWindow::Format::Text:
        return QStringLiteral(".txt");
    }
    return {};
}

} // namespace

// The order matters: the geometry needs the controls to exist, and the handlers come last so that
// filling the controls starts no count.
ExportWindow::ExportWindow(pagewren::AppSettings& settings, QWidget& mainWindow, QWidget* parent)
    : SideWindow(parent), settings_(settings), mainWindow_(mainWindow)
{
    pagewren::announceWindowRoles();
    chooseTarget_ = [this](const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, tr("Export to"), suggested, filter);
    };
    runner_ = new pagewren::BackgroundRunner(this);
    createControls();
    applyDesignedGeometry();
    connectHandlers();
}

// Left to the base class, the runner would go only after this class's own members, while a job
// could still hold `this`.
ExportWindow::~ExportWindow()
{
    // The runner, a child, cancels and joins; nothing it delivers reaches
    // this window after that.
    delete runner_;
}

void ExportWindow::createControls()
{
    setWindowTitle(tr("Export"));
    // Closing only hides the window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    rangeChoice = new QComboBox(this);
    rangeChoice->setObjectName(QStringLiteral("rangeChoice"));
    rangeChoice->setAccessibleName(tr("Days to export"));
    // Each item carries its Range as data, which the rest of the code reads. openFor still renames
    // items 0 and 1 by position, so the month and the year must stay first.
    rangeChoice->addItem(tr("This month"), int(Range::Month));
    rangeChoice->addItem(tr("This year"), int(Range::Year));
    rangeChoice->addItem(tr("Everything"), int(Range::Everything));
    rangeChoice->addItem(tr("From\u2026 to\u2026"), int(Range::FromTo));

    // Walks the addresses of the two members so that both fields get the same setup. The limits
    // match what the four-digit year of the format can show.
    for (QDateEdit** edit : {&fromDate, &toDate}) {
        *edit = new QDateEdit(this);
        (*edit)->setCalendarPopup(true);
        (*edit)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*edit)->setMinimumDate(QDate(1, 1, 1));
        (*edit)->setMaximumDate(QDate(9999, 12, 31));
    }
    fromDate->setObjectName(QStringLiteral("fromDate"));
    fromDate->setAccessibleName(tr("First day"));
    toDate->setObjectName(QStringLiteral("toDate"));
    toDate->setAccessibleName(tr("Last day"));

    formatChoice = new QComboBox(this);
    formatChoice->setObjectName(QStringLiteral("formatChoice"));
    formatChoice->setAccessibleName(tr("Format"));
    // section keeps what stands before the first " (": "PDF document (*.pdf)" becomes "PDF
    // document".
    for (Format format : {Format::Pdf, Format::Html, Format::Text})
        formatChoice->addItem(formatFilter(format).section(QStringLiteral(" ("), 0, 0),
                              int(format));

    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->hide();

    exportButton = new QPushButton(tr("Export\u2026"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setDefault(true);
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Shown once a file is written: where it went is one click away.
    openFolderButton = new QPushButton(tr("Open folder"), this);
    openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    openFolderButton->hide();

    // Each call places its second control after its first, so the chain has to be built from front
    // to back.
    setTabOrder(rangeChoice, fromDate);
    setTabOrder(fromDate, toDate);
    setTabOrder(toDate, formatChoice);
    setTabOrder(formatChoice, exportButton);
    setTabOrder(exportButton, closeButton);
    setTabOrder(closeButton, openFolderButton);
    showRangeControls();
}

void ExportWindow::applyDesignedGeometry()
{
    resize(kClientWidth, kClientHeight);
    pagewren::centreEachShowFromHidden(*this, pagewren::CentredBox::ClientArea);
    layOut();
}

void ExportWindow::connectHandlers()
{
    using pagewren::guarded;
    connect(rangeChoice, &QComboBox::currentIndexChanged, this,
            guarded(this, &ExportWindow::rangeChanged));
    connect(fromDate, &QDateEdit::dateChanged, this, guarded(this, &ExportWindow::rangeChanged));
    connect(toDate, &QDateEdit::dateChanged, this, guarded(this, &ExportWindow::rangeChanged));
    connect(exportButton, &QPushButton::clicked, this, guarded(this, &ExportWindow::exportClicked));
    connect(openFolderButton, &QPushButton::clicked, this,
            guarded(this, &ExportWindow::openFolderClicked));
    // One button with two meanings: exporting_ is read at the click, in step with the caption that
    // setExporting gives it.
    connect(closeButton, &QPushButton::clicked, this, [this] {
        pagewren::guarded([this] {
            if (exporting_)
                cancelExport();
            else
                close();
        });
    });
    // findChildren goes through the whole tree, so the line edits inside the date fields are
    // covered too. It sees only what exists now, hence its place after createControls.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

void ExportWindow::layOut()
{
    const int w = width();
    const int h = height();
    // Margins of 12 at both sides and 12 between the fields: at width 420 each is 192 wide, the
    // first from 12 to 204, the second from 216 to 408.
    const int half = (w - 36) / 2;
    pagewren::place(*rangeChoice, {12, 12, w - 24, 26});
    pagewren::place(*fromDate, {12, 46, half, 26});
    pagewren::place(*toDate, {24 + half, 46, half, 26});
    pagewren::place(*formatChoice, {12, 80, w - 24, 26});
    // Two lines after an export (the file, its folder); the progress bar
    // covers the second while one runs, when the summary has one.
    pagewren::place(*summaryLabel, {12, 114, w - 24, 44});
    summaryLabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    pagewren::place(*progressBar, {12, 140, w - 24, 22});
    // At their designed widths, wider where a translation needs it.
    const int closeWidth = pagewren::fittedWidth(*closeButton, 88);
    const int exportWidth = pagewren::fittedWidth(*exportButton, 88);
    pagewren::place(*closeButton, {w - 12 - closeWidth, h - 38, closeWidth, 26});
    // Leaves a gap of 8 before Close: with both buttons 88 wide in a window of 420, Export runs
    // from 224 to 312 and Close starts at 320.
    pagewren::place(*exportButton, {w - 20 - closeWidth - exportWidth, h - 38, exportWidth, 26});
    pagewren::place(*openFolderButton,
                    {12, h - 38, pagewren::fittedWidth(*openFolderButton, 100), 26});
}

// Escape reaches the control that has the focus first, so it is caught here before that control
// can use it. close() leads to closeEvent, which also cancels a running export.
bool ExportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ExportWindow::closeEvent(QCloseEvent* event)
{
    // Closing during an export means "not now": nothing is written.
    if (exporting_)
        cancelExport();
    QWidget::closeEvent(event);
}

// The chooser must hold a function: exportClicked calls it unchecked, and an empty std::function
// throws.
void ExportWindow::setTargetChooser(TargetChooser chooser)
{
    chooseTarget_ = std::move(chooser);
}

void ExportWindow::openFor(const QDate& selectedDay)
{
    anchor_ = selectedDay;
    {
        // The new dates would otherwise start counts through rangeChanged while the fields are
        // half set; the one call at the end does it once.
        const QSignalBlocker quietRange(rangeChoice);
        const QSignalBlocker quietFrom(fromDate);
        const QSignalBlocker quietTo(toDate);
        // The month's name in the language of the windows; the format is
        // the translators' (English: "MMMM yyyy").
        rangeChoice->setItemText(
            0, tr("This month (%1)").arg(pagewren::uiLocale().toString(anchor_, tr("MMMM yyyy"))));
        rangeChoice->setItemText(1, tr("This year (%1)").arg(anchor_.year()));
        // Has to be asked before the window is shown. A window already open keeps the days in its
        // fields; a hidden one, opened on 14 March, gets 1 to 14 March. Under the month or the
        // year, rangeChanged then replaces them.
        if (!isVisible()) {
            fromDate->setDate(QDate(anchor_.year(), anchor_.month(), 1));
            toDate->setDate(anchor_);
        }
    }
    pagewren::showInFrontOf(*this, mainWindow_);
    rangeChoice->setFocus();
    rangeChanged();
}

void ExportWindow::showRangeControls()
{
    const bool fromTo = Range(rangeChoice->currentData().toInt()) == Range::FromTo;
    fromDate->setEnabled(fromTo);
    toDate->setEnabled(fromTo);
}

ExportWindow::Choice ExportWindow::choice() const
{
    // Until openFor has set a day, today stands in for it.
    const QDate anchor = anchor_.isValid() ? anchor_ : QDate::currentDate();
    switch (Range(rangeChoice->currentData().toInt())) {
    case Range::Month: {
        const QDate first(anchor.year(), anchor.month(), 1);
        // The last day is the first plus the month's length less one: for February 2024, 1
        // February plus 28 days is the 29th.
        return {pagewren::toEntryDate(first),
                pagewren::toEntryDate(first.addDays(first.daysInMonth() - 1))};
    }
    case Range::Year:
        return {pagewren::toEntryDate(QDate(anchor.year(), 1, 1)),
                pagewren::toEntryDate(QDate(anchor.year(), 12, 31))};
    case Range::Everything:
        // Bounds wide enough for whatever the fields can hold. The flag tells suggestedFileName
        // and runExport not to show them as real dates.
        return {{1, 1, 1}, {65535, 12, 31}, true};
    case Range::FromTo:
        break;
    }
    // The two days come back as they stand, even in the wrong order; rangeChanged is what checks
    // that.
    return {pagewren::toEntryDate(fromDate->date()), pagewren::toEntryDate(toDate->date())};
}

void ExportWindow::rangeChanged()
{
    showRangeControls();
    // The month and the year show their days in the (then locked) day
    // fields, which a change to "From... to" starts from.
    const Range range = Range(rangeChoice->currentData().toInt());
    // choice() works these two ranges out from anchor_, not from the fields, so writing its result
    // into them is no circle. The blockers keep dateChanged from calling this method again.
    if (range == Range::Month || range == Range::Year) {
        const Choice chosen = choice();
        const QSignalBlocker quietFrom(fromDate);
        const QSignalBlocker quietTo(toDate);
        fromDate->setDate(pagewren::toQDate(chosen.from));
        toDate->setDate(pagewren::toQDate(chosen.to));
    }
    if (exporting_)
        return; // counted again once the export is over
    // Only "From... to" is checked, since under "Everything" the locked fields may still hold days
    // in the wrong order. The count of the earlier range is stopped first, as its totals no longer
    // fit the message.
    if (fromDate->date() > toDate->date() &&
        Range(rangeChoice->currentData().toInt()) == Range::FromTo) {
        stopRun();
        summaryLabel->setText(tr("The first day comes after the last day"));
        exportButton->setEnabled(false);
        return;
    }
    startCount();
}

QString ExportWindow::summaryText(const pagewren::TextTotals& totals)
{
    if (totals.days == 0)
        return tr(kNoEntries);
    const QLocale locale;
    // One and many: the shipped languages need no other plural forms.
    auto counted = [&locale](std::size_t count, const char* one, const char* many) {
        return count == 1 ? tr(one) : tr(many).arg(locale.toString(qulonglong(count)));
    };
    return counted(totals.days, QT_TR_NOOP("1 day"), QT_TR_NOOP("%1 days")) + QStringLiteral(", ") +
           counted(totals.words, QT_TR_NOOP("1 word"), QT_TR_NOOP("%1 words")) +
           QStringLiteral(", ") +
           counted(totals.characters, QT_TR_NOOP("1 character"), QT_TR_NOOP("%1 characters"));
}

QString ExportWindow::suggestedFileName(const Choice& range, Format format) const
{
    // "Everything" is asked first because its bounds are no real dates. A Choice does not say
    // whether it is a month or a year, so the others read rangeChoice. March 2026 as PDF gives
    // "Diary 2026-03.pdf", the month padded to two digits.
    QString name;
    if (range.everything)
        name = tr("Diary");
    else if (Range(rangeChoice->currentData().toInt()) == Range::Year)
        name = tr("Diary %1").arg(range.from.year);
    else if (Range(rangeChoice->currentData().toInt()) == Range::Month)
        name =
            tr("Diary %1-%2").arg(range.from.year).arg(range.from.month, 2, 10, QLatin1Char('0'));
    else
        name =
            tr("Diary %1 to %2")
                .arg(fromDate->date().toString(Qt::ISODate), toDate->date().toString(Qt::ISODate));
    return QDir(pagewren::documentsFolder()).filePath(name + formatExtension(format));
}

// ---- the worker runs ----

void ExportWindow::stopRun()
{
    // Only the count's flag is cleared here; cancelExport, the caller that ends an export, resets
    // exporting_ through setExporting.
    counting_ = false;
    runner_->cancel();
}

void ExportWindow::startCount()
{
    summaryLabel->setText(tr("Counting\u2026"));
    summaryLabel->setToolTip(QString());
    openFolderButton->hide();
    // The folder and the range are read now, on the window's thread, and copied into the job, so
    // later changes to the controls cannot reach a running count.
    counting_ = runner_->start([this, folder = settings_.DiaryFolder, range = choice()](
                                   const Job& job) { runCount(job, folder, range); });
    if (!counting_)
        summaryLabel->setText(noThreadText());
}

void ExportWindow::runCount(const Job& job, const std::string& folder, const Choice& range)
{
    pagewren::TextTotals totals;
    QString failure;
    // An exception must not leave the worker's function, so it travels to the window as text. When
    // gatherEntries gives no result, the totals stay zero.
    try {
        // Counting reads the texts; they are dropped again as soon as counted.
        if (auto entries = pagewren::gatherEntries(folder, range.from, range.to, &job.cancelled()))
            totals = pagewren::totalsOf(*entries);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    job.deliver([this, totals, failure] { receiveCount(totals, failure); });
}

void ExportWindow::receiveCount(pagewren::TextTotals totals, const QString& failure)
{
    counting_ = false;
    // A count that failed still lets the user try: the export reports the
    // error with its details.
    summaryLabel->setText(failure.isEmpty() ? summaryText(totals) : failure);
    // An empty range is the one result that turns Export off.
    exportButton->setEnabled(!failure.isEmpty() || totals.days > 0);
    emit countFinished();
}

void ExportWindow::exportClicked()
{
    if (exporting_)
        return;
    // Read before the dialog opens, so that the suggested name and the export itself rest on the
    // same choice.
    const Choice range = choice();
    const Format format = Format(formatChoice->currentData().toInt());
    QString target = chooseTarget_(suggestedFileName(range, format), formatFilter(format));
    if (target.isEmpty())
        return;
    // "notes" becomes "notes.pdf" for a PDF; a name that already has a suffix stays as typed,
    // whatever the format.
    if (QFileInfo(target).suffix().isEmpty())
        target += formatExtension(format);
    target_ = target;
    counting_ = false;
    setExporting(true);
    // encodeName turns the path into the bytes the file system expects, and the job owns its copy.
    // If no thread starts, the controls set for a running export are put back.
    const bool started =
        runner_->start([this, folder = settings_.DiaryFolder, range, format,
                        path = std::string(QFile::encodeName(target).constData())](const Job& job) {
            runExport(job, folder, range, format, path);
        });
    if (!started) {
        setExporting(false);
        summaryLabel->setText(noThreadText());
    }
}

void ExportWindow::runExport(const Job& job, const std::string& folder, Choice range, Format format,
                             const std::string& target)
{
    // Three outcomes reach receiveExportEnd: written, a failure with its text, or neither when the
    // run was cancelled.
    bool written = false;
    QString failure;
    try {
        int shown = -1;
        auto progress = [&](std::size_t done, std::size_t total) {
            // Whole percents, and 100 when there is nothing to do, which also avoids dividing by
            // zero. Of 5,000 entries, numbers 50 to 99 all give 1, so only the first of them sends
            // a call to the window.
            const int percent = total == 0 ? 100 : int(done * 100 / total);
            if (percent == shown)
                return;
            shown = percent;
            job.deliver([this, percent] { receiveProgress(percent, 100); });
        };
        auto entries =
            pagewren::gatherEntries(folder, range.from, range.to, &job.cancelled(), progress);
        if (entries && !entries->empty()) {
            // The title should name real days, so the open bounds shrink to the first and last
            // entry. This needs a list that is not empty and is in date order.
            if (range.everything) {
                range.from = entries->front().date;
                range.to = entries->back().date;
            }
            const QString localTitle = pagewren::localDocumentTitle(range.from, range.to);
            const std::string title = localTitle.toStdString();
            // The whole document is built in memory before the target is touched, so a cancel seen
            // by the check before writeDocument leaves no half-written file. That check also stops
            // the empty array pdfOf returns on a cancel.
            std::string bytes;
            switch (format) {
            case Format::Text:
                bytes = pagewren::plainTextDocument(*entries, pagewren::localDateHeading);
                break;
            case Format::Html:
                bytes = pagewren::htmlDocument(*entries, title, pagewren::localDateHeading);
                break;
            case Format::Pdf: {
                // Laying out the pages has no steps to show: the bar just says "busy".
                job.deliver([this] { receiveProgress(0, 0); });
                const QString pdfTitle = localTitle;
                auto document = pagewren::diaryDocument(*entries, pdfTitle);
                const QByteArray pdf = pagewren::pdfOf(*document, pdfTitle, &job.cancelled());
                bytes.assign(pdf.constData(), std::size_t(pdf.size()));
                break;
            }
            }
            if (!job.cancelled()) {
                pagewren::writeDocument(target, bytes);
                written = true;
            }
        } else if (entries) {
            // Sent untranslated, as receiveExportEnd compares it with kNoEntries to tell an empty
            // range from a real error.
            failure = QString::fromUtf8(kNoEntries);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    job.deliver([this, written, failure] { receiveExportEnd(written, failure); });
}

void ExportWindow::receiveProgress(int done, int total)
{
    // The range goes first because QProgressBar ignores a value outside it. A range of 0 to 0
    // makes the bar show "busy".
    progressBar->setRange(0, total);
    progressBar->setValue(done);
}

void ExportWindow::receiveExportEnd(bool written, const QString& failure)
{
    setExporting(false);
    if (written) {
        // The label has limited room, so its font and width go along with the path; the tooltip
        // holds the path in full.
        summaryLabel->setText(pagewren::whereWrittenText(
            tr("Exported to %1"), target_, summaryLabel->fontMetrics(), summaryLabel->width()));
        summaryLabel->setToolTip(QDir::toNativeSeparators(target_));
        openFolderButton->show();
    } else if (failure == QString::fromUtf8(kNoEntries))
        summaryLabel->setText(tr(kNoEntries));
    emit exportFinished(written);
    // Reported last: the report's box may run an event loop of its own.
    if (!written && !failure.isEmpty() && failure != QString::fromUtf8(kNoEntries))
        pagewren::guarded([&failure] { throw pagewren::FileError(failure.toStdString()); });
}

void ExportWindow::openFolderClicked()
{
    // The button shows only from a written export until the next count or export starts, so
    // target_ then names a file that was written.
    pagewren::openFolderOf(target_);
}

void ExportWindow::cancelExport()
{
    // Without this check, closing the window or a second cancel would emit exportFinished for an
    // export that is not running.
    if (!exporting_)
        return;
    stopRun();
    setExporting(false);
    summaryLabel->setText(tr("Export cancelled"));
    // Emitted here at once, without waiting for receiveExportEnd.
    emit exportFinished(false);
}

void ExportWindow::setExporting(bool exporting)
{
    exporting_ = exporting;
    // The layout of a PDF leaves the bar at 0 to 0, so the normal range is set again for each run.
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setVisible(exporting);
    closeButton->setText(exporting ? tr("Cancel") : tr("Close"));
    exportButton->setEnabled(!exporting);
    rangeChoice->setEnabled(!exporting);
    formatChoice->setEnabled(!exporting);
    fromDate->setEnabled(!exporting);
    toDate->setEnabled(!exporting);
    // Has to follow the lines above, which enable both date fields; this locks them again unless
    // the range is "From... to".
    if (!exporting)
        showRangeControls();
    if (exporting) {
        summaryLabel->setText(tr("Exporting\u2026"));
        summaryLabel->setToolTip(QString());
        openFolderButton->hide();
    }
}
