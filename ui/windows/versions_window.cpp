/*
 * Shows the saved versions of one diary day and hands a chosen one back to the main window.
 * openForDay stores the day and has the list filled; making the first row current then runs
 * showChosen through the list's signal, which reads that version's file and enables Restore. Row
 * numbers index versions_, so the rows and that vector must keep the same order. shownText_ holds
 * the text exactly as read, and restoreChosen passes on that rather than what the text box
 * displays.
 */
#include "ui/windows/versions_window.h"

#include "ui/desktop/ui_language.h"

#include "storage/entry_store.h"
#include "storage/file_error.h"
#include "ui/desktop/window_centring.h"
#include "ui/handler_guard.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The day as its entry file name spells it, less the last four characters, so the name must end in
// an extension of that length.
QString dayText(pagewren::EntryDate day)
{
    const std::string name = pagewren::entryFileName(day);
    return QString::fromStdString(name.substr(0, name.size() - 4));
}

QString stampText(const pagewren::VersionStamp& stamp)
{
    // Width 2 with a '0' fill keeps the columns even: hour 7, minute 5, second 9 gives "07:05:09".
    return QStringLiteral("%1 %2:%3:%4")
        .arg(dayText(stamp.date))
        .arg(int{stamp.hour}, 2, 10, QLatin1Char('0'))
        .arg(int{stamp.minute}, 2, 10, QLatin1Char('0'))
        .arg(int{stamp.second}, 2, 10, QLatin1Char('0'));
}

// The first line that holds more than blanks: what the user recognises an
// entry by. Reads no more than the start of the file.
QString firstLineOf(const std::string& text)
{
    // Each CR or LF ends a line, so a CRLF pair yields an empty piece between its two characters,
    // which is skipped like a blank line. "\r\n  Good   day\r\n" gives "Good day"; text with
    // nothing but blanks gives "(empty)".
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const QString line =
            QString::fromUtf8(text.data() + start, static_cast<qsizetype>(end - start))
                .simplified();
        if (!line.isEmpty())
            return line.left(200);
        start = end + 1;
    }
    return VersionsWindow::tr("(empty)");
}

} // namespace

VersionsWindow::VersionsWindow(MainWindow mainWindow, QWidget* parent)
    : SideWindow(parent, Qt::Window), mainWindow_(std::move(mainWindow))
{
    // The controls must exist first: the geometry step calls layOut, which dereferences them.
    createControls();
    applyDesignedGeometry();
    connectHandlers();
}

void VersionsWindow::createControls()
{
    setObjectName(QStringLiteral("VersionsWindow"));
    setWindowTitle(tr("Earlier versions"));
    // Closing only hides the window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    dayLabel = new QLabel(this);
    dayLabel->setObjectName(QStringLiteral("dayLabel"));

    versionList = new QTreeWidget(this);
    versionList->setObjectName(QStringLiteral("versionList"));
    versionList->setHeaderLabels({tr("Saved"), tr("Size"), tr("First line")});
    versionList->setRootIsDecorated(false);
    versionList->setUniformRowHeights(true);
    versionList->setSelectionMode(QAbstractItemView::SingleSelection);
    versionList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    versionList->setAccessibleName(tr("Earlier versions"));
    versionList->header()->setStretchLastSection(true);
    // The first line is cut short at the list's edge rather than scrolled to.
    versionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    versionList->setTextElideMode(Qt::ElideRight);

    versionText = new QPlainTextEdit(this);
    versionText->setObjectName(QStringLiteral("versionText"));
    versionText->setReadOnly(true);
    versionText->setAccessibleName(tr("Text of the chosen version"));

    restoreButton = new QPushButton(tr("Restore"), this);
    restoreButton->setObjectName(QStringLiteral("restoreButton"));
    restoreButton->setToolTip(tr("Put this text into the editor as unsaved text; Save keeps it"));
    restoreButton->setAutoDefault(false);
    restoreButton->setEnabled(false);

    setTabOrder(versionList, versionText);
    setTabOrder(versionText, restoreButton);
}

void VersionsWindow::applyDesignedGeometry()
{
    resize(kClientWidth, kClientHeight);
    pagewren::centreEachShowFromHidden(*this, pagewren::CentredBox::ClientArea);
    // A hidden widget gets its resize event only when it is shown, so the controls are placed here
    // directly.
    layOut();
}

void VersionsWindow::connectHandlers()
{
    using pagewren::guarded;
    // This also fires when listVersions selects a row or clears the list, not only on the user's
    // pick.
    connect(versionList, &QTreeWidget::currentItemChanged, this,
            guarded(this, &VersionsWindow::showChosen));
    connect(versionList, &QTreeWidget::itemActivated, this,
            guarded(this, &VersionsWindow::restoreChosen));
    connect(restoreButton, &QPushButton::clicked, this,
            guarded(this, &VersionsWindow::restoreChosen));
}

// The list on the left, the chosen text on the right, Restore below it.
void VersionsWindow::layOut()
{
    const int w = width();
    const int h = height();
    // At the designed 640 by 400 the list is 352 wide and the text starts at 372 with 258 left.
    // The text ends at 354 and the button spans 364 to 390, level with the bottom of the list.
    const int listWidth = std::max(240, w * 11 / 20);
    pagewren::place(*dayLabel, {10, 8, w - 20, 20});
    pagewren::place(*versionList, {10, 32, listWidth, h - 42});
    pagewren::place(*versionText, {20 + listWidth, 32, w - 30 - listWidth, h - 78});
    const int restoreWidth = pagewren::fittedWidth(*restoreButton, 100);
    pagewren::place(*restoreButton, {w - 10 - restoreWidth, h - 36, restoreWidth, 26});
}

void VersionsWindow::openForDay(pagewren::EntryDate day)
{
    // Set before listing, which reads it; listing comes before showing so that the window doesn't
    // appear with the previous day's rows.
    day_ = day;
    listVersions();
    pagewren::showInFront(*this);
    versionList->setFocus();
}

void VersionsWindow::listVersions()
{
    versions_ = pagewren::listVersions(mainWindow_.diaryFolder(), day_);
    dayLabel->setText(versions_.empty() ? tr("No earlier versions of %1").arg(dayText(day_))
                                        : tr("Earlier versions of %1").arg(dayText(day_)));
    setWindowTitle(tr("Earlier versions of %1").arg(dayText(day_)));
    versionList->clear();
    versionText->clear();
    shownText_.clear();
    restoreButton->setEnabled(false);
    for (const pagewren::EntryVersion& version : versions_) {
        auto* row = new QTreeWidgetItem(versionList);
        row->setText(SavedColumn, stampText(version.savedAt));
        row->setText(SizeColumn, sizeText(version.size));
        row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        // A version that cannot be read now still shows when it was saved.
        std::optional<std::string> text;
        // Caught row by row, so one unreadable file doesn't cost the rest of the list. A missing
        // text and a FileError end in the same label.
        try {
            text = pagewren::readVersionText(mainWindow_.diaryFolder(), day_, version);
        } catch (const pagewren::FileError&) {
        }
        row->setText(FirstLineColumn, text ? firstLineOf(*text) : tr("(unreadable)"));
    }
    // Measured after the rows are in, since the widths come from their contents; the last column
    // takes what remains.
    versionList->resizeColumnToContents(SavedColumn);
    versionList->resizeColumnToContents(SizeColumn);
    if (!versions_.empty())
        versionList->setCurrentItem(versionList->topLevelItem(0));
}

void VersionsWindow::showChosen()
{
    // Emptied before the read, so that an early return or an exception leaves no text of the
    // former choice that could be restored.
    versionText->clear();
    shownText_.clear();
    restoreButton->setEnabled(false);
    const int row = versionList->indexOfTopLevelItem(versionList->currentItem());
    // The row is -1 when no item is current, as while the list is being cleared.
    if (row < 0 || static_cast<std::size_t>(row) >= versions_.size())
        return;
    std::optional<std::string> text = pagewren::readVersionText(
        mainWindow_.diaryFolder(), day_, versions_[static_cast<std::size_t>(row)]);
    if (!text)
        return; // removed since it was listed
    shownText_ = std::move(*text);
    QString shown = QString::fromStdString(shownText_);
    // Only the displayed copy gets plain line feeds; shownText_ keeps its own line ends. CRLF must
    // go first: "a\r\nb\rc" becomes "a\nb\nc", while replacing lone CRs first would double the
    // first break.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    versionText->setPlainText(shown);
    restoreButton->setEnabled(true);
}

void VersionsWindow::restoreChosen()
{
    // Activating a row gets here without the button, so its state is checked. An empty shownText_
    // would be the wrong test, because an empty version can be restored too.
    if (!restoreButton->isEnabled())
        return;
    mainWindow_.restore(day_, shownText_);
}

// Steps are 1024 apart: 532 gives "532 bytes", and 12698 / 1024 gives 12.4 KB. MB starts at
// 1048576 bytes. The decimal mark follows the interface locale.
QString VersionsWindow::sizeText(std::int64_t bytes)
{
    if (bytes == 1)
        return tr("1 byte");
    if (bytes < 1024)
        return tr("%1 bytes").arg(static_cast<qlonglong>(bytes));
    const QLocale locale = pagewren::uiLocale();
    if (bytes < 1024 * 1024)
        return tr("%1 KB").arg(locale.toString(static_cast<double>(bytes) / 1024.0, 'f', 1));
    return tr("%1 MB").arg(locale.toString(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1));
}
