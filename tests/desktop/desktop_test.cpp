// The diary driven as a user drives it, on a real X server with a window
// manager (openbox) and, where a case needs one, a tray host (trayer). Results
// are read back from the files on disk and from the X server.

#include "tests/desktop/diary_case.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace desktop;
using namespace pagewren::desktop_files;
using pagewren::testing::readBytesIfPresent;
using pagewren::testing::writeBytes;

namespace {

// ---- files ------------------------------------------------------------------

// Everything any process does to the files directly in one folder, opening
// them for reading included, as "name:what" (the folder itself is "."), in
// the order it happened.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        constexpr uint32_t kAll = IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                  IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), kAll) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FolderWatch()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool watching() const { return fd_ >= 0; }

    // The events since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> events;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = read(fd_, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? std::string(event->name) : ".";
                events.push_back(name + ":" + describe(event->mask));
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return events;
    }

private:
    static std::string describe(uint32_t mask)
    {
        static const std::pair<uint32_t, const char*> kinds[] = {{IN_OPEN, "open"},
                                                                 {IN_ACCESS, "read"},
                                                                 {IN_MODIFY, "write"},
                                                                 {IN_ATTRIB, "attributes"},
                                                                 {IN_CLOSE_WRITE, "written"},
                                                                 {IN_CREATE, "created"},
                                                                 {IN_DELETE, "deleted"},
                                                                 {IN_MOVED_FROM, "renamed away"},
                                                                 {IN_MOVED_TO, "renamed here"}};
        std::string text;
        for (auto [bit, word] : kinds)
            if (mask & bit)
                text += (text.empty() ? "" : "+") + std::string(word);
        return text;
    }

    int fd_;
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "\n  " + line;
    return text.empty() ? " (none)" : text;
}

// ---- layout of the main window ----------------------------------------------------

// Client-area points of the main window's controls for a client size W x H,
// following the window's layout rule (everything right of the editor sits in a
// column 270 px from the right edge; the buttons hang from the bottom).
struct MainLayout {
    int width, height;
    int memoX() const { return 16 + 40; }
    int memoY() const { return 20 + 40; }
    int dotX() const { return width - 270 + 20; } // "." button centre
    int dotY() const { return height - 45 + 12; }
    int helpX() const { return width - 70 + 20; } // "?" button centre
    int helpY() const { return height - 45 + 12; }
    int calendarX() const { return width - 270; }
    int calendarY() const { return 20; }
};

// The calendar is 197 by 160: a navigation bar 23 px high (Qt's default style
// with the DejaVu fonts of install-deps), then seven equal rows (day names and
// six weeks) of seven columns. Aiming at a cell's middle leaves several pixels
// of slack either way.
constexpr int kCalendarWidth = 197;
constexpr int kCalendarHeight = 160;
constexpr int kCalendarNavigationBar = 23;

// Centre of week row `week` (0-5), column `column` (0-6) of the calendar.
std::pair<int, int> calendarCell(const MainLayout& layout, int week, int column)
{
    const double rowHeight = (kCalendarHeight - kCalendarNavigationBar) / 7.0;
    const double columnWidth = kCalendarWidth / 7.0;
    int x = layout.calendarX() + static_cast<int>((column + 0.5) * columnWidth);
    int y =
        layout.calendarY() + kCalendarNavigationBar + static_cast<int>((week + 1.5) * rowHeight);
    return {x, y};
}

constexpr Rgb kLime{0, 255, 0};
constexpr Rgb kRed{255, 0, 0};

// ---- fixture ------------------------------------------------------------------

class Desktop : public ::testing::Test, protected DiaryCase {
protected:
    void SetUp() override
    {
        setUpCase();
        session_.emplace(work_ / "session");
    }

    void TearDown() override
    {
        keepArtifactsIfWanted(
            HasFailure(),
            [this](const fs::path& png) {
                return session_ && !session_->display().empty() && session_->screenshot(png);
            },
            [this](std::ostream& log) {
                log << "== X session (Xvfb, openbox, trayer, tools) ==\n"
                    << (session_ ? readBytesIfPresent(session_->logFile()).value_or("") : "");
            });
        program_.stop();
        if (session_)
            session_->stop();
        session_.reset();
    }

    XSession& x() { return *session_; }

    // The desktop (with a tray host when asked), `settings` in the working
    // folder and the program started there. Entries a case needs are written
    // before.
    void startDiary(bool withTrayHost, const SettingsLines& settings)
    {
        x().start(withTrayHost);
        writeSettings(settings);
        startProgram();
    }

    // The program (again) in the working folder of a desktop already up.
    void startProgram() { DiaryCase::startProgram(x().environment()); }

    // startDiary(), then the main window once it shows; 0 when it never does.
    WindowId startAndWaitForMainWindow(bool withTrayHost, const SettingsLines& settings)
    {
        startDiary(withTrayHost, settings);
        return waitForMainWindow();
    }

    // The viewable window titled exactly `title` (case included; xdotool's
    // search ignores case) that the window manager manages (the tray icon's own
    // window may carry the program's name too).
    WindowId waitForWindow(const std::string& title)
    {
        WindowId found = 0;
        waitFor([&] {
            for (WindowId id : x().findWindows("^" + title + "$", true)) {
                if (x().windowName(id) == title && x().wmState(id) == "Normal") {
                    found = id;
                    return true;
                }
            }
            return !program_.running();
        });
        return found;
    }

    WindowId waitForMainWindow() { return waitForWindow("Pagewren"); }
    std::string noMainWindow() const
    {
        return "no window titled \"Pagewren\" (program: " + program_.describe() + ")";
    }

    std::optional<WindowId> waitForTrayIcon()
    {
        std::optional<WindowId> icon;
        waitFor([&] {
            icon = x().trayIcon("pagewren");
            if (!icon)
                return !program_.running();
            auto g = x().geometry(*icon);
            return g && g->viewable;
        });
        return icon;
    }

    // A destroyed window counts as not viewable.
    bool waitViewable(WindowId id, bool viewable)
    {
        return waitFor([&] {
            auto g = x().geometry(id);
            return g ? g->viewable == viewable : !viewable;
        });
    }

    bool waitWmState(WindowId id, const std::string& state)
    {
        return waitFor([&] { return x().wmState(id) == state; });
    }

    // Keys go to the active window: make it the main window first, as a user
    // would by clicking it.
    ::testing::AssertionResult activateAndWait(WindowId id)
    {
        x().activate(id);
        if (waitFor([&] { return x().activeWindow() == id; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "window " << id << " never became active";
    }

    // The client size as given, and the window centred on the 1280x1024 screen:
    // the client area's offset from the exactly centred position may only be
    // what the frame (title bar, borders) accounts for.
    ::testing::AssertionResult isCentredWithSize(WindowId id, int width, int height)
    {
        std::optional<WindowGeometry> g;
        waitFor([&] {
            g = x().geometry(id);
            return g && g->viewable && g->width == width && g->height == height;
        });
        if (!g || !g->viewable)
            return ::testing::AssertionFailure() << "window " << id << " is not viewable";
        if (g->width != width || g->height != height)
            return ::testing::AssertionFailure() << "client size " << g->width << "x" << g->height
                                                 << ", expected " << width << "x" << height;
        FrameExtents frame = x().frameExtents(id).value_or(FrameExtents{});
        const int centredX = (XSession::kScreenWidth - width) / 2;
        const int centredY = (XSession::kScreenHeight - height) / 2;
        const int slackX = std::max(frame.left, frame.right) + 1;
        const int slackY = frame.top + frame.bottom + 1;
        if (std::abs(g->x - centredX) > slackX || std::abs(g->y - centredY) > slackY)
            return ::testing::AssertionFailure()
                   << "client area at " << g->x << "," << g->y << ", centred would be " << centredX
                   << "," << centredY << " (frame " << frame.left << "," << frame.right << ","
                   << frame.top << "," << frame.bottom << ")";
        return ::testing::AssertionSuccess();
    }

    // Every listed client-area point of the window shows `colour` on screen.
    ::testing::AssertionResult
    waitForColour(WindowId id, const std::vector<std::pair<int, int>>& points, Rgb colour)
    {
        std::string seen;
        bool ok = waitFor([&] {
            auto g = x().geometry(id);
            if (!g)
                return false;
            seen.clear();
            bool all = true;
            for (auto [px, py] : points) {
                Rgb c = x().pixel(g->x + px, g->y + py);
                seen += " (" + std::to_string(px) + "," + std::to_string(py) + ")=" + toString(c);
                all = all && c == colour;
            }
            return all;
        });
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected " << toString(colour) << ", saw" << seen;
    }

    std::optional<XSession> session_;
};

// ---- cases ------------------------------------------------------------------------

TEST_F(Desktop, StartsCentredAtItsSavedSizeAndSavesTypedLinesWithCrLf)
{
    SettingsLines settings = diarySettings();
    settings.width = 800;
    settings.height = 400;
    WindowId main = startAndWaitForMainWindow(false, settings);
    ASSERT_NE(main, 0u) << noMainWindow();
    EXPECT_TRUE(isCentredWithSize(main, 800, 400));

    // A click into the editor, as a user who moved the focus away would.
    MainLayout layout{800, 400};
    ASSERT_TRUE(activateAndWait(main));
    x().click(main, layout.memoX(), layout.memoY());
    x().type("first line");
    x().key({"Return"});
    x().type("second line");
    x().key({"ctrl+s"});

    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "first line\r\nsecond line\r\n"));
    EXPECT_EQ(filesUnder(work_ / "diary").size(), 1u) << "the save wrote more than the entry file";
}

TEST_F(Desktop, CalendarClicksLoadOtherDaysAndTodaysEntryRoundTrips)
{
    // Today's entry, and one for a day the keyboard can reach without
    // knowing the calendar's layout (Home = first of the month, End = last).
    const Day today = localToday();
    const bool todayIsFirst = today.day == 1;
    const Day other{today.year, today.month,
                    todayIsFirst ? daysInMonth(today.year, today.month) : 1};
    const std::string todayText = "first line\r\nsecond line\r\n";
    const std::string otherText = "older\nentry with an LF\r\nend\r\n";
    const fs::path todayFile = entryFile(folder_, today);
    const fs::path otherFile = entryFile(folder_, other);
    writeBytes(todayFile, todayText);
    writeBytes(otherFile, otherText);
    makeOld(todayFile);
    makeOld(otherFile);
    WindowId main = startAndWaitForMainWindow(false, diarySettings());
    if (todayAtStart_ != today)
        GTEST_SKIP() << "the run crossed midnight while starting";
    ASSERT_NE(main, 0u) << noMainWindow();
    ASSERT_TRUE(activateAndWait(main));
    MainLayout layout{709, 344};

    // Click a day of this month two weeks away from today: weeks 1 and 3 of
    // the grid always lie inside the month (days 1-14 and 15-28).
    auto [cellX, cellY] = calendarCell(layout, today.day >= 15 ? 1 : 3, 3);
    x().click(main, cellX, cellY);
    x().key({"ctrl+s"});
    // The clicked day has no entry: the editor was emptied, so its new file
    // holds only the final line break, and today's file was not touched.
    std::optional<fs::path> clickedFile;
    bool saved = waitFor([&] {
        for (const auto& f : filesUnder(work_ / "diary"))
            if (f != todayFile && f != otherFile)
                clickedFile = f;
        return clickedFile.has_value();
    });
    ASSERT_TRUE(saved) << "no entry saved for the clicked day";
    EXPECT_TRUE(waitForBytes(*clickedFile, "\r\n"));
    EXPECT_FALSE(rewrittenSince(todayFile, kOldTime))
        << "today's entry was saved instead of the clicked day's";

    // A day with an entry loads it: saving it unchanged gives the same bytes,
    // the LF inside included.
    x().key({todayIsFirst ? "End" : "Home"});
    x().key({"ctrl+s"});
    EXPECT_TRUE(waitFor([&] { return rewrittenSince(otherFile, kOldTime); }))
        << "no save for " << otherFile;
    EXPECT_TRUE(waitForBytes(otherFile, otherText));

    // Back to today: its text is loaded again and a save leaves it byte-identical.
    if (todayIsFirst) {
        x().key({"Home"});
    } else {
        x().key(std::vector<std::string>(static_cast<size_t>(today.day - 1), "Right"));
    }
    x().key({"ctrl+s"});
    EXPECT_TRUE(waitFor([&] { return rewrittenSince(todayFile, kOldTime); }))
        << "no save for " << todayFile;
    EXPECT_TRUE(waitForBytes(todayFile, todayText));
    // Three entries; the two saves wrote the bytes each file held already, so
    // no earlier version of either was kept.
    const fs::path versions = work_ / "diary" / "versions";
    std::size_t entries = 0;
    std::size_t kept = 0;
    for (const fs::path& file : filesUnder(work_ / "diary"))
        ++(file.string().starts_with(versions.string() + "/") ? kept : entries);
    EXPECT_EQ(entries, 3u);
    EXPECT_EQ(kept, 0u);
}

TEST_F(Desktop, DotHidesToTrayAndTrayClickBringsItBackCentredWithItsText)
{
    WindowId main = startAndWaitForMainWindow(true, diarySettings());
    ASSERT_NE(main, 0u) << noMainWindow();
    std::optional<WindowId> icon = waitForTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon of the program inside trayer's panel";
    ASSERT_TRUE(activateAndWait(main));
    MainLayout layout{709, 344};
    x().click(main, layout.memoX(), layout.memoY());
    x().type("kept while hidden");

    // Moved away by the user: the way back from the tray centres it again.
    x().check({"xdotool", "windowmove", std::to_string(main), "20", "30"});
    ASSERT_TRUE(waitFor([&] {
        auto g = x().geometry(main);
        return g && g->x < 100 && g->y < 100;
    })) << "the window manager did not move the window";

    x().click(main, layout.dotX(), layout.dotY());
    ASSERT_TRUE(waitViewable(main, false)) << "\".\" did not hide the window";
    EXPECT_NE(x().wmState(main), "Iconic")
        << "\".\" minimised the window although a tray host is there";
    auto iconGeometry = x().geometry(*icon);
    ASSERT_TRUE(iconGeometry && iconGeometry->viewable)
        << "the tray icon went away with the window";

    x().click(*icon, iconGeometry->width / 2, iconGeometry->height / 2);
    ASSERT_TRUE(waitViewable(main, true)) << "a tray click did not bring the window back";
    EXPECT_TRUE(isCentredWithSize(main, 709, 344));

    // The text survived the trip: saving it writes it.
    ASSERT_TRUE(activateAndWait(main));
    x().key({"ctrl+s"});
    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "kept while hidden\r\n"));

    x().key({"ctrl+m"});
    EXPECT_TRUE(waitViewable(main, false)) << "Ctrl+M did not hide the window";
    auto iconAfter = x().geometry(*icon);
    EXPECT_TRUE(iconAfter && iconAfter->viewable) << "the tray icon went away with the window";
    EXPECT_TRUE(program_.running()) << program_.describe();
}

TEST_F(Desktop, ATrayHostStartingAfterTheDiaryGetsTheIconAndDotHidesToIt)
{
    WindowId main = startAndWaitForMainWindow(false, diarySettings());
    ASSERT_NE(main, 0u) << noMainWindow();
    x().startTrayHost();
    std::optional<WindowId> icon = waitForTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon of the program inside a trayer started after it";

    MainLayout layout{709, 344};
    ASSERT_TRUE(activateAndWait(main));
    x().click(main, layout.dotX(), layout.dotY());
    ASSERT_TRUE(waitViewable(main, false)) << "\".\" did not hide the window";
    EXPECT_NE(x().wmState(main), "Iconic") << "\".\" minimised the window beside a tray";
    auto iconGeometry = x().geometry(*icon);
    ASSERT_TRUE(iconGeometry && iconGeometry->viewable);
    x().click(*icon, iconGeometry->width / 2, iconGeometry->height / 2);
    EXPECT_TRUE(waitViewable(main, true)) << "a tray click did not bring the window back";
}

TEST_F(Desktop, StartMinimizedInTrayShowsOnlyTheIconUntilItIsClicked)
{
    SettingsLines settings = diarySettings();
    settings.startMode = "minimizedintray";
    const Day today = localToday();
    const std::string todayText = "written before the start\r\n";
    const fs::path todayFile = entryFile(folder_, today);
    writeBytes(todayFile, todayText);
    makeOld(todayFile);
    startDiary(true, settings);
    if (todayAtStart_ != today)
        GTEST_SKIP() << "the run crossed midnight while starting";

    std::optional<WindowId> icon = waitForTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon of the program inside trayer's panel (program: "
                      << program_.describe() << ")";
    // Had the window been shown as well, the click below would hide it and the
    // window would not come up afterwards.
    EXPECT_TRUE(x().findWindows("^Pagewren$", true).empty())
        << "a window is showing after a start in the tray";

    auto iconGeometry = x().geometry(*icon);
    ASSERT_TRUE(iconGeometry);
    x().click(*icon, iconGeometry->width / 2, iconGeometry->height / 2);
    WindowId main = waitForMainWindow();
    ASSERT_NE(main, 0u) << "a tray click did not show the window";
    EXPECT_TRUE(isCentredWithSize(main, 709, 344));

    // Today's entry is in the editor: saving it unchanged rewrites the same bytes.
    ASSERT_TRUE(activateAndWait(main));
    x().key({"ctrl+s"});
    EXPECT_TRUE(waitFor([&] { return rewrittenSince(todayFile, kOldTime); }))
        << "no save for " << todayFile;
    EXPECT_TRUE(waitForBytes(todayFile, todayText));

    // The start mode stays, so the next start is in the tray again.
    x().closeWindow(main);
    ASSERT_TRUE(exitsWithZero());
    EXPECT_EQ(visible(readBytesIfPresent(settingsFile())), visible(settings.bytes()));
}

TEST_F(Desktop, ASecondStartBringsTheFirstUpFromTheTrayTouchesNothingAndEndsWithZero)
{
    const SettingsLines settings = diarySettings();
    WindowId main = startAndWaitForMainWindow(true, settings);
    ASSERT_NE(main, 0u) << noMainWindow();
    ASSERT_TRUE(waitForTrayIcon()) << "no tray icon of the program inside trayer's panel";
    ASSERT_TRUE(activateAndWait(main));
    x().key({"ctrl+m"});
    ASSERT_TRUE(waitViewable(main, false)) << "Ctrl+M did not hide the window";

    // The second start runs in the same folder, as a second click on the
    // menu entry would.
    FolderWatch watch(work_);
    ASSERT_TRUE(watch.watching());
    Process second;
    second.start({programPath()}, x().environment(), work_, work_ / "session" / "second.log");
    ASSERT_TRUE(second.waitExit(30s)) << "the second start runs beside the first";
    EXPECT_EQ(second.exitCode(), 0)
        << second.describe() << ": "
        << readBytesIfPresent(work_ / "session" / "second.log").value_or("");
    EXPECT_TRUE(waitViewable(main, true)) << "the first diary's window stayed in the tray";
    EXPECT_TRUE(isCentredWithSize(main, 709, 344));
    EXPECT_TRUE(program_.running()) << program_.describe();
    const std::vector<std::string> touched = watch.take();
    EXPECT_TRUE(touched.empty()) << "the diary's folder was touched:" << joined(touched);

    // The settings are the first diary's, written once, when it closes: one
    // new file renamed over the old one (the lock's descriptor on the old
    // file closes without writing to it).
    x().closeWindow(main);
    ASSERT_TRUE(exitsWithZero());
    int settingsWrites = 0;
    const std::vector<std::string> events = watch.take();
    for (const auto& event : events) {
        if (event == "PagewrenSettings.txt:renamed here" || event == "PagewrenSettings.txt:write")
            ++settingsWrites;
    }
    EXPECT_EQ(settingsWrites, 1) << "events in the diary's folder at the close:" << joined(events);
    EXPECT_EQ(visible(readBytesIfPresent(settingsFile())), visible(settings.bytes()));
}

TEST_F(Desktop, WithoutTrayHostDotAndCtrlMMinimiseAndTheWindowComesBack)
{
    WindowId main = startAndWaitForMainWindow(false, diarySettings());
    ASSERT_NE(main, 0u) << noMainWindow();
    MainLayout layout{709, 344};
    ASSERT_TRUE(activateAndWait(main));

    x().click(main, layout.dotX(), layout.dotY());
    EXPECT_TRUE(waitWmState(main, "Iconic"))
        << "\".\" left the window in state \"" << x().wmState(main) << "\"";

    x().activate(main);
    ASSERT_TRUE(waitWmState(main, "Normal")) << "the minimised window could not be restored";
    EXPECT_TRUE(waitViewable(main, true));

    ASSERT_TRUE(activateAndWait(main));
    x().key({"ctrl+m"});
    EXPECT_TRUE(waitWmState(main, "Iconic"))
        << "Ctrl+M left the window in state \"" << x().wmState(main) << "\"";
    x().activate(main);
    EXPECT_TRUE(waitWmState(main, "Normal")) << "the minimised window could not be restored";
    EXPECT_TRUE(program_.running()) << program_.describe();
}

TEST_F(Desktop, ClosingThroughTheWindowManagerWritesTheSettingsAndExitsWithZero)
{
    // "Minimizedintray" is not the tray value: a normal start, written back as "normal".
    const SettingsLines settings{.startMode = "Minimizedintray",
                                 .formColor = 16777215,
                                 .formColorIndex = 15,
                                 .memoColor = 12632256,
                                 .memoColorIndex = 8,
                                 .fontColor = 8388608,
                                 .fontColorIndex = 4,
                                 .fontSize = 14,
                                 .fontSizeIndex = 4,
                                 .folder = folder_ + "  "};
    WindowId main = startAndWaitForMainWindow(false, settings);
    ASSERT_NE(main, 0u) << noMainWindow();
    ASSERT_TRUE(activateAndWait(main));
    x().click(main, MainLayout{709, 344}.memoX(), MainLayout{709, 344}.memoY());
    x().type("never saved");

    x().check({"xdotool", "windowsize", std::to_string(main), "900", "500"});
    ASSERT_TRUE(waitFor([&] {
        auto g = x().geometry(main);
        return g && g->width == 900 && g->height == 500;
    })) << "the window manager did not resize the window";

    x().closeWindow(main);
    ASSERT_TRUE(exitsWithZero());

    SettingsLines expected = settings;
    expected.startMode = "normal";
    expected.width = 900;
    expected.height = 500;
    expected.folder = folder_;
    EXPECT_EQ(visible(readBytesIfPresent(settingsFile())), visible(expected.bytes()));
    EXPECT_TRUE(filesUnder(work_ / "diary").empty()) << "closing saved the entry";
}

TEST_F(Desktop, SaveIntoAMissingParentFolderReportsAndCancelEndsWithoutWritingSettings)
{
    SettingsLines settings;
    settings.folder = (work_ / "missing-parent" / "diary").string() + "/";
    const std::string settingsBefore = settings.bytes();
    WindowId main = startAndWaitForMainWindow(false, settings);
    ASSERT_NE(main, 0u) << noMainWindow();
    ASSERT_TRUE(activateAndWait(main));
    x().key({"ctrl+s"});

    // The error report: a box captioned with the program file's name.
    WindowId report = waitForWindow("pagewren");
    ASSERT_NE(report, 0u) << "no error report appeared (program: " << program_.describe() << ")";
    EXPECT_TRUE(program_.running()) << "the program ended before the report was answered";

    ASSERT_TRUE(activateAndWait(report));
    x().key({"Escape"});
    ASSERT_TRUE(exitsWithZero());
    EXPECT_EQ(visible(readBytesIfPresent(settingsFile())), visible(settingsBefore))
        << "Cancel wrote the settings";
    EXPECT_FALSE(fs::exists(work_ / "missing-parent"))
        << "the save created folders below a missing parent";
}

// Clipboard tools and remote-desktop bridges often own the clipboard for a
// single answer and then quit. A paste from such an owner, by Ctrl+V and by
// the middle button, inserts what it answered or nothing, and the diary with
// the text typed before it lives on.
TEST_F(Desktop, APasteFromAClipboardOwnerThatQuitsAfterOneAnswerKeepsTheTypedText)
{
    SettingsLines settings = diarySettings();
    WindowId main = startAndWaitForMainWindow(false, settings);
    ASSERT_NE(main, 0u) << noMainWindow();
    MainLayout layout{settings.width, settings.height};
    ASSERT_TRUE(activateAndWait(main));
    x().click(main, layout.memoX(), layout.memoY());
    x().type("typed first ");

    const fs::path ownerLog = work_ / "session" / "xclip.log";
    const struct {
        const char* selection;
        std::function<void()> paste;
    } pastes[] = {
        {"clipboard", [&] { x().key({"ctrl+v"}); }},
        // Right of the typed line: the middle button pastes where it clicks.
        {"primary", [&] { x().click(main, settings.width - 300, layout.memoY(), 2); }},
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.selection);
        fs::remove(ownerLog);
        Process owner;
        owner.start(
            {"sh", "-c",
             std::string("printf 'pasted ' | exec xclip -verbose -quiet -loops 1 -selection ") +
                 p.selection},
            x().environment(), work_, ownerLog);
        // It says so once it owns the selection.
        ASSERT_TRUE(waitFor([&] {
            return readBytesIfPresent(ownerLog).value_or("").find("selection request") !=
                       std::string::npos ||
                   !owner.running();
        }));
        ASSERT_TRUE(owner.running()) << readBytesIfPresent(ownerLog).value_or("");
        p.paste();
        EXPECT_TRUE(owner.waitExit(30s)) << "nobody asked the clipboard's owner";
        ASSERT_TRUE(program_.running()) << "the paste ended the diary: " << program_.describe();
    }
    x().type("typed last");
    x().key({"ctrl+s"});
    // Each paste inserted its answer or, where the owner was gone before Qt's
    // second question, nothing; the typed words are there either way.
    std::string saved;
    ASSERT_TRUE(waitFor([&] {
        for (const fs::path& file : todaysEntryFiles())
            if (auto bytes = readBytesIfPresent(file))
                saved = *bytes;
        return saved.find("typed last") != std::string::npos;
    })) << "nothing saved";
    const std::set<std::string> expected = {
        "typed first typed last\r\n",
        "typed first pasted typed last\r\n",
        "typed first pasted pasted typed last\r\n",
    };
    EXPECT_TRUE(expected.count(saved)) << saved;
    ASSERT_TRUE(program_.running()) << program_.describe();
}

// Ctrl+P and Enter on a desktop without printers: the dialog offers a PDF in
// the documents folder, the file is the user's alone, and a box says where
// it went.
TEST_F(Desktop, PrintToAFileGoesToTheDocumentsFolderForTheUserAlone)
{
    const fs::path documents = work_ / "session" / "home" / "Documents";
    fs::create_directories(documents);
    WindowId main = startAndWaitForMainWindow(false, diarySettings());
    ASSERT_NE(main, 0u) << noMainWindow();
    ASSERT_TRUE(activateAndWait(main));
    x().type("printed words");
    x().key({"ctrl+p"});
    WindowId dialog = waitForWindow("Print");
    ASSERT_NE(dialog, 0u) << "Ctrl+P opened no window titled \"Print\"";
    ASSERT_TRUE(waitFor([&] { return x().activeWindow() == dialog; }));
    x().key({"Return"});

    std::optional<fs::path> printed;
    ASSERT_TRUE(waitFor([&] {
        for (const fs::path& file : filesUnder(documents))
            if (file.extension() == ".pdf")
                printed = file;
        return printed.has_value();
    })) << "nothing printed into "
        << documents;
    bool namedAfterTheDay = false;
    for (const fs::path& entry : todaysEntryFiles())
        namedAfterTheDay |= entry.stem() == printed->stem();
    EXPECT_TRUE(namedAfterTheDay) << *printed;
    EXPECT_TRUE(
        waitFor([&] { return readBytesIfPresent(*printed).value_or("").starts_with("%PDF-"); }));
    EXPECT_EQ(fs::status(*printed).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The box that says where it went; Enter closes it.
    WindowId told = 0;
    ASSERT_TRUE(waitFor([&] {
        told = x().activeWindow().value_or(0);
        return told != dialog && told != main && x().windowName(told) == "Print";
    })) << "no box said where the file went";
    x().key({"Return"});
    EXPECT_TRUE(waitFor([&] { return x().activeWindow() == main; }));
}

// The longest notice under the editor, with the desktop's own font at the
// designed size: its sentence wraps to a second line instead of being cut.
TEST_F(Desktop, ALongNoticeWrapsToASecondLineAtTheDesignedSize)
{
    const fs::path today = entryFile(folder_, localToday());
    writeBytes(today, "saved on this computer\r\n");
    WindowId main = startAndWaitForMainWindow(false, diarySettings());
    ASSERT_NE(main, 0u) << noMainWindow();
    ASSERT_TRUE(activateAndWait(main));
    x().type("typed here");
    // Gone on disk while the text is unsaved: the notice names the file and
    // says what became of the text.
    fs::remove(today);

    const std::optional<WindowGeometry> client = x().geometry(main);
    ASSERT_TRUE(client);
    ASSERT_EQ(std::make_pair(client->width, client->height), std::make_pair(709, 344));
    // The lines of text in the lower half of the editor's side: runs of rows
    // holding glyph pixels (the text is black on the notice's light ground).
    const int left = client->x + 24, top = client->y + client->height / 2;
    const int width = 280, height = client->height / 2 - 8;
    int lines = 0;
    const bool wrapped = waitFor([&] {
        const std::vector<Rgb> shown = x().pixels(left, top, width, height);
        lines = 0;
        int run = 0;
        for (int row = 0; row < height && !shown.empty(); ++row) {
            bool ink = false;
            for (int col = 0; col < width && !ink; ++col) {
                const Rgb& c = shown[static_cast<std::size_t>(row * width + col)];
                ink = c.r >= 0 && c.r < 80 && c.g < 80 && c.b < 80;
            }
            run = ink ? run + 1 : 0;
            lines += run == 4 ? 1 : 0; // a line of text once four rows tall
        }
        return lines >= 2;
    });
    EXPECT_TRUE(wrapped) << "the notice shows " << lines << " line(s) of text";
}

// Under German (LANGUAGE=de, as a German desktop sets it) the diary speaks
// German on a real desktop with its own font: Ctrl+F opens the window titled
// "Suchen", which finds the day. The screen, the main window beside the Find
// window, is kept as UnderGerman.png in the artefacts folder to look at.
TEST_F(Desktop, UnderGermanCtrlFOpensSuchenWhichFindsTheDay)
{
    writeBytes(entryFile(folder_, localToday()), "Heute zum Leuchtturm gelaufen.\r\n");
    x().start(false);
    writeSettings(diarySettings());
    std::vector<std::string> environment = x().environment();
    environment.push_back("LANGUAGE=de");
    DiaryCase::startProgram(environment);
    WindowId main = waitForMainWindow();
    ASSERT_NE(main, 0u) << noMainWindow();
    ASSERT_TRUE(activateAndWait(main));
    x().key({"ctrl+f"});
    WindowId find = waitForWindow("Suchen");
    ASSERT_NE(find, 0u) << "Ctrl+F opened no window titled \"Suchen\"";
    ASSERT_TRUE(waitFor([&] { return x().activeWindow() == find; }))
        << "the Find window did not take the keyboard";
    x().type("Leuchtturm");
    // Time for the search to end and both windows to paint: only for the
    // picture, nothing is measured.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(x().screenshot(fs::path(PAGEWREN_DESKTOP_ARTIFACTS) / "UnderGerman.png"));
}

// Two saves of one day; Ctrl+H lists the replaced text, Enter restores it
// into the editor, and Ctrl+S makes it the entry again.
TEST_F(Desktop, SavedTwiceTheFirstTextComesBackFromEarlierVersions)
{
    WindowId main = startAndWaitForMainWindow(false, diarySettings());
    ASSERT_NE(main, 0u) << noMainWindow();
    ASSERT_TRUE(activateAndWait(main));
    x().type("the first text");
    x().key({"ctrl+s"});
    ASSERT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "the first text\r\n"));
    x().key({"ctrl+a"});
    x().type("the second text");
    x().key({"ctrl+s"});
    ASSERT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "the second text\r\n"));

    x().key({"ctrl+h"});
    const std::string day = entryFile(folder_, todayAtStart_).stem().string();
    WindowId versions = waitForWindow("Earlier versions of " + day);
    ASSERT_NE(versions, 0u) << "Ctrl+H opened no window of earlier versions of " << day;
    ASSERT_TRUE(waitFor([&] { return x().activeWindow() == versions; }))
        << "the versions window did not take the keyboard";
    x().key({"Return"});
    ASSERT_TRUE(waitFor([&] { return x().activeWindow() == main; }))
        << "restoring did not bring the main window back";
    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "the second text\r\n"))
        << "restoring saved by itself";
    x().key({"ctrl+s"});
    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "the first text\r\n"));
    // Both earlier texts are kept: the first, and the second it replaced now.
    std::vector<std::string> kept;
    for (const fs::path& file : filesUnder(work_ / "diary" / "versions"))
        kept.push_back(readBytesIfPresent(file).value_or(""));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"the first text\r\n", "the second text\r\n"}));
}

// Typed right after start, without a click: the focus starts in the editor.
// Whatever ends the program then, a SIGKILL three seconds after the last key
// or a close, no entry was written and the next start has the text back,
// ready to be saved.
TEST_F(Desktop, TypedTextComesBackAfterASigkillOrACloseWithoutBeingSaved)
{
    struct Case {
        const char* name;
        bool kill;
        const char* typed;
    };
    for (const Case& c : {Case{"SIGKILL three seconds after typing", true, "killed but kept"},
                          Case{"closed", false, "closed but kept"}}) {
        SCOPED_TRACE(c.name);
        if (x().display().empty())
            startDiary(false, diarySettings());
        else
            startProgram();
        WindowId main = waitForMainWindow();
        ASSERT_NE(main, 0u) << noMainWindow();
        ASSERT_TRUE(activateAndWait(main));
        x().type(c.typed);
        if (c.kill) {
            std::this_thread::sleep_for(3s); // the moment of the crash, not a wait for the program
            ASSERT_TRUE(program_.running()) << program_.describe();
            ::kill(program_.pid(), SIGKILL);
            ASSERT_TRUE(program_.waitExit(10s));
        } else {
            x().closeWindow(main);
            ASSERT_TRUE(exitsWithZero());
        }
        for (const fs::path& today : todaysEntryFiles())
            EXPECT_FALSE(fs::exists(today)) << "an entry was saved";

        startProgram();
        main = waitForMainWindow();
        ASSERT_NE(main, 0u) << noMainWindow();
        ASSERT_TRUE(activateAndWait(main));
        x().key({"ctrl+s"});
        EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), std::string(c.typed) + "\r\n"));
        x().closeWindow(main);
        ASSERT_TRUE(exitsWithZero());
        for (const fs::path& today : todaysEntryFiles())
            fs::remove(today);
    }
}

} // namespace
