// The diary outside a desktop session: one line of ours and status 1, never
// Qt's abort with advice to reinstall.
#include "app/window_system.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/x_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pagewren::testing::readBytes;
using pagewren::testing::TempDir;
using namespace std::chrono_literals;

// Checks the handling of a missing display at two levels. The first test calls missingDisplay
// directly with a made-up environment lookup, so it needs no process and no real session; an empty
// result means no complaint. The second starts the built program and judges its exit status, its
// captured output and what it left in its home folder, which also covers a display that is named
// but cannot be opened.
TEST(WindowSystemTest, MissingDisplayNamesWhatIsMissingAndLeavesTheRestToQt)
{
    const std::string noSession = "pagewren: no display: start it inside a desktop session ";
    struct Case {
        std::map<std::string, std::string> environment;
        std::string expected;
    };
    // Variables set to an empty string count as unset. With "xcb:nograb" the part after the colon
    // does not hide the xcb platform, and WAYLAND_DISPLAY does not make up for the absent DISPLAY;
    // "xcbfoo" merely begins with the same letters and gets an empty result.
    const std::vector<Case> cases{
        {{}, noSession + "(DISPLAY or WAYLAND_DISPLAY is not set)"},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
         noSession + "(DISPLAY or WAYLAND_DISPLAY is not set)"},
        {{{"DISPLAY", ":0"}}, ""},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
        {{{"QT_QPA_PLATFORM", "xcb"}}, noSession + "(DISPLAY is not set)"},
        {{{"QT_QPA_PLATFORM", "xcb:nograb"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         noSession + "(DISPLAY is not set)"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, ""},
        // Platforms that need no display, and ones whose needs Qt knows best.
        {{{"QT_QPA_PLATFORM", "offscreen"}}, ""},
        {{{"QT_QPA_PLATFORM", "xcbfoo"}}, ""},
        {{{"QT_QPA_PLATFORM", "wayland"}}, ""},
    };
    for (const Case& c : cases) {
        // Answers as getenv does: null for an absent name, a pointer to "" for one set to nothing.
        // The pointer refers into the case's own map, which outlives the call.
        const auto lookup = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        std::ostringstream shown;
        for (const auto& [name, value] : c.environment)
            shown << name << "=" << value << " ";
        EXPECT_EQ(pagewren::missingDisplay(lookup), c.expected) << shown.str();
    }
}

// The real program, with a session environment that lacks a usable display.
TEST(WindowSystemTest, ProgramWithoutAUsableDisplayEndsWithOneLineOfOursAndStatusOne)
{
    // A display number no test server takes; a server there would answer.
    const std::string unusedDisplay = "987";
    // An X server on display N normally listens on the socket file XN in this folder.
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X" + unusedDisplay))
        << "an X server runs on :" << unusedDisplay;
    struct Case {
        std::vector<std::string> environment;
        std::string lastLine;
    };
    const std::vector<Case> cases{
        {{},
         "pagewren: no display: start it inside a desktop session (DISPLAY or WAYLAND_DISPLAY is "
         "not set)"},
        {{"QT_QPA_PLATFORM=xcb"},
         "pagewren: no display: start it inside a desktop session (DISPLAY is not set)"},
        {{"DISPLAY=:" + unusedDisplay},
         "pagewren: cannot open the display (DISPLAY=\":" + unusedDisplay +
             "\", WAYLAND_DISPLAY is not set): start it inside a desktop session"},
    };
    for (const Case& c : cases) {
        // A new home for each case keeps the folder listing below free of an earlier run's files.
        TempDir home;
        std::vector<std::string> environment{"HOME=" + home.path(), "LANG=C.UTF-8",
                                             "PATH=/usr/bin:/bin"};
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        const std::filesystem::path log = home.path() + "/output.log";
        desktop::Process program;
        program.start({PAGEWREN_PROGRAM}, environment, home.path(), log);
        ASSERT_TRUE(program.waitExit(30s)) << c.lastLine;
        const std::string output = readBytes(log.string());
        EXPECT_EQ(program.exitCode(), 1) << program.describe() << ": " << output;
        // Only the end is compared, so other lines may come before ours; the next check rules out
        // Qt's reinstall advice among them.
        ASSERT_TRUE(output.ends_with(c.lastLine + "\n")) << output;
        EXPECT_EQ(output.find("Reinstalling"), std::string::npos) << output;
        // It ended before the diary began: no settings file, nothing else.
        EXPECT_EQ(pagewren::testing::folderEntries(home.path()),
                  std::vector<std::string>{"output.log"});
    }
}

} // namespace
