// The diary's calendar on its own: days with an entry in bold, today's
// frame, and a mouse wheel that does nothing.
#include "ui/widgets/diary_calendar.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/main_window_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>

#include <cstdio>
#include <sys/stat.h>

namespace {

using pagewren::testing::entryPathOf;
using pagewren::testing::eventually;
using pagewren::testing::TempDir;
using pagewren::testing::writeBytes;

bool drawnBold(const DiaryCalendar& calendar, const QDate& date)
{
    return calendar.dateTextFormat(date).fontWeight() == QFont::Bold;
}

class DiaryCalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = dir_.path() + "/";
        calendar_.setEntryFolderSource([this] { return folder_; });
    }

    void addEntry(const QDate& date) { writeBytes(entryPathOf(folder_, date), "entry\r\n"); }

    TempDir dir_;
    std::string folder_;
    DiaryCalendar calendar_;
};

TEST_F(DiaryCalendarTest, MarksTheEntriesOfTheShownMonthAndItsNeighbours)
{
    const QDate entries[] = {{2026, 8, 31}, {2026, 9, 5}, {2026, 9, 30}, {2026, 10, 2}};
    for (const QDate& date : entries)
        addEntry(date);
    addEntry({2026, 7, 15}); // two months away: never visible with September
    // A folder named like an entry is none, and October's folder is "10-octobar".
    const std::string folderEntry = entryPathOf(folder_, {2026, 9, 7});
    ASSERT_EQ(::mkdir(folderEntry.c_str(), 0777), 0);
    writeBytes(folder_ + "2026/10-october/2026-10-09.txt", "misspelt folder\r\n");

    calendar_.setSelectedDate({2026, 9, 10});
    calendar_.refreshEntryMarks();
    EXPECT_EQ(calendar_.markedDates(), QSet<QDate>(std::begin(entries), std::end(entries)));
    for (const QDate& date : entries)
        EXPECT_TRUE(drawnBold(calendar_, date)) << date.toString().toStdString();
    for (const QDate& date : {QDate(2026, 9, 7), QDate(2026, 10, 9), QDate(2026, 9, 6)})
        EXPECT_FALSE(drawnBold(calendar_, date)) << date.toString().toStdString();

    // Paging re-marks by itself: August leaves, November arrives.
    addEntry({2026, 11, 3});
    auto* next = calendar_.findChild<QToolButton*>("qt_calendar_nextmonth");
    ASSERT_NE(next, nullptr);
    next->click();
    ASSERT_EQ(calendar_.monthShown(), 10);
    EXPECT_EQ(calendar_.markedDates(),
              (QSet<QDate>{{2026, 9, 5}, {2026, 9, 30}, {2026, 10, 2}, {2026, 11, 3}}));
    EXPECT_FALSE(drawnBold(calendar_, {2026, 8, 31}));
    EXPECT_TRUE(drawnBold(calendar_, {2026, 11, 3}));
}

// Entries moved by hand or by another program: the marks follow the shown
// month's folders, and a month folder made in the year folder, by themselves.
TEST_F(DiaryCalendarTest, FoldersChangedOnDiskReMarkByThemselves)
{
    addEntry({2026, 9, 5});
    calendar_.setSelectedDate({2026, 9, 10});
    calendar_.refreshEntryMarks();
    ASSERT_EQ(calendar_.markedDates(), QSet<QDate>{QDate(2026, 9, 5)});

    const std::string september = folder_ + "2026/09-september";
    ASSERT_EQ(::rename(september.c_str(), (dir_ / "moved away").c_str()), 0);
    EXPECT_TRUE(eventually([&] { return calendar_.markedDates().isEmpty(); }));

    ASSERT_EQ(::rename((dir_ / "moved away").c_str(), september.c_str()), 0);
    addEntry({2026, 10, 2}); // October's folder is new
    EXPECT_TRUE(eventually([&] {
        return calendar_.markedDates() == QSet<QDate>{QDate(2026, 9, 5), QDate(2026, 10, 2)};
    }));

    addEntry({2026, 9, 20}); // a new file in a folder already there
    EXPECT_TRUE(eventually([&] { return calendar_.markedDates().contains({2026, 9, 20}); }));
    EXPECT_TRUE(drawnBold(calendar_, {2026, 9, 20}));

    // A folder that has no year folders yet: the first entry made there shows.
    folder_ = dir_.path() + "/elsewhere/";
    ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
    calendar_.refreshEntryMarks();
    EXPECT_TRUE(calendar_.markedDates().isEmpty());
    addEntry({2026, 9, 1});
    EXPECT_TRUE(eventually([&] { return calendar_.markedDates().contains({2026, 9, 1}); }));
}

TEST_F(DiaryCalendarTest, EmptyMonthsAndAnotherFolderClearEarlierMarks)
{
    addEntry({2026, 3, 14});
    calendar_.setSelectedDate({2026, 3, 1});
    calendar_.refreshEntryMarks();
    ASSERT_TRUE(drawnBold(calendar_, {2026, 3, 14}));

    calendar_.setCurrentPage(2027, 6); // nothing there
    EXPECT_TRUE(calendar_.markedDates().isEmpty());
    EXPECT_FALSE(drawnBold(calendar_, {2026, 3, 14}));

    calendar_.setCurrentPage(2026, 3);
    ASSERT_TRUE(drawnBold(calendar_, {2026, 3, 14}));
    folder_ = dir_.path() + "/elsewhere/";
    calendar_.refreshEntryMarks();
    EXPECT_TRUE(calendar_.markedDates().isEmpty());
    EXPECT_FALSE(drawnBold(calendar_, {2026, 3, 14}));
}

// Sends one notch of the wheel, both ways, to `target`.
void turnWheel(QWidget* target)
{
    for (int delta : {120, -120, -120}) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
}

TEST_F(DiaryCalendarTest, TheWheelPagesNothing)
{
    // Qt's own calendar does page on the wheel; this is what the diary's must not do.
    QCalendarWidget plain;
    plain.setSelectedDate({2026, 5, 20});
    auto* plainTable = plain.findChild<QTableView*>();
    ASSERT_NE(plainTable, nullptr);
    turnWheel(plainTable->viewport());
    ASSERT_NE(plain.monthShown(), 5) << "the wheel event did not reach Qt's calendar";

    calendar_.setSelectedDate({2026, 5, 20});
    calendar_.show();
    auto* table = calendar_.findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    std::vector<QWidget*> parts{&calendar_, table, table->viewport()};
    for (QToolButton* button : calendar_.findChildren<QToolButton*>())
        parts.push_back(button);
    for (QWidget* part : parts) {
        SCOPED_TRACE(part->metaObject()->className() + std::string(" ") +
                     part->objectName().toStdString());
        turnWheel(part);
        EXPECT_EQ(calendar_.selectedDate(), QDate(2026, 5, 20));
        EXPECT_EQ(calendar_.monthShown(), 5);
        EXPECT_EQ(calendar_.yearShown(), 2026);
    }
}

// Where the selected day's cell is, in the calendar's own coordinates.
QRect selectedCell(const DiaryCalendar& calendar)
{
    auto* table = calendar.findChild<QTableView*>();
    const QModelIndex current = table->selectionModel()->currentIndex();
    QRect cell = table->visualRect(current);
    cell.moveTopLeft(table->viewport()->mapTo(&calendar, cell.topLeft()));
    return cell;
}

// Both side edges of the cell, half way down, where the day number never is.
bool framedIn(const QImage& image, const QRect& cell, const QColor& frame)
{
    const int y = cell.center().y();
    return image.pixelColor(cell.left() + 2, y) == frame &&
           image.pixelColor(cell.right() - 2, y) == frame;
}

TEST_F(DiaryCalendarTest, TodayIsFramedWhereverTheSelectionIs)
{
    const QDate today = QDate::currentDate();
    const QDate otherDay = today.addDays(today.day() < 15 ? 10 : -10); // same month
    const QColor text = calendar_.palette().color(QPalette::Text);
    const QColor onSelection = calendar_.palette().color(QPalette::HighlightedText);
    calendar_.resize(320, 240);
    calendar_.show();

    calendar_.setSelectedDate(otherDay);
    const QRect otherCell = selectedCell(calendar_);
    calendar_.setSelectedDate(today);
    const QRect todayCell = selectedCell(calendar_);
    ASSERT_NE(otherCell, todayCell);

    // Selected today: the frame in the selection's text colour.
    QImage image = calendar_.grab().toImage();
    EXPECT_TRUE(framedIn(image, todayCell, onSelection));
    EXPECT_FALSE(framedIn(image, otherCell, text));

    // The selection elsewhere: today keeps a frame, the selected day has none.
    calendar_.setSelectedDate(otherDay);
    image = calendar_.grab().toImage();
    EXPECT_TRUE(framedIn(image, todayCell, text));
    EXPECT_FALSE(framedIn(image, otherCell, onSelection));
}

} // namespace
