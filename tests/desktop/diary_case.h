#pragma once

// What every desktop case has, whatever desktop it runs on: a fresh working
// folder for the diary's settings and entries, the program started there,
// and the screenshot and logs kept when the case fails.

#include "tests/desktop/desktop_files.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace pagewren::desktop_files {

class DiaryCase {
protected:
    // From the fixture's SetUp: the folders, and where this case's
    // artefacts go (named after the case; a parameter's "/" becomes "_").
    void setUpCase()
    {
        work_ = dir_.path();
        fs::create_directories(work_ / "session");
        programLog_ = work_ / "session" / "pagewren.log";
        folder_ = (work_ / "diary").string() + "/";

        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        const fs::path artifacts = PAGEWREN_DESKTOP_ARTIFACTS;
        fs::create_directories(artifacts);
        screenshotArtifact_ = artifacts / (name + ".png");
        logArtifact_ = artifacts / (name + ".log");
        fs::remove(screenshotArtifact_);
        fs::remove(logArtifact_);
        trace_.emplace(__FILE__, __LINE__,
                       "on failure see " + screenshotArtifact_.string() + " and " +
                           logArtifact_.string());
    }

    // From the fixture's TearDown, before anything is stopped: on failure
    // (or with PAGEWREN_DESKTOP_KEEP=1, to look at a passing case) the
    // screen as `screenshot` saves it, the program's output, then `moreLogs`
    // writes its own sections.
    void keepArtifactsIfWanted(bool failed, const std::function<bool(const fs::path&)>& screenshot,
                               const std::function<void(std::ostream&)>& moreLogs)
    {
        const char* keep = std::getenv("PAGEWREN_DESKTOP_KEEP");
        if (failed || (keep && std::string(keep) == "1")) {
            screenshot(screenshotArtifact_);
            std::ofstream log(logArtifact_, std::ios::binary);
            log << "== pagewren (" << program_.describe() << ") ==\n"
                << readBytesIfPresent(programLog_).value_or("(no output)\n") << "\n";
            moreLogs(log);
        }
        trace_.reset();
    }

    fs::path settingsFile() const { return work_ / "PagewrenSettings.txt"; }

    // The designed settings, with this case's diary folder.
    SettingsLines diarySettings() const
    {
        SettingsLines settings;
        settings.folder = folder_;
        return settings;
    }

    // `settings` in the working folder, carrying the old time so that a write
    // by the program shows even when the bytes stay the same.
    void writeSettings(const SettingsLines& settings) const
    {
        pagewren::testing::writeBytes(settingsFile(), settings.bytes());
        makeOld(settingsFile());
    }

    // The program in the working folder, on the desktop `environment` names.
    void startProgram(const std::vector<std::string>& environment)
    {
        todayAtStart_ = localToday();
        program_.start({programPath()}, environment, work_, programLog_);
    }

    // The entry file of today, or of tomorrow when the run crossed midnight.
    std::set<fs::path> todaysEntryFiles() const
    {
        return {entryFile(folder_, todayAtStart_), entryFile(folder_, localToday())};
    }

    ::testing::AssertionResult exitsWithZero()
    {
        if (!program_.waitExit(::desktop::Millis(30000)))
            return ::testing::AssertionFailure() << "the program did not end";
        if (program_.exitCode() != 0)
            return ::testing::AssertionFailure()
                   << "the program ended with " << program_.describe();
        return ::testing::AssertionSuccess();
    }

    pagewren::testing::TempDir dir_;
    fs::path work_;
    std::string folder_;
    ::desktop::Process program_;
    fs::path programLog_;
    Day todayAtStart_;

private:
    fs::path screenshotArtifact_;
    fs::path logArtifact_;
    std::optional<::testing::ScopedTrace> trace_;
};

} // namespace pagewren::desktop_files
