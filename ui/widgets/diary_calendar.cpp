#include "ui/widgets/diary_calendar.h"

#include "day/day_date.h"
#include "storage/entry_index.h"
#include "storage/entry_path.h"

#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTextCharFormat>
#include <QToolButton>

#include <algorithm>

DiaryCalendar::DiaryCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setAccessibleName(tr("Entry date"));
    if (auto* previous = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(tr("Previous month"));
    if (auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(tr("Next month"));

    // Today is always one click away, however far the user paged.
    if (auto* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        if (auto* row = qobject_cast<QHBoxLayout*>(bar->layout())) {
            auto* today = new QToolButton(bar);
            today->setObjectName(QStringLiteral("todayButton"));
            today->setText(tr("Today"));
            today->setAccessibleName(tr("Today"));
            today->setToolTip(tr("Today (Alt+Home)"));
            today->setAutoRaise(true);
            // As the calendar's other parts: not a tab stop.
            today->setFocusPolicy(Qt::NoFocus);
            // The bar has room for the month's name or a word, not both: a
            // leaf of a calendar with today's number on it, as the arrows are
            // icons; the tooltip and the accessible name say it in words.
            todayButton_ = today;
            refreshTodayIcon();
            today->setToolButtonStyle(Qt::ToolButtonIconOnly);
            row->addWidget(today);
            connect(today, &QToolButton::clicked, this, &DiaryCalendar::todayRequested);
        }
    }

    // The wheel reaches the day table's viewport, the year field and the
    // buttons; all of them are parts of this widget from the start.
    installEventFilter(this);
    for (QWidget* part : findChildren<QWidget*>())
        part->installEventFilter(this);

    connect(this, &QCalendarWidget::currentPageChanged, this, &DiaryCalendar::refreshEntryMarks);
    connect(this, &QCalendarWidget::currentPageChanged, this, &DiaryCalendar::takeSelectionAlong);

    watch_ = new QFileSystemWatcher(this);
    changedOnDisk_.setSingleShot(true);
    changedOnDisk_.setInterval(kRewatchPauseMs);
    connect(watch_, &QFileSystemWatcher::directoryChanged, &changedOnDisk_,
            qOverload<>(&QTimer::start));
    connect(&changedOnDisk_, &QTimer::timeout, this, &DiaryCalendar::refreshEntryMarks);
}

// Paging to another month or year takes the selection along: the same day
// there, or the month's last day when it is shorter. Qt leaves it behind.
void DiaryCalendar::takeSelectionAlong(int year, int month)
{
    const QDate selected = selectedDate();
    if (selected.year() == year && selected.month() == month)
        return; // the selection already moved there (keyboard, click on a neighbour's day)
    const QDate first(year, month, 1);
    if (!first.isValid())
        return;
    setSelectedDate(QDate(year, month, std::min(selected.day(), first.daysInMonth())));
}

// The bar is painted in the highlight colour, its text in the highlighted
// text's: the leaf is drawn in that ink, its number cut out of a filled body.
QIcon DiaryCalendar::todayIcon(QDate today, const QColor& ink)
{
    constexpr int kSize = 16;
    QPixmap leaf(kSize, kSize);
    leaf.fill(Qt::transparent);
    QPainter painter(&leaf);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(1, 2, 14, 13), 2, 2);
    // The two rings the leaf hangs from.
    painter.drawRect(QRectF(4, 0, 2, 4));
    painter.drawRect(QRectF(10, 0, 2, 4));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawRect(QRectF(2, 5, 12, 1));
    QFont small = painter.font();
    small.setPixelSize(9);
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(Qt::black);
    painter.drawText(QRect(1, 6, 14, 9), Qt::AlignCenter, QString::number(today.day()));
    painter.end();
    return QIcon(leaf);
}

void DiaryCalendar::refreshTodayIcon()
{
    if (!todayButton_)
        return;
    const QDate today = QDate::currentDate();
    if (today == todayOnIcon_)
        return;
    todayOnIcon_ = today;
    todayButton_->setIcon(todayIcon(today, palette().color(QPalette::HighlightedText)));
}

void DiaryCalendar::setEntryFolderSource(std::function<std::string()> folder)
{
    folder_ = std::move(folder);
}

void DiaryCalendar::refreshEntryMarks()
{
    QSet<QDate> marked;
    QSet<QDate> conflicted;
    std::string folder;
    if (folder_) {
        folder = folder_();
        const QDate shown(yearShown(), monthShown(), 1);
        for (int offset : {-1, 0, 1}) {
            const QDate month = shown.addMonths(offset); // its first day
            if (!month.isValid())
                continue;
            for (int day : pagewren::entryDaysInMonth(folder, month.year(), month.month()))
                marked.insert(QDate(month.year(), month.month(), day));
            for (int day : pagewren::conflictDaysInMonth(folder, month.year(), month.month()))
                conflicted.insert(QDate(month.year(), month.month(), day));
        }
    }
    watchShownFolders(folder);
    if (conflicted != conflicted_) {
        conflicted_ = std::move(conflicted);
        updateCells();
    }
    if (marked == marked_)
        return;
    marked_ = std::move(marked);
    applyMarks();
}

// The month folders listed for the marks, their year folders (a month folder
// made or moved there shows), and the folder that holds the year folders.
// Folders that do not exist are not watched; the one above them is.
void DiaryCalendar::watchShownFolders(const std::string& folder)
{
    QStringList wanted;
    if (folder_) {
        const pagewren::YearFolderPlace place = pagewren::yearFolderPlace(folder);
        wanted.append(QString::fromStdString(place.parent.empty() ? "." : place.parent));
        const QDate shown(yearShown(), monthShown(), 1);
        for (int offset : {-1, 0, 1}) {
            const QDate month = shown.addMonths(offset); // its first day
            if (!month.isValid() || month.year() < 1)
                continue;
            const pagewren::EntryDate date = pagewren::toEntryDate(month);
            wanted.append(QString::fromStdString(folder + std::to_string(date.year)));
            wanted.append(QString::fromStdString(pagewren::monthFolderPath(folder, date)));
        }
    }
    wanted.removeDuplicates();
    QStringList existing;
    for (const QString& path : wanted) {
        if (QFileInfo(path).isDir())
            existing.append(path);
    }
    const QStringList watched = watch_->directories();
    if (QSet<QString>(watched.begin(), watched.end()) ==
        QSet<QString>(existing.begin(), existing.end()))
        return;
    if (!watched.isEmpty())
        watch_->removePaths(watched);
    if (!existing.isEmpty())
        watch_->addPaths(existing);
}

void DiaryCalendar::setDraftDates(QSet<QDate> dates)
{
    if (dates == drafted_)
        return;
    drafted_ = std::move(dates);
    applyMarks();
}

// Bold and italic-underlined on top of whatever Qt draws for the day (weekend
// colour, greyed days of the neighbouring months).
void DiaryCalendar::applyMarks()
{
    setDateTextFormat(QDate(), QTextCharFormat()); // drops every earlier mark
    for (const QDate& date : marked_ | drafted_) {
        QTextCharFormat format;
        if (marked_.contains(date))
            format.setFontWeight(QFont::Bold);
        if (drafted_.contains(date)) {
            format.setFontItalic(true);
            format.setFontUnderline(true);
        }
        setDateTextFormat(date, format);
    }
}

void DiaryCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    QCalendarWidget::paintCell(painter, rect, date);
    // The marks take the day's text colour, so they show on the selection
    // and on the plain background alike.
    const QColor frame =
        palette().color(date == selectedDate() ? QPalette::HighlightedText : QPalette::Text);
    if (conflicted_.contains(date)) {
        // Another copy of the day: a folded corner at the top right.
        const int side = std::max(6, std::min(rect.width(), rect.height()) * 2 / 5);
        const QPoint corner = rect.topRight() + QPoint(-1, 1);
        const QPoint points[] = {corner, corner - QPoint(side, 0), corner + QPoint(0, side)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(frame);
        painter->drawPolygon(points, 3);
        painter->restore();
    }
    if (date != QDate::currentDate())
        return;
    // Today's cell is painted whenever the calendar is: the leaf's number
    // follows the day past midnight.
    if (date != todayOnIcon_)
        QMetaObject::invokeMethod(const_cast<DiaryCalendar*>(this),
                                  &DiaryCalendar::refreshTodayIcon, Qt::QueuedConnection);
    // Two pixels wide, one in from the cell's edge: clear of the selection's
    // own border and of the day number.
    const QRect inside = rect.adjusted(1, 1, -1, -1);
    constexpr int kWidth = 2;
    painter->fillRect(QRect(inside.left(), inside.top(), inside.width(), kWidth), frame);
    painter->fillRect(QRect(inside.left(), inside.bottom() - kWidth + 1, inside.width(), kWidth),
                      frame);
    painter->fillRect(QRect(inside.left(), inside.top(), kWidth, inside.height()), frame);
    painter->fillRect(QRect(inside.right() - kWidth + 1, inside.top(), kWidth, inside.height()),
                      frame);
}

bool DiaryCalendar::eventFilter(QObject* watched, QEvent* event)
{
    // Qt also filters the whole application through this function while the
    // year is being edited: only a wheel over the calendar itself is dropped.
    if (event->type() == QEvent::Wheel) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget)))
            return true;
    }
    return QCalendarWidget::eventFilter(watched, event);
}
