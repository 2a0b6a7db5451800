#include "ui/windows/find_window.h"

#include "day/day_date.h"
#include "day/translated.h"
#include "ui/desktop/ui_language.h"
#include "ui/desktop/window_centring.h"
#include "ui/desktop/window_roles.h"
#include "ui/handler_guard.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

// One day that matched, ready to paint: the line around the match in three
// pieces, the match in the middle.
struct FoundDay {
    QDate date;
    QString before;
    QString match;
    QString after;
    QString where; // empty: the day's entry
};

using ResultRole = FindWindow::ResultRole;

// Long lines start a little before the match, so that it is in view.
constexpr int kLongestLead = 40;
constexpr int kLeadKept = 30;

// Blanks at a cut edge go; those next to the match stay, so that it reads
// as the words it is part of.
QString withoutLeadingBlanks(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    return text.mid(first);
}

FoundDay foundDay(const pagewren::EntryHit& hit)
{
    FoundDay day;
    day.date = pagewren::toQDate(hit.date);
    const std::string_view line = hit.line;
    day.before = QString::fromUtf8(line.substr(0, hit.start));
    day.match = QString::fromUtf8(line.substr(hit.start, hit.length));
    day.after = QString::fromUtf8(line.substr(hit.start + hit.length));
    if (hit.cutBefore || day.before.size() > kLongestLead)
        day.before = QStringLiteral("\u2026") + withoutLeadingBlanks(day.before.right(kLeadKept));
    if (hit.cutAfter)
        day.after += QStringLiteral("\u2026");
    if (!hit.copyName.empty())
        day.where =
            QCoreApplication::translate("FindWindow", "in another copy: "); // not the day's entry
    return day;
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The days found so far, in the order the search found them.
class FoundDaysModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(days_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(days_.size()))
            return {};
        const FoundDay& day = days_[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return dateText(day.date) + QStringLiteral("  ") + day.where + day.before + day.match +
                   day.after;
        case ResultRole::DateRole:
            return day.date;
        case ResultRole::BeforeMatchRole:
            return day.before;
        case ResultRole::MatchRole:
            return day.match;
        case ResultRole::AfterMatchRole:
            return day.after;
        case ResultRole::WhereRole:
            return day.where;
        default:
            return {};
        }
    }

    void append(const std::vector<pagewren::EntryHit>& hits)
    {
        if (hits.empty())
            return;
        const int first = int(days_.size());
        beginInsertRows({}, first, first + int(hits.size()) - 1);
        for (const pagewren::EntryHit& hit : hits)
            days_.push_back(foundDay(hit));
        endInsertRows();
    }

    void clear()
    {
        beginResetModel();
        days_.clear();
        endResetModel();
    }

private:
    std::vector<FoundDay> days_;
};

namespace {

// Paints a row as its date, then the line with the match in bold, cut with
// "…" where the row ends.
class FoundDayDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QRect area = option.rect.adjusted(4, 0, -4, 0);
        const QFont plain = option.font;
        QFont bold = plain;
        bold.setBold(true);
        QFont italic = plain;
        italic.setItalic(true);

        const QString date = dateText(index.data(ResultRole::DateRole).toDate());
        const QFontMetrics plainMetrics(plain);
        const int dateWidth = plainMetrics.horizontalAdvance(QStringLiteral("0000-00-00")) + 12;
        painter->setFont(plain);
        // Laid out left to right; under a right-to-left language each piece
        // takes its mirrored place, the date at the right.
        const auto shownAt = [&option](const QRect& place) {
            return QStyle::visualRect(option.direction, option.rect, place);
        };
        painter->drawText(shownAt(area), Qt::AlignLeft | Qt::AlignVCenter, date);
        area.setLeft(area.left() + dateWidth);

        const std::pair<QString, const QFont*> pieces[] = {
            {index.data(ResultRole::WhereRole).toString(), &italic},
            {index.data(ResultRole::BeforeMatchRole).toString(), &plain},
            {index.data(ResultRole::MatchRole).toString(), &bold},
            {index.data(ResultRole::AfterMatchRole).toString(), &plain},
        };
        for (const auto& [text, font] : pieces) {
            if (area.width() <= 0)
                break;
            const QFontMetrics metrics(*font);
            const QString shown = metrics.elidedText(text, Qt::ElideRight, area.width());
            painter->setFont(*font);
            painter->drawText(shownAt(area), Qt::AlignLeft | Qt::AlignVCenter, shown);
            if (shown != text)
                break;
            area.setLeft(area.left() + metrics.horizontalAdvance(shown));
        }
        painter->restore();
    }
};

} // namespace

FindWindow::FindWindow(pagewren::AppSettings& settings, QWidget& mainWindow, QWidget* parent)
    : SideWindow(parent), settings_(settings), mainWindow_(mainWindow)
{
    pagewren::announceWindowRoles();
    runner_ = new pagewren::BackgroundRunner(this);
    createControls();
    applyDesignedGeometry();
    connectHandlers();
}

FindWindow::~FindWindow()
{
    // The runner, a child, cancels and joins; nothing it delivers reaches
    // this window after that.
    delete runner_;
}

void FindWindow::createControls()
{
    setWindowTitle(tr("Find"));
    // Closing only hides the window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    queryField = new QLineEdit(this);
    queryField->setObjectName(QStringLiteral("queryField"));
    queryField->setClearButtonEnabled(true);
    // No label stands in front of either: a screen reader has only these.
    queryField->setAccessibleName(tr("Text to find"));
    resultList = new QListView(this);
    resultList->setObjectName(QStringLiteral("resultList"));
    results_ = new FoundDaysModel(this);
    resultList->setModel(results_);
    resultList->setItemDelegate(new FoundDayDelegate(resultList));
    resultList->setUniformItemSizes(true);
    resultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultList->setSelectionMode(QAbstractItemView::SingleSelection);
    resultList->setAccessibleName(tr("Days found"));
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    typingPause_.setSingleShot(true);
    typingPause_.setInterval(kTypingPauseMs);
    setTabOrder(queryField, resultList);
}

void FindWindow::applyDesignedGeometry()
{
    resize(kClientWidth, kClientHeight);
    // Beside the diary, or at least not over its column of Save and the
    // calendar, which the layout keeps 270 pixels from its right edge.
    pagewren::placeEachShowFromHiddenBeside(*this, mainWindow_, kMainWindowColumn);
    layOut();
}

void FindWindow::connectHandlers()
{
    using pagewren::guarded;
    connect(queryField, &QLineEdit::textEdited, this, guarded(this, &FindWindow::queryEdited));
    connect(&typingPause_, &QTimer::timeout, this, guarded(this, &FindWindow::startSearch));
    connect(queryField, &QLineEdit::returnPressed, this,
            guarded(this, &FindWindow::chooseCurrentResult));
    connect(resultList, &QListView::activated, this, guarded(this, &FindWindow::resultActivated));
    // Escape closes from either control; up and down in the field walk the
    // list, so the keyboard never has to leave the field.
    queryField->installEventFilter(this);
    resultList->installEventFilter(this);
}

void FindWindow::layOut()
{
    const int w = width();
    const int h = height();
    pagewren::place(*queryField, {12, 12, w - 24, 26});
    pagewren::place(*resultList, {12, 46, w - 24, h - 46 - 36});
    pagewren::place(*summaryLabel, {12, h - 30, w - 24, 22});
}

void FindWindow::chooseCurrentResult()
{
    chooseResult(resultList->currentIndex().row());
}

void FindWindow::resultActivated(const QModelIndex& index)
{
    chooseResult(index.row());
}

void FindWindow::hideEvent(QHideEvent* event)
{
    // Nobody looks at a hidden window's results: stop working for them.
    if (!event->spontaneous() && searching_) {
        cancelSearch();
        summaryLabel->clear();
    }
    QWidget::hideEvent(event);
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (watched == queryField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            QApplication::sendEvent(resultList, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindWindow::openFromMainWindow()
{
    pagewren::showInFrontOf(*this, mainWindow_);
    queryField->setFocus();
    queryField->selectAll();
    if (!queryField->text().isEmpty())
        startSearch();
}

void FindWindow::queryEdited()
{
    typingPause_.start();
}

void FindWindow::startSearch()
{
    typingPause_.stop();
    cancelSearch();
    results_->clear();
    const std::string query = queryField->text().toStdString();
    resultsQuery_ = query;
    if (query.empty()) {
        summaryLabel->clear();
        return;
    }
    summaryLabel->setText(tr("Searching\u2026"));
    searching_ = runner_->start(
        [this, folder = settings_.DiaryFolder, query](const pagewren::BackgroundRunner::Job& job) {
            runSearch(job, folder, query);
        });
    if (!searching_)
        summaryLabel->setText(tr("The search could not start: the system made no new thread"));
}

void FindWindow::cancelSearch()
{
    searching_ = false;
    runner_->cancel();
}

bool FindWindow::anySearchThreadBusy() const
{
    return runner_->anyThreadBusy();
}

// On the runner's thread: everything it hands over goes through the job.
void FindWindow::runSearch(const pagewren::BackgroundRunner::Job& job, const std::string& folder,
                           const std::string& query)
{
    using Clock = std::chrono::steady_clock;
    // The first day shows at once; later ones in groups, so that a search
    // matching thousands of days does not flood the event loop.
    constexpr auto kGroupInterval = std::chrono::milliseconds(30);
    auto pending = std::make_shared<std::vector<pagewren::EntryHit>>();
    bool shownAny = false;
    Clock::time_point lastHandOver = Clock::now();
    auto handOver = [&] {
        if (pending->empty())
            return;
        job.deliver([this, hits = pending] { receiveHits(*hits); });
        pending = std::make_shared<std::vector<pagewren::EntryHit>>();
        lastHandOver = Clock::now();
        shownAny = true;
    };

    pagewren::SearchTotals totals;
    QString failure;
    try {
        totals = pagewren::searchEntries(
            folder, pagewren::TextQuery(query), job.cancelled(), [&](pagewren::EntryHit&& hit) {
                pending->push_back(std::move(hit));
                if (!shownAny || Clock::now() - lastHandOver >= kGroupInterval)
                    handOver();
            });
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    handOver();
    job.deliver([this, totals, failure] { receiveEnd(totals, failure); });
}

void FindWindow::receiveHits(const std::vector<pagewren::EntryHit>& hits)
{
    const bool first = results_->rowCount() == 0;
    results_->append(hits);
    if (first && results_->rowCount() > 0)
        resultList->setCurrentIndex(results_->index(0));
    summaryLabel->setText(tr("Searching\u2026 %1 so far").arg(results_->rowCount()));
}

void FindWindow::receiveEnd(const pagewren::SearchTotals& totals, const QString& failure)
{
    searching_ = false;
    QString summary = summaryText(totals);
    if (!failure.isEmpty())
        summary += tr("; the search stopped: %1").arg(pagewren::errorText(failure.toStdString()));
    summaryLabel->setText(summary);
    emit searchFinished();
}

QString FindWindow::summaryText(const pagewren::SearchTotals& totals)
{
    // One and many: the shipped languages need no other plural forms.
    auto counted = [](std::size_t count, const char* one, const char* many) {
        return count == 1 ? tr(one) : tr(many).arg(count);
    };
    QString text = totals.daysMatched == 0
                       ? tr("No day matched")
                       : counted(totals.daysMatched, QT_TR_NOOP("1 day matched"),
                                 QT_TR_NOOP("%1 days matched"));
    if (totals.unreadableEntries > 0)
        text += QStringLiteral(", ") + counted(totals.unreadableEntries,
                                               QT_TR_NOOP("1 entry could not be read"),
                                               QT_TR_NOOP("%1 entries could not be read"));
    if (totals.unreadableFolders > 0)
        text += QStringLiteral(", ") + counted(totals.unreadableFolders,
                                               QT_TR_NOOP("1 folder could not be read"),
                                               QT_TR_NOOP("%1 folders could not be read"));
    return text;
}

void FindWindow::chooseResult(int row)
{
    if (row < 0 || row >= results_->rowCount())
        return;
    const QDate date = results_->index(row).data(ResultRole::DateRole).toDate();
    const bool mainWindowShown = mainWindow_.isVisible();
    emit dayChosen(date, resultsQuery_);
    // The entry is what the user wants to see now. A compositor that places
    // windows keeps this window over the diary and may only mark the diary
    // as asking for attention; closing this window hands it the keys.
    if (mainWindowShown && pagewren::compositorPlacesWindows())
        hide();
}
