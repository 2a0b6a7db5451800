#pragma once

// The main window in a fresh working directory, as the window and start-up
// tests use it, and the lookups of its controls by name.

#include "storage/app_settings.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/recording_report.h"
#include "tests/support/window_controls.h"
#include "ui/windows/main_window.h"

#include <QDate>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class DiaryEditor;
class QLabel;
class QPushButton;
class QTableView;

namespace pagewren::testing {

// The path of `date`'s entry under the diary folder `folder`, as saving
// writes it.
std::string entryPathOf(const std::string& folder, const QDate& date);

// A fresh temporary folder as the working directory for each test, where
// the settings file and entries under a relative folder land. The previous
// working directory comes back afterwards.
class InTemporaryWorkingDirectory : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir_;

private:
    std::filesystem::path previousDir_;
};

// The controls of a main window, found by their numbered names.
class MainWindowControls {
public:
    virtual ~MainWindowControls() = default;

    DiaryCalendar* calendar() const;      // Calendar1
    QTableView* calendarDays() const;     // the calendar's day table, where its keys arrive
    DiaryEditor* memo() const;            // Memo1
    QPushButton* saveButton() const;      // Button3, "Save"
    QPushButton* hideButton() const;      // Button2, "."
    QPushButton* settingsButton() const;  // Button1, "?"
    QLabel* confirmation() const;         // Label1, the save confirmation
    pagewren::TrayIcon* trayIcon() const; // pagewren_TrayIcon1

protected:
    virtual TForm1& mainWindow() const = 0;
};

// A main window (not started: FormCreate is the test's to call) over the
// diary folder "diary/" in a fresh working directory, with errors going to
// `report_`, the process exit counted in `exits_` and the tray host's
// presence answered by `trayHost_`.
class MainWindowFixture : public InTemporaryWorkingDirectory, public MainWindowControls {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new main window over `settings_` in place of the last one (SetUp
    // makes the first).
    void makeWindow();
    void showWindow();
    // What the user does on picking a day: the calendar's own signal fires.
    void pickDate(const QDate& date) { window_->pickCalendarDate(date); }
    // The entry file of `date` in the diary folder "diary/".
    static std::string pathOf(const QDate& date) { return entryPathOf("diary/", date); }

    TForm1& mainWindow() const override { return *window_; }

    RecordingReport report_;
    AppSettings settings_;
    std::unique_ptr<TForm1> window_;
    bool trayHost_ = true;
    int exits_ = 0;
};

} // namespace pagewren::testing
