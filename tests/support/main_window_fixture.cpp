/*
 * Builds one main window per test inside a temporary working directory and finds its controls by
 * object name. SetUp enters the directory, routes errors to the fixture's recorder and only then
 * makes the window; TearDown undoes these steps in reverse, so the window goes while both are
 * still in place. The lookups go through mainWindow(), so in the fixture they reach whichever
 * window makeWindow() built last.
 */
#include "tests/support/main_window_fixture.h"
#include "ui/desktop/tray_keeper.h"

#include "day/day_date.h"
#include "storage/entry_path.h"
#include "ui/handler_guard.h"
#include "ui/widgets/diary_calendar.h"
#include "ui/widgets/diary_editor.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstdint>

namespace pagewren::testing {

std::string entryPathOf(const std::string& folder, const QDate& date)
{
    return entryPath(folder, toEntryDate(date));
}

void InTemporaryWorkingDirectory::SetUp()
{
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
}

void InTemporaryWorkingDirectory::TearDown()
{
    std::filesystem::current_path(previousDir_);
}

DiaryCalendar* MainWindowControls::calendar() const
{
    return controlNamed<DiaryCalendar>(mainWindow(), "Calendar1");
}

QTableView* MainWindowControls::calendarDays() const
{
    auto* days = calendar()->findChild<QTableView*>();
    if (!days)
        throw MissingControl("the calendar has no day table");
    return days;
}

DiaryEditor* MainWindowControls::memo() const
{
    return controlNamed<DiaryEditor>(mainWindow(), "Memo1");
}

QPushButton* MainWindowControls::saveButton() const
{
    return controlNamed<QPushButton>(mainWindow(), "Button3");
}

QPushButton* MainWindowControls::hideButton() const
{
    return controlNamed<QPushButton>(mainWindow(), "Button2");
}

QPushButton* MainWindowControls::settingsButton() const
{
    return controlNamed<QPushButton>(mainWindow(), "Button1");
}

QLabel* MainWindowControls::confirmation() const
{
    return controlNamed<QLabel>(mainWindow(), "Label1");
}

TrayIcon* MainWindowControls::trayIcon() const
{
    return controlNamed<TrayIcon>(mainWindow(), "pagewren_TrayIcon1");
}

void MainWindowFixture::SetUp()
{
    InTemporaryWorkingDirectory::SetUp();
    setErrorReport(&report_);
    settings_ = designedSettings();
    // A relative path, so it resolves inside the temporary directory entered above.
    settings_.DiaryFolder = "diary/";
    makeWindow();
}

void MainWindowFixture::makeWindow()
{
    // Destroys the old window first; the assignment alone would build the new one while the old
    // still existed. exits_ is not reset, so it counts across all windows of one test.
    window_.reset();
    window_ = std::make_unique<TForm1>(settings_);
    window_->setProcessExit([this] { ++exits_; });
    // Reads trayHost_ at each probe, so a test can change the answer after the window is built.
    window_->tray().setHostProbe([this] { return trayHost_; });
}

void MainWindowFixture::TearDown()
{
    window_.reset();
    setErrorReport(nullptr);
    InTemporaryWorkingDirectory::TearDown();
}

void MainWindowFixture::showWindow()
{
    window_->show();
    // A failure here returns from showWindow() only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

} // namespace pagewren::testing
