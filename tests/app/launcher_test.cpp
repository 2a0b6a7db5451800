// The command users type: which folder the diary runs in, whatever the name
// looks like or the shell's settings say, and one line of ours for each
// folder it cannot use.
#include "tests/support/file_fixtures.h"
#include "tests/support/x_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pagewren::testing::TempDir;

// The launcher beside a stand-in for the program that only says where it runs.
class Launcher : public ::testing::Test {
protected:
    Launcher()
    {
        fs::create_directory(dir_ / "bin");
        fs::copy_file(PAGEWREN_LAUNCHER, dir_ / "bin/pagewren-launcher");
        // The script prints its working folder, so a run's output tells where the launcher started
        // the program.
        pagewren::testing::writeBytes(dir_ / "bin/pagewren", "#!/bin/sh\necho \"ran in $PWD\"\n");
        fs::permissions(dir_ / "bin/pagewren", fs::perms::owner_all);
        fs::create_directory(dir_ / "work");
        fs::create_directory(dir_ / "home");
    }

    // exitCode stays -1 when the launcher has not ended within the wait or has no exit code to
    // give, so such a run matches none of the expected codes.
    struct Ran {
        int exitCode = -1;
        std::string output; // stdout and stderr
    };

    // Runs the launcher through /bin/sh from work/, against which relative folder names resolve.
    // The environment passed on holds PATH and extraEnv alone, so HOME and CDPATH are there only
    // when a case names them.
    Ran run(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv)
    {
        std::vector<std::string> argv = {"/bin/sh", dir_ / "bin/pagewren-launcher"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        // Each run gets a log of its own (log1, log2 and so on), kept outside work/ so that a
        // listing of that folder shows only what the launcher made.
        const std::string log = dir_ / ("log" + std::to_string(++runs_));
        desktop::Process process;
        process.start(argv, env, dir_ / "work", log);
        Ran ran;
        if (process.waitExit(20s))
            ran.exitCode = process.exitCode().value_or(-1);
        // Also ends a launcher that is still running after the 20 seconds, before its log is read.
        process.stop();
        ran.output = pagewren::testing::readBytesIfPresent(log).value_or("");
        return ran;
    }

    TempDir dir_;
    int runs_ = 0;
};

TEST_F(Launcher, RunsTheDiaryInTheFolderNamedAndNowhereElse)
{
    // A folder called "diary" elsewhere that CDPATH would find first.
    fs::create_directories(dir_ / "elsewhere/diary");
    const std::string work = dir_ / "work";
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> env;
        std::string ranIn;
    };
    // None of these folders exists beforehand, so each case also checks that the launcher creates
    // it. A lone "-" must be a folder name, not the shell's previous folder, and after "--" even
    // "-h" or a second "--" is a name.
    const Case cases[] = {
        {{"diary"}, {"CDPATH=" + (dir_ / "elsewhere")}, work + "/diary"},
        {{"-diary"}, {}, work + "/-diary"},
        {{"-"}, {}, work + "/-"},
        {{"--", "-h"}, {}, work + "/-h"},
        {{"--", "--"}, {}, work + "/--"},
        {{dir_ / "absolute"}, {}, dir_ / "absolute"},
        {{}, {"HOME=" + (dir_ / "home")}, dir_ / "home/Pagewren"},
    };
    for (const Case& c : cases) {
        // The last argument is the folder, as in "--", "-h"; the first would show only "--".
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
        const Ran ran = run(c.arguments, c.env);
        EXPECT_EQ(ran.exitCode, 0) << shown << ": " << ran.output;
        EXPECT_EQ(ran.output, "ran in " + c.ranIn + "\n") << shown;
        EXPECT_TRUE(fs::is_directory(c.ranIn)) << shown;
    }
    EXPECT_TRUE(pagewren::testing::folderEntries(dir_ / "elsewhere/diary").empty());
}

TEST_F(Launcher, EachFolderItCannotUseIsOneLineOfItsOwn)
{
    // A regular file serves two cases: "notes" is itself the file, and "notes/diary" has it as a
    // parent.
    pagewren::testing::writeBytes(dir_ / "work/notes", "a file\n");
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> env;
        int exitCode;
        std::string output;
    };
    // A folder that cannot be used gives 1, while a wrong number of arguments gives 2 and the
    // usage text.
    const Case cases[] = {
        {{""}, {}, 1, "pagewren: cannot use \"\" as the diary's folder: the name is empty\n"},
        {{"notes"}, {}, 1, "pagewren: cannot use notes as the diary's folder: it is a file\n"},
        {{"notes/diary"},
         {},
         1,
         "pagewren: cannot use notes/diary as the diary's folder: a name on its path is a "
         "file\n"},
        {{},
         {},
         1,
         "pagewren: HOME is not set, so there is no ~/Pagewren; name the diary's folder\n"},
        {{"a", "b"},
         {},
         2,
         "usage: pagewren [--] [FOLDER]\nStarts the Pagewren diary in FOLDER (default: "
         "~/Pagewren), creating it when missing.\n"},
    };
    for (const Case& c : cases) {
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        const Ran ran = run(c.arguments, c.env);
        EXPECT_EQ(ran.exitCode, c.exitCode) << shown;
        // The log holds stdout and stderr together, so an extra message from the shell would break
        // this exact match.
        EXPECT_EQ(ran.output, c.output) << shown;
    }
    // Nothing was made on the way.
    EXPECT_EQ(pagewren::testing::folderEntries(dir_ / "work"), std::vector<std::string>{"notes"});
}

TEST_F(Launcher, HelpIsTheOnlyOption)
{
    for (const char* option : {"-h", "--help"}) {
        const Ran ran = run({option}, {});
        EXPECT_EQ(ran.exitCode, 0) << option;
        // Searching backwards from position 0 can match only at the start, so this tests the first
        // line and leaves the rest of the help text free.
        EXPECT_EQ(ran.output.rfind("usage: pagewren [--] [FOLDER]\n", 0), 0u) << ran.output;
    }
}

} // namespace
