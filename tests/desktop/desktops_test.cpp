// The diary on the desktops people use beside the X11 one of desktop_test:
// a native Wayland session (sway, headless) and the D-Bus tray
// (StatusNotifierItem) that most notification areas speak, on Wayland and on
// X11. Each case starts its compositor or X server, its private session bus
// and its tray watcher, and stops them, also when it fails.

#include "tests/desktop/diary_case.h"
#include "tests/support/session_bus.h"
#include "tests/support/shell_session.h"
#include "tests/support/wayland_session.h"
#include "tests/support/x_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using namespace desktop;
using namespace pagewren::desktop_files;
using pagewren::testing::writeBytes;

namespace {

constexpr Rgb kLime{0, 255, 0};
constexpr Rgb kRed{255, 0, 0};

// A tray icon comes "within about a second"; the rest is room for a loaded
// machine.
constexpr Millis kItemTimeout = 3s;

// One desktop the diary runs on, seen through the windows' titles.
class Screen {
public:
    virtual ~Screen() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool started() const = 0;
    virtual void useSessionBus(const std::string& address) = 0;
    virtual std::vector<std::string> environment() const = 0;
    virtual fs::path logFile() const = 0;
    // A window titled exactly `title` is on the screen.
    virtual bool showing(const std::string& title) const = 0;
    virtual bool focused(const std::string& title) const = 0;
    // As a user clicking the window's title bar.
    virtual void focus(const std::string& title) const = 0;
    // As the window's close button.
    virtual void close(const std::string& title) const = 0;
    virtual void key(const std::vector<std::string>& keys) const = 0;
    virtual void type(const std::string& text) const = 0;
    // The window's client size, 0x0 when it is not on the screen.
    virtual std::pair<int, int> clientSize(const std::string& title) const = 0;
    // A point of the window's client area as the screen shows it.
    virtual Rgb pixel(const std::string& title, int x, int y) const = 0;
    virtual bool screenshot(const fs::path& png) const = 0;
    // Arranges that the next window to open covers the ones on the screen
    // (a tiling compositor would put it beside them).
    virtual void coverWithTheNextWindow() const {}
};

class X11Screen final : public Screen {
public:
    explicit X11Screen(const fs::path& dir) : x_(dir) {}
    void start() override
    {
        x_.start(false);
        started_ = true;
    }
    void stop() override
    {
        x_.stop();
        started_ = false;
    }
    bool started() const override { return started_; }
    void useSessionBus(const std::string& address) override { x_.useSessionBus(address); }
    std::vector<std::string> environment() const override { return x_.environment(); }
    fs::path logFile() const override { return x_.logFile(); }
    bool showing(const std::string& title) const override { return find(title).has_value(); }
    bool focused(const std::string& title) const override
    {
        auto active = x_.activeWindow();
        return active && x_.windowName(*active) == title;
    }
    void focus(const std::string& title) const override
    {
        if (auto id = find(title))
            x_.activate(*id);
    }
    void close(const std::string& title) const override
    {
        if (auto id = find(title))
            x_.closeWindow(*id);
    }
    void key(const std::vector<std::string>& keys) const override { x_.key(keys); }
    void type(const std::string& text) const override { x_.type(text); }
    std::pair<int, int> clientSize(const std::string& title) const override
    {
        auto id = find(title);
        auto g = id ? x_.geometry(*id) : std::nullopt;
        return g ? std::pair{g->width, g->height} : std::pair{0, 0};
    }
    Rgb pixel(const std::string& title, int x, int y) const override
    {
        auto id = find(title);
        auto g = id ? x_.geometry(*id) : std::nullopt;
        return g ? x_.pixel(g->x + x, g->y + y) : Rgb{};
    }
    bool screenshot(const fs::path& png) const override { return started_ && x_.screenshot(png); }

private:
    // The managed, viewable window of that title (xdotool's search ignores
    // case, and the tray icon's own window may carry the program's name).
    std::optional<WindowId> find(const std::string& title) const
    {
        for (WindowId id : x_.findWindows("^" + title + "$", true))
            if (x_.windowName(id) == title && x_.wmState(id) == "Normal")
                return id;
        return std::nullopt;
    }

    XSession x_;
    bool started_ = false;
};

class WaylandScreen final : public Screen {
public:
    explicit WaylandScreen(const fs::path& dir) : sway_(dir) {}
    void start() override { sway_.start(); }
    void stop() override { sway_.stop(); }
    bool started() const override { return sway_.started(); }
    void useSessionBus(const std::string& address) override { sway_.useSessionBus(address); }
    std::vector<std::string> environment() const override { return sway_.environment(); }
    fs::path logFile() const override { return sway_.logFile(); }
    bool showing(const std::string& title) const override
    {
        auto w = sway_.window(title);
        return w && w->visible;
    }
    bool focused(const std::string& title) const override
    {
        auto w = sway_.window(title);
        return w && w->focused;
    }
    void focus(const std::string& title) const override
    {
        sway_.run({"swaymsg", criteria(title) + " focus"});
    }
    void close(const std::string& title) const override
    {
        sway_.run({"swaymsg", criteria(title) + " kill"});
    }
    void key(const std::vector<std::string>& keys) const override { sway_.key(keys); }
    void type(const std::string& text) const override { sway_.type(text); }
    std::pair<int, int> clientSize(const std::string& title) const override
    {
        auto w = sway_.window(title);
        return w ? std::pair{w->width, w->height} : std::pair{0, 0};
    }
    Rgb pixel(const std::string& title, int x, int y) const override
    {
        auto w = sway_.window(title);
        return w ? sway_.pixel(w->x + x, w->y + y) : Rgb{};
    }
    bool screenshot(const fs::path& png) const override
    {
        return sway_.started() && sway_.screenshot(png);
    }
    void coverWithTheNextWindow() const override { sway_.command("layout tabbed"); }
    WaylandSession& sway() { return sway_; }

private:
    static std::string criteria(const std::string& title) { return "[title=\"^" + title + "$\"]"; }
    WaylandSession sway_;
};

// KDE Plasma or GNOME, with the notification area that desktop brings.
class ShellScreen final : public Screen {
public:
    ShellScreen(Shell shell, const fs::path& dir) : session_(shell, dir) {}
    void start() override { session_.start(withTray_); }
    void stop() override { session_.stop(); }
    bool started() const override { return session_.started(); }
    void useSessionBus(const std::string& address) override { session_.useSessionBus(address); }
    std::vector<std::string> environment() const override { return session_.environment(); }
    fs::path logFile() const override { return session_.logFile(); }
    bool showing(const std::string& title) const override
    {
        auto w = session_.window(title);
        return w && w->visible;
    }
    bool focused(const std::string& title) const override
    {
        auto w = session_.window(title);
        return w && w->focused;
    }
    void focus(const std::string& title) const override { session_.activate(title); }
    void close(const std::string& title) const override { session_.close(title); }
    void key(const std::vector<std::string>& keys) const override { session_.key(keys); }
    void type(const std::string& text) const override { session_.type(text); }
    std::pair<int, int> clientSize(const std::string& title) const override
    {
        auto w = session_.window(title);
        return w ? std::pair{w->width, w->height} : std::pair{0, 0};
    }
    Rgb pixel(const std::string&, int, int) const override { return Rgb{}; }
    bool screenshot(const fs::path& png) const override { return session_.screenshot(png); }
    void withTray(bool tray) { withTray_ = tray; }
    ShellSession& session() { return session_; }

private:
    ShellSession session_;
    bool withTray_ = true;
};

enum class Platform { X11, Wayland, Kde, Gnome };

std::string nameOf(Platform platform)
{
    switch (platform) {
    case Platform::X11:
        return "X11";
    case Platform::Wayland:
        return "Wayland";
    case Platform::Kde:
        return "Kde";
    case Platform::Gnome:
        return "Gnome";
    }
    return "?";
}

void PrintTo(Platform platform, std::ostream* out)
{
    *out << nameOf(platform);
}

std::string platformName(const ::testing::TestParamInfo<Platform>& info)
{
    return nameOf(info.param);
}

class OnDesktop : public ::testing::TestWithParam<Platform>, protected DiaryCase {
protected:
    void SetUp() override
    {
        setUpCase();
        fs::create_directories(work_ / "bus");
        if (GetParam() == Platform::X11)
            screen_ = std::make_unique<X11Screen>(work_ / "session");
        else if (GetParam() == Platform::Wayland)
            screen_ = std::make_unique<WaylandScreen>(work_ / "session");
        else
            screen_ = std::make_unique<ShellScreen>(
                GetParam() == Platform::Kde ? Shell::Kde : Shell::Gnome, work_ / "session");
        bus_.emplace(work_ / "bus");
        watcher_.emplace(*bus_, PAGEWREN_DESKTOP_HELPER, work_ / "bus" / "watcher.log");
    }

    void TearDown() override
    {
        keepArtifactsIfWanted(
            HasFailure(), [this](const fs::path& png) { return screen_->screenshot(png); },
            [this](std::ostream& log) {
                auto section = [&](const std::string& title, const fs::path& file) {
                    log << "== " << title << " ==\n"
                        << readBytesIfPresent(file).value_or("(none)\n") << "\n";
                };
                section("session (compositor or X server, window manager, tools)",
                        screen_->logFile());
                section("session bus", bus_->logFile());
                section("tray watcher", watcher_->logFile());
            });
        second_.stop();
        cover_.stop();
        program_.stop();
        watcher_->stop();
        bus_->stop();
        screen_->stop();
    }

    Screen& screen() { return *screen_; }
    // KDE Plasma or GNOME: the notification area is the desktop's own, which
    // a case can neither start late nor stop.
    ShellScreen* shell() { return dynamic_cast<ShellScreen*>(screen_.get()); }
    WaylandSession& sway() { return dynamic_cast<WaylandScreen&>(*screen_).sway(); }

    enum class Tray { None, BusOnly, Watcher };

    // The desktop; with Tray::BusOnly or Tray::Watcher a private session bus,
    // and with Tray::Watcher a tray watcher on it; then the diary.
    void startDiary(Tray tray, const SettingsLines& settings)
    {
        if (ShellScreen* desktop = shell()) {
            // The big desktops live on the session bus.
            bus_->start();
            screen().useSessionBus(bus_->address());
            desktop->withTray(tray == Tray::Watcher);
            screen().start();
            if (tray == Tray::Watcher)
                watcher_->observe();
            writeSettings(settings);
            startProgram(screen().environment());
            return;
        }
        if (tray != Tray::None) {
            bus_->start();
            screen().useSessionBus(bus_->address());
        }
        if (tray == Tray::Watcher)
            watcher_->start();
        screen().start();
        writeSettings(settings);
        startProgram(screen().environment());
    }

    // startDiary(), then whether the main window shows.
    ::testing::AssertionResult startAndShow(Tray tray, const SettingsLines& settings)
    {
        startDiary(tray, settings);
        return waitShowing("Pagewren", true);
    }

    ::testing::AssertionResult waitShowing(const std::string& title, bool showing)
    {
        if (waitFor([&] { return screen().showing(title) == showing || !program_.running(); }) &&
            screen().showing(title) == showing)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the window \"" << title << "\" is " << (showing ? "not " : "")
               << "on the screen (program: " << program_.describe() << ")";
    }

    ::testing::AssertionResult waitFocused(const std::string& title)
    {
        if (waitFor([&] { return screen().focused(title); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window \"" << title << "\" has no focus";
    }

    // Keys go to the focused window: make it the main window, as a user would.
    ::testing::AssertionResult focusMain()
    {
        screen().focus("Pagewren");
        return waitFocused("Pagewren");
    }

    // Every listed client-area point of the window shows `colour` on screen.
    ::testing::AssertionResult waitForColour(const std::string& title,
                                             const std::vector<std::pair<int, int>>& points,
                                             Rgb colour)
    {
        std::string seen;
        bool ok = waitFor([&] {
            seen.clear();
            bool all = true;
            for (auto [px, py] : points) {
                Rgb c = screen().pixel(title, px, py);
                seen += " (" + std::to_string(px) + "," + std::to_string(py) + ")=" + toString(c);
                all = all && c == colour;
            }
            return all;
        });
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected " << toString(colour) << ", saw" << seen;
    }

    // Closes the main window as its close button does; the settings are
    // then `settings` at the size the window had (a tiling compositor gives
    // it one of its own).
    SettingsLines closeMain(SettingsLines settings)
    {
        // KDE and GNOME leave the window at the size it asked for (their
        // frames, title bars included, are not its size).
        if (!shell())
            std::tie(settings.width, settings.height) = screen().clientSize("Pagewren");
        screen().close("Pagewren");
        return settings;
    }

    // The "." button: the editor has the focus, and "." comes before it in
    // the tab order (the pointer cannot reach a window on the headless
    // Wayland desktop, which has no pointer device).
    void pressDot() { screen().key({"shift+Tab", "space"}); }

    std::unique_ptr<Screen> screen_;
    std::optional<SessionBus> bus_;
    std::optional<TrayWatcher> watcher_;
    Process second_;
    Process cover_;
};

// ---- the D-Bus tray, on both platforms -------------------------------------------

using SniTray = OnDesktop;

TEST_P(SniTray, DotHidesToTheItemAndActivateBringsTheWindowBackWithItsText)
{
    ASSERT_TRUE(startAndShow(Tray::Watcher, diarySettings()));
    std::optional<NotifierItem> item = watcher_->waitForItem(kItemTimeout);
    ASSERT_TRUE(item) << "the diary registered no StatusNotifierItem with the watcher";
    EXPECT_EQ(item->path, "/StatusNotifierItem");
    if (ShellScreen* desktop = shell()) {
        std::string why;
        EXPECT_TRUE(waitFor([&] { return desktop->session().iconInPanel(item->service, &why); }))
            << why;
    }
    ASSERT_TRUE(focusMain());
    screen().type("kept while hidden");

    pressDot();
    ASSERT_TRUE(waitShowing("Pagewren", false)) << "\".\" did not hide the window";
    EXPECT_EQ(watcher_->items().size(), 1u) << "the item went away with the window";

    // GNOME's notification area hands a token over before the click.
    ASSERT_EQ(watcher_->provideActivationToken(*item, "pagewren-test-token"), "");
    ASSERT_EQ(watcher_->activate(*item), "");
    ASSERT_TRUE(waitShowing("Pagewren", true)) << "Activate did not bring the window back";
    ASSERT_TRUE(focusMain());
    screen().key({"ctrl+s"});
    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "kept while hidden\r\n"));

    // Activate on a shown window hides it, as a click on the icon does.
    ASSERT_EQ(watcher_->activate(*item), "");
    EXPECT_TRUE(waitShowing("Pagewren", false)) << "Activate did not hide the shown window";
    EXPECT_TRUE(program_.running()) << program_.describe();
}

// Start mode "minimizedintray": with a tray only the item, without any tray
// the window (a diary nobody can see or reach would look like a failed start).
TEST_P(SniTray, StartingInTheTrayShowsOnlyTheItemAndWithoutATrayTheWindow)
{
    SettingsLines settings = diarySettings();
    settings.startMode = "minimizedintray";
    const std::string todayText = "written before the start\r\n";
    const fs::path todayFile = entryFile(folder_, localToday());
    writeBytes(todayFile, todayText);

    startDiary(Tray::Watcher, settings);
    std::optional<NotifierItem> item = watcher_->waitForItem(kItemTimeout);
    ASSERT_TRUE(item) << "no StatusNotifierItem registered (program: " << program_.describe()
                      << ")";
    // Had the window been shown as well, Activate would hide it.
    EXPECT_FALSE(screen().showing("Pagewren")) << "a window shows after a start in the tray";
    ASSERT_EQ(watcher_->activate(*item), "");
    ASSERT_TRUE(waitShowing("Pagewren", true)) << "Activate did not show the window";
    ASSERT_TRUE(focusMain());
    makeOld(todayFile);
    screen().key({"ctrl+s"});
    EXPECT_TRUE(waitFor([&] { return rewrittenSince(todayFile, kOldTime); }))
        << "today's entry was not in the editor";
    EXPECT_TRUE(waitForBytes(todayFile, todayText));
    // The start mode stays, so the next start is in the tray again.
    const SettingsLines expected = closeMain(settings);
    ASSERT_TRUE(exitsWithZero());
    EXPECT_EQ(visible(readBytesIfPresent(settingsFile())), visible(expected.bytes()));

    // Again on a session bus without any watcher (the big desktops' own
    // cannot be stopped).
    if (shell())
        return;
    watcher_->stop();
    startProgram(screen().environment());
    EXPECT_TRUE(waitShowing("Pagewren", true)) << "nothing to see without a tray";
}

// A tray that starts after the diary (a panel restarted, a login where the
// diary came first) gets the icon, and "." hides to it from then on.
TEST_P(SniTray, AWatcherStartingAfterTheDiaryGetsTheItemAndDotHidesToIt)
{
    if (shell())
        GTEST_SKIP() << "the desktop's own notification area starts with the desktop";
    ASSERT_TRUE(startAndShow(Tray::BusOnly, diarySettings()));
    watcher_->start();
    std::optional<NotifierItem> item = watcher_->waitForItem(kItemTimeout);
    ASSERT_TRUE(item) << "no StatusNotifierItem registered within " << kItemTimeout.count()
                      << " ms of the watcher's start";
    ASSERT_TRUE(focusMain());
    pressDot();
    ASSERT_TRUE(waitShowing("Pagewren", false)) << "\".\" did not hide the window to the tray";
    ASSERT_EQ(watcher_->activate(*item), "");
    EXPECT_TRUE(waitShowing("Pagewren", true)) << "Activate did not bring the window back";
}

// The item's menu, as KDE opens it on the other button and GNOME on a click:
// its entries over the bus, a label that follows the window, Find and Quit.
TEST_P(SniTray, TheItemsMenuShowsOrHidesFindsAndQuits)
{
    ASSERT_TRUE(startAndShow(Tray::Watcher, diarySettings()));
    std::optional<NotifierItem> item = watcher_->waitForItem(kItemTimeout);
    ASSERT_TRUE(item) << "no StatusNotifierItem registered";
    const CommandResult menuPath =
        watcher_->call(*item, item->path,
                       {"org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierItem",
                        "string:Menu"});
    ASSERT_EQ(menuPath.exitCode, 0);
    EXPECT_NE(menuPath.out.find("object path \"/MenuBar\""), std::string::npos) << menuPath.out;

    const auto layout = [&] {
        return watcher_
            ->call(*item, "/MenuBar",
                   {"com.canonical.dbusmenu.GetLayout", "int32:0", "int32:-1", "array:string:"})
            .out;
    };
    const auto click = [&](int id) {
        return watcher_
            ->call(*item, "/MenuBar",
                   {"com.canonical.dbusmenu.Event", "int32:" + std::to_string(id), "string:clicked",
                    "variant:int32:0", "uint32:0"})
            .exitCode;
    };
    std::string entries = layout();
    for (const char* label : {"Hide Pagewren", "Find...", "Quit"})
        EXPECT_NE(entries.find(label), std::string::npos) << label << " missing from " << entries;

    ASSERT_EQ(click(1), 0);
    ASSERT_TRUE(waitShowing("Pagewren", false)) << "\"Hide Pagewren\" did not hide the window";
    entries = layout();
    EXPECT_NE(entries.find("Show Pagewren"), std::string::npos) << entries;
    ASSERT_EQ(click(2), 0);
    EXPECT_TRUE(waitShowing("Pagewren", true)) << "\"Find...\" did not bring the diary back";
    EXPECT_TRUE(waitShowing("Find", true)) << "\"Find...\" opened no Find window";
    ASSERT_EQ(click(4), 0);
    EXPECT_TRUE(exitsWithZero()) << "\"Quit\" did not end the diary";
}

// A watcher that answers the registration late (a desktop still starting):
// from its answer on, "." hides to the icon.
TEST_P(SniTray, AWatcherThatAnswersLateStillCountsAsTheTray)
{
    if (shell())
        GTEST_SKIP() << "the desktop's own watcher answers when it answers";
    bus_->start();
    screen().useSessionBus(bus_->address());
    watcher_->start(2s);
    screen().start();
    writeSettings(diarySettings());
    startProgram(screen().environment());
    ASSERT_TRUE(waitShowing("Pagewren", true));
    std::optional<NotifierItem> item = watcher_->waitForItem(kItemTimeout + 2s);
    ASSERT_TRUE(item) << "the late answer never came";
    ASSERT_TRUE(focusMain());
    pressDot();
    ASSERT_TRUE(waitShowing("Pagewren", false)) << "\".\" did not hide the window";
    ASSERT_EQ(watcher_->activate(*item), "");
    EXPECT_TRUE(waitShowing("Pagewren", true)) << "Activate did not bring the window back";
}

// A window minimised (here by "." while there was no tray yet) comes back at
// the icon's click instead of hiding.
TEST_P(SniTray, AClickOnTheIconBringsAMinimisedWindowBack)
{
    if (ShellScreen* desktop = shell()) {
        // There the title bar's minimise button, with the tray up.
        ASSERT_TRUE(startAndShow(Tray::Watcher, diarySettings()));
        ASSERT_TRUE(focusMain());
        screen().type("typed before the minimise");
        desktop->session().minimize("Pagewren");
        ASSERT_TRUE(waitShowing("Pagewren", false)) << "the window was not minimised";
        std::optional<NotifierItem> item = watcher_->waitForItem(kItemTimeout);
        ASSERT_TRUE(item) << "no StatusNotifierItem registered";
        ASSERT_EQ(watcher_->activate(*item), "");
        ASSERT_TRUE(waitShowing("Pagewren", true)) << "the click did not bring the window back";
        ASSERT_TRUE(focusMain());
        screen().key({"ctrl+s"});
        EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "typed before the minimise\r\n"));
        return;
    }
    ASSERT_TRUE(startAndShow(Tray::BusOnly, diarySettings()));
    ASSERT_TRUE(focusMain());
    screen().type("typed before the minimise");
    pressDot();
    // sway minimises nothing: the window it keeps on the screen is a shown
    // one, which the click hides (the first case above).
    if (GetParam() == Platform::Wayland && screen().showing("Pagewren"))
        GTEST_SKIP() << "the compositor kept the minimised window on the screen";
    ASSERT_TRUE(waitShowing("Pagewren", false)) << "\".\" did not minimise the window";
    watcher_->start();
    std::optional<NotifierItem> item = watcher_->waitForItem(kItemTimeout);
    ASSERT_TRUE(item) << "no StatusNotifierItem registered";
    ASSERT_EQ(watcher_->activate(*item), "");
    ASSERT_TRUE(waitShowing("Pagewren", true)) << "the click did not bring the window back";
    // Shown and in front: the keys reach it (a hidden window takes none).
    ASSERT_TRUE(focusMain());
    screen().key({"ctrl+s"});
    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "typed before the minimise\r\n"));
}

// A notification area that goes away for good (its panel quit): the window
// hidden in it comes back by itself, and keeps its text.
TEST_P(SniTray, AWindowHiddenInATrayThatGoesAwayComesBack)
{
    if (shell())
        GTEST_SKIP() << "the desktop's own notification area cannot be stopped alone";
    ASSERT_TRUE(startAndShow(Tray::Watcher, diarySettings()));
    ASSERT_TRUE(watcher_->waitForItem(kItemTimeout)) << "no StatusNotifierItem registered";
    ASSERT_TRUE(focusMain());
    screen().type("kept while the tray went away");
    pressDot();
    ASSERT_TRUE(waitShowing("Pagewren", false)) << "\".\" did not hide the window to the tray";

    watcher_->stop();
    EXPECT_TRUE(waitShowing("Pagewren", true)) << "the window stayed hidden in a tray that is gone";
    ASSERT_TRUE(focusMain());
    screen().key({"ctrl+s"});
    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "kept while the tray went away\r\n"));
}

// A normal run: start, type, save, close from the window's close button,
// with a tray and without any (no session bus at all). Anything on the
// program's output would be a warning to a user who started it from a
// terminal.
TEST_P(SniTray, ANormalRunWritesNothingToTheProgramsOutput)
{
    ASSERT_TRUE(startAndShow(Tray::Watcher, diarySettings()));
    ASSERT_TRUE(watcher_->waitForItem(kItemTimeout)) << "no StatusNotifierItem registered";
    for (const char* tray : {"with a tray", "without a session bus"}) {
        SCOPED_TRACE(tray);
        ASSERT_TRUE(focusMain());
        screen().type(tray);
        screen().key({"ctrl+s"});
        EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), std::string(tray) + "\r\n"));
        screen().close("Pagewren");
        ASSERT_TRUE(exitsWithZero());
        EXPECT_EQ(readBytesIfPresent(programLog_).value_or(""), "");
        // The big desktops do not run without their session bus.
        if (bus_->address().empty() || shell())
            break;

        watcher_->stop();
        bus_->stop();
        screen().useSessionBus("");
        fs::remove(programLog_);
        for (const fs::path& today : todaysEntryFiles())
            fs::remove(today);
        startProgram(screen().environment());
        ASSERT_TRUE(waitShowing("Pagewren", true));
    }
}

INSTANTIATE_TEST_SUITE_P(, SniTray, ::testing::Values(Platform::X11, Platform::Wayland),
                         platformName);
#ifdef PAGEWREN_TEST_KDE_GNOME
// `make test-desktops`: the same cases on KDE Plasma and GNOME.
INSTANTIATE_TEST_SUITE_P(Shells, SniTray, ::testing::Values(Platform::Kde, Platform::Gnome),
                         platformName);
#endif

// ---- every desktop: the same scenario on X11 and on sway -------------------------

using EveryDesktop = OnDesktop;

TEST_P(EveryDesktop, RedPickedInTheSettingsWindowPaintsTheDiaryAndIsWrittenAtClose)
{
    if (shell())
        GTEST_SKIP() << "no screen pixels are read on KDE and GNOME here";
    const SettingsLines settings = diarySettings();
    ASSERT_TRUE(startAndShow(Tray::None, settings));
    // Left of the editor and below it: the form's own colour.
    const std::vector<std::pair<int, int>> margins{{5, 10}, {5, 200}};
    ASSERT_TRUE(waitForColour("Pagewren", margins, kLime)) << "the designed lime does not show";
    ASSERT_TRUE(focusMain());
    // "?" comes two before the editor in the tab order.
    screen().key({"shift+Tab", "shift+Tab", "space"});
    ASSERT_TRUE(waitShowing("Settings", true)) << "\"?\" did not open the settings window";
    ASSERT_TRUE(waitFocused("Settings"));
    // The form colour picker has the focus: typing a colour's name picks it.
    screen().type("clRed");
    EXPECT_TRUE(waitForColour("Pagewren", margins, kRed)) << "the main window did not turn red";
    screen().close("Settings");
    EXPECT_TRUE(waitShowing("Settings", false)) << "the settings window did not close";
    EXPECT_TRUE(waitForColour("Pagewren", margins, kRed));
    SettingsLines expected = closeMain(settings);
    ASSERT_TRUE(exitsWithZero());
    expected.formColor = 255;
    expected.formColorIndex = 9;
    EXPECT_EQ(visible(readBytesIfPresent(settingsFile())), visible(expected.bytes()));
}

TEST_P(EveryDesktop, CtrlFFindsAnOldDayAndEnterLoadsItIntoTheEditor)
{
    const Day found{localToday().year - 1, 10, 5};
    const std::string foundText = "Morning.\r\nWe walked out to the Lighthouse at noon.\r\n";
    const fs::path foundFile = entryFile(folder_, found);
    writeBytes(foundFile, foundText);
    makeOld(foundFile);
    for (int month = 1; month <= 9; ++month)
        writeBytes(entryFile(folder_, {found.year, month, 12}), "rain\r\n");
    ASSERT_TRUE(startAndShow(Tray::None, diarySettings()));
    ASSERT_TRUE(focusMain());
    screen().key({"ctrl+f"});
    ASSERT_TRUE(waitShowing("Find", true)) << "Ctrl+F opened no window titled \"Find\"";
    ASSERT_TRUE(waitFocused("Find"));
    screen().type("LIGHTHOUSE");
    // Enter picks the first day once the results are in, and the keys go to
    // the diary, which comes forward with that day's entry (sway only marks
    // a window that asks for the focus as urgent, so there the Find window
    // steps aside for it).
    bool picked = waitFor([&] {
        screen().key({"Return"});
        return waitFor([&] { return screen().focused("Pagewren"); }, 1s);
    });
    ASSERT_TRUE(picked) << "Enter in the Find window never gave the main window the keys";
    screen().key({"ctrl+s"});
    EXPECT_TRUE(waitFor([&] { return rewrittenSince(foundFile, kOldTime); }))
        << "Ctrl+S did not save " << foundFile;
    EXPECT_TRUE(waitForBytes(foundFile, foundText));
    for (const fs::path& today : todaysEntryFiles())
        EXPECT_FALSE(fs::exists(today)) << "saved today instead";
}

// The diary sits behind another program's window (on sway its tab);
// starting it again (the menu entry clicked once more) brings it forward
// with the keyboard.
TEST_P(EveryDesktop, ASecondStartRaisesTheDiaryFromBehindAnotherWindowAndGivesItTheKeys)
{
    if (shell())
        GTEST_SKIP() << "no screen pixels are read on KDE and GNOME here";
    ASSERT_TRUE(startAndShow(Tray::None, diarySettings()));
    ASSERT_TRUE(waitForColour("Pagewren", {{5, 5}}, kLime)) << "the designed lime does not show";
    ASSERT_TRUE(focusMain());
    screen().coverWithTheNextWindow();
    cover_.start({PAGEWREN_DESKTOP_HELPER, "cover", "Cover"}, screen().environment(), work_,
                 work_ / "session" / "cover.log");
    ASSERT_TRUE(waitFocused("Cover"))
        << "the cover window did not come (" << cover_.describe() << ")";
    ASSERT_TRUE(waitFor([&] { return screen().pixel("Pagewren", 5, 5) != kLime; }))
        << "the diary is not behind the cover";

    second_.start({programPath()}, screen().environment(), work_, work_ / "session" / "second.log");
    ASSERT_TRUE(second_.waitExit(30s)) << "the second start runs beside the first";
    EXPECT_EQ(second_.exitCode(), 0)
        << second_.describe() << ": "
        << readBytesIfPresent(work_ / "session" / "second.log").value_or("");
    EXPECT_TRUE(waitForColour("Pagewren", {{5, 5}}, kLime)) << "the diary stayed behind the cover";
    ASSERT_TRUE(waitFocused("Pagewren"));
    // The keys go to the diary: its editor has the focus.
    screen().type("typed");
    screen().key({"ctrl+s"});
    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "typed\r\n"));
    cover_.stop();
    screen().close("Pagewren");
    ASSERT_TRUE(exitsWithZero());
}

INSTANTIATE_TEST_SUITE_P(, EveryDesktop, ::testing::Values(Platform::X11, Platform::Wayland),
                         platformName);
#ifdef PAGEWREN_TEST_KDE_GNOME
INSTANTIATE_TEST_SUITE_P(Shells, EveryDesktop, ::testing::Values(Platform::Kde, Platform::Gnome),
                         platformName);
#endif

// ---- sway: the diary as a native Wayland program -----------------------------------

using Sway = OnDesktop;

TEST_P(Sway, StartsAsANativeWindowAndSavesTypedLinesWithCrLf)
{
    ASSERT_TRUE(startAndShow(Tray::None, diarySettings()));
    std::optional<SwayWindow> main = sway().window("Pagewren");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->appId, "io.github.pagewren.Pagewren");
    EXPECT_EQ(main->pid, program_.pid()) << "not the diary's own window (Xwayland?)";
    EXPECT_TRUE(main->focused) << "the new window did not get the keyboard";
    ASSERT_TRUE(waitFocused("Pagewren"));
    screen().type("first line");
    screen().key({"Return"});
    screen().type("second line");
    screen().key({"ctrl+s"});
    EXPECT_TRUE(waitForBytesInOneOf(todaysEntryFiles(), "first line\r\nsecond line\r\n"));
    EXPECT_EQ(filesUnder(work_ / "diary").size(), 1u) << "the save wrote more than the entry file";
    screen().close("Pagewren");
    ASSERT_TRUE(exitsWithZero());
}

// A transient of the main window: a tiling compositor floats it over the
// diary instead of giving it half of the screen.
TEST_P(Sway, TheFindWindowFloatsOverTheDiary)
{
    ASSERT_TRUE(startAndShow(Tray::None, diarySettings()));
    const std::optional<SwayWindow> before = sway().window("Pagewren");
    ASSERT_TRUE(before);
    ASSERT_TRUE(focusMain());
    screen().key({"ctrl+f"});
    ASSERT_TRUE(waitShowing("Find", true)) << "Ctrl+F opened no window titled \"Find\"";
    std::optional<SwayWindow> find = sway().window("Find");
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->floating) << "the Find window is tiled beside the diary";
    std::optional<SwayWindow> after = sway().window("Pagewren");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->width, before->width) << "the diary gave up room to the Find window";
}

INSTANTIATE_TEST_SUITE_P(, Sway, ::testing::Values(Platform::Wayland), platformName);

} // namespace
