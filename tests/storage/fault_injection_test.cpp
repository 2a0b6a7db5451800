// Every system call of a save fails in turn, with each error it can give, by
// strace's fault injection on a process that performs one save. After each,
// the file holds exactly its old bytes or the new ones, no temporary file is
// left beside it, and the message is the one its errno maps to. The sweep is
// driven by the table of calls and errors below, and prints what happened.
#include "storage/entry_store.h"
#include "storage/file_error.h"
#include "storage/settings_file.h"
#include "tests/storage/save_once.h"

#include "tests/support/file_fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pagewren {
namespace {

using testing::folderEntries;
using testing::readBytesIfPresent;
using testing::TempDir;
using testing::writeBytes;

// The system calls a save may make on its way to the disk, under every name
// the C library may use for them, and the errors each can give. A name the
// save does not call shows as such in the printed table.
struct FaultRow {
    const char* call;
    std::vector<int> errors;
};

const std::vector<FaultRow>& faultTable()
{
    static const std::vector<FaultRow> table = {
        {"open", {EIO, ENOSPC, EDQUOT}},
        {"openat", {EIO, ENOSPC, EDQUOT}},
        {"write", {EIO, ENOSPC, EDQUOT, EINTR}},
        {"writev", {EIO, ENOSPC, EDQUOT, EINTR}},
        {"pwrite64", {EIO, ENOSPC, EDQUOT, EINTR}},
        {"pwritev", {EIO, ENOSPC, EDQUOT, EINTR}},
        {"fsync", {EIO, ENOSPC, EDQUOT}},
        {"fdatasync", {EIO, ENOSPC, EDQUOT}},
        {"link", {EIO, ENOSPC, EDQUOT}},
        {"linkat", {EIO, ENOSPC, EDQUOT}},
        {"rename", {EIO, ENOSPC, EDQUOT}},
        {"renameat", {EIO, ENOSPC, EDQUOT}},
        {"renameat2", {EIO, ENOSPC, EDQUOT}},
        {"fallocate", {EIO, ENOSPC, EDQUOT, EOPNOTSUPP}},
        {"ftruncate", {EIO}},
    };
    return table;
}

// One system call as strace printed it.
struct Call {
    std::string name;
    int number = 0;            // the how-manieth call of that name in the process, from 1
    std::string line;          // as traced
    bool keepsVersion = false; // keeps the replaced bytes aside: best effort
};

// The calls between the two markers save_once makes around its save.
struct SaveTrace {
    std::vector<Call> calls;
    std::optional<std::size_t> renamedAt; // index of the rename that placed the file
};

struct RunResult {
    int status = -1;
    std::string output;
};

// Runs `arguments` with standard output captured.
RunResult run(const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    RunResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!result.output.empty() && result.output.back() == '\n')
        result.output.pop_back();
    return result;
}

// The number at `text`'s start, or nothing.
std::optional<int> leadingNumber(std::string_view text)
{
    std::size_t digits = text.starts_with('-') ? 1 : 0;
    const std::size_t first = digits;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == first)
        return std::nullopt;
    return std::stoi(std::string(text.substr(0, digits)));
}

// A traced line "name(arguments) = result ...": its name and arguments, or
// nothing for anything else strace prints.
std::optional<std::pair<std::string, std::string_view>> callOf(std::string_view line)
{
    std::size_t length = 0;
    while (length < line.size() &&
           ((line[length] >= 'a' && line[length] <= 'z') ||
            (line[length] >= '0' && line[length] <= '9') || line[length] == '_'))
        ++length;
    if (length == 0 || length >= line.size() || line[length] != '(')
        return std::nullopt;
    return std::pair{std::string(line.substr(0, length)), line.substr(length + 1)};
}

// The descriptor a call's arguments begin with ("4)" or "4, ..."), if any.
std::optional<int> firstDescriptor(std::string_view arguments)
{
    const std::optional<int> fd = leadingNumber(arguments);
    const std::size_t after = arguments.find_first_not_of("0123456789");
    if (!fd || after == std::string_view::npos ||
        (arguments[after] != ',' && arguments[after] != ')'))
        return std::nullopt;
    return fd;
}

// The descriptor that is a call's argument number `index` (from 0), if that
// argument is a plain number. Quoted strings are skipped whole, so a comma in
// a name does not split it.
std::optional<int> descriptorArgument(std::string_view arguments, std::size_t index)
{
    std::size_t argument = 0;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t at = 0; at <= arguments.size(); ++at) {
        const char c = at < arguments.size() ? arguments[at] : ')';
        if (quoted) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            continue;
        }
        if (c != ',' && c != ')')
            continue;
        if (argument == index) {
            std::string_view text = arguments.substr(start, at - start);
            while (text.starts_with(' '))
                text.remove_prefix(1);
            if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            return leadingNumber(text);
        }
        if (c == ')')
            return std::nullopt;
        ++argument;
        start = at + 1;
    }
    return std::nullopt;
}

// What the call returned: the number after the first ")   = ".
std::optional<int> resultOf(std::string_view line)
{
    for (std::size_t close = line.find(')'); close != std::string_view::npos;
         close = line.find(')', close + 1)) {
        const std::size_t equals = line.find_first_not_of(' ', close + 1);
        if (equals == close + 1 || equals == std::string_view::npos ||
            line.substr(equals, 2) != "= ")
            continue;
        return leadingNumber(line.substr(equals + 2));
    }
    return std::nullopt;
}

SaveTrace parseTrace(const std::string& log)
{
    static const std::string kVersionsPath = "/versions/";
    static const std::string kVersionsName = "versions\"";
    std::set<int> versionFds;
    SaveTrace trace;
    std::map<std::string, int> counts;
    bool inSave = false;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        const auto call = callOf(line);
        if (!call)
            continue;
        const std::string& name = call->first;
        const int number = ++counts[name];
        if (line.find(saveonce::kBeginMarker) != std::string::npos) {
            inSave = true;
            continue;
        }
        if (line.find(saveonce::kEndMarker) != std::string::npos)
            break;
        if (!inSave)
            continue;
        // A call on a version's path, on the versions folder by its name in
        // the diary's folder, or on a descriptor opened for one of them (the
        // version folders are opened one level at a time, each relative to
        // the one above); for a link or rename also the folder of its new
        // name.
        const std::optional<int> fd = firstDescriptor(call->second);
        bool keepsVersion = line.find(kVersionsPath) != std::string::npos ||
                            line.find(kVersionsName) != std::string::npos;
        if (!keepsVersion && fd)
            keepsVersion = versionFds.count(*fd) > 0;
        if (!keepsVersion && (name.starts_with("link") || name.starts_with("rename"))) {
            const std::optional<int> newFolder = descriptorArgument(call->second, 2);
            keepsVersion = newFolder && versionFds.count(*newFolder) > 0;
        }
        if (const std::optional<int> result = resultOf(line)) {
            const int returned = *result;
            if (name.starts_with("open") && keepsVersion && returned >= 0)
                versionFds.insert(returned);
            else if (name.starts_with("open") && returned >= 0)
                versionFds.erase(returned); // a number given back and reused
        }
        if (name == "close" && keepsVersion && fd)
            versionFds.erase(*fd);
        if (name.starts_with("rename") && !keepsVersion && line.find(" = 0") != std::string::npos)
            trace.renamedAt = trace.calls.size();
        trace.calls.push_back({name, number, line, keepsVersion});
    }
    return trace;
}

// What a failure of one call must lead to.
enum class Expected {
    Saved,         // the call is retried or best effort: the new bytes, no message
    Refused,       // the old bytes and the errno's message
    WrittenUnsure, // in place, the new bytes are there but the disk did not confirm them
};

const char* nameOf(Expected expected)
{
    switch (expected) {
    case Expected::Saved:
        return "saved";
    case Expected::Refused:
        return "refused, old bytes";
    case Expected::WrittenUnsure:
        return "new bytes, error shown";
    }
    return "?";
}

Expected expectedFor(const SaveTrace& trace, std::size_t index, int error, bool inPlace)
{
    const Call& call = trace.calls[index];
    if (trace.renamedAt && index > *trace.renamedAt)
        return Expected::Saved; // the folder sync after the moment of the save
    if (call.keepsVersion)
        return Expected::Saved; // a save never fails for want of an earlier version
    if (call.name.starts_with("open") && call.line.find("O_RDONLY") != std::string::npos)
        return Expected::Saved; // the look whether the old file holds the new text already
    if (error == EINTR)
        return Expected::Saved; // writes go on after an interruption
    if (call.name == "fallocate" && error == EOPNOTSUPP)
        return Expected::Saved; // the growth is written first instead
    if (call.name.starts_with("open") && call.line.find("O_DIRECTORY") != std::string::npos)
        return Expected::Saved; // the look for leftovers of killed saves
    if (inPlace && call.name == "fsync")
        return Expected::WrittenUnsure;
    return Expected::Refused;
}

// One kind of save, with the file it writes and its bytes before and after.
struct Scenario {
    const char* name;
    std::vector<std::string> saveCommand; // save_once and its arguments
    std::string target;                   // the file the save replaces
    std::string folder;                   // where no other file may be left
    std::string oldBytes;
    std::string newBytes;
    std::vector<std::string> extraInjection; // strace options every run gets
    std::string callInjectedAlready;         // by extraInjection: not swept again
};

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/strace", X_OK) != 0)
            GTEST_SKIP() << "strace is not installed (./scripts/install-deps test installs it)";
        const RunResult probe = run({"strace", "-o", "/dev/null", "true"});
        if (probe.status != 0)
            GTEST_SKIP() << "strace cannot trace a child here (ptrace is not allowed)";
    }

    // Puts the old file in place in a fresh folder.
    void prepare(const Scenario& scenario)
    {
        std::filesystem::remove_all(dir_.path() + "/work");
        writeBytes(scenario.target, scenario.oldBytes);
    }

    SaveTrace traceOf(const Scenario& scenario)
    {
        prepare(scenario);
        const std::string log = dir_ / "trace.log";
        std::vector<std::string> command = {"strace", "-o", log, "-e", "trace=all"};
        command.insert(command.end(), scenario.extraInjection.begin(),
                       scenario.extraInjection.end());
        command.insert(command.end(), scenario.saveCommand.begin(), scenario.saveCommand.end());
        const RunResult result = run(command);
        EXPECT_EQ(result.output, "saved") << scenario.name << ": the save without a fault";
        EXPECT_EQ(readBytesIfPresent(scenario.target), scenario.newBytes) << scenario.name;
        return parseTrace(testing::readBytes(log));
    }

    // Fails each call of the table in `scenario` with each of its errors.
    void sweep(const Scenario& scenario)
    {
        const SaveTrace trace = traceOf(scenario);
        ASSERT_FALSE(trace.calls.empty()) << scenario.name << ": no save between the markers";
        std::printf("\n%s\n%-12s %-5s %-10s %-24s %s\n", scenario.name, "call", "#", "error",
                    "expected", "outcome");
        for (const FaultRow& row : faultTable()) {
            if (row.call == scenario.callInjectedAlready) {
                std::printf("%-12s %-5s %-10s %-24s %s\n", row.call, "-", "-", "-",
                            "fails the temporary file here; swept in the entry save");
                continue;
            }
            bool called = false;
            for (std::size_t index = 0; index < trace.calls.size(); ++index) {
                const Call& call = trace.calls[index];
                if (call.name != row.call)
                    continue;
                called = true;
                for (int error : row.errors)
                    injectOne(scenario, trace, index, error);
            }
            if (!called)
                std::printf("%-12s %-5s %-10s %-24s %s\n", row.call, "-", "-", "-",
                            "not called by this save");
        }
        std::fflush(stdout);
    }

    void injectOne(const Scenario& scenario, const SaveTrace& trace, std::size_t index, int error)
    {
        const Call& call = trace.calls[index];
        const char* errorName = strerrorname_np(error);
        prepare(scenario);
        std::vector<std::string> command = {"strace", "-o", "/dev/null", "-e",
                                            "inject=" + call.name + ":error=" + errorName +
                                                ":when=" + std::to_string(call.number)};
        command.insert(command.end(), scenario.extraInjection.begin(),
                       scenario.extraInjection.end());
        command.insert(command.end(), scenario.saveCommand.begin(), scenario.saveCommand.end());
        const RunResult result = run(command);

        const bool inPlace = !scenario.extraInjection.empty();
        const Expected expected = expectedFor(trace, index, error, inPlace);
        const std::optional<std::string> bytes = readBytesIfPresent(scenario.target);
        const char* held = bytes == scenario.oldBytes   ? "old bytes"
                           : bytes == scenario.newBytes ? "new bytes"
                                                        : "TORN";
        std::printf("%-12s %-5d %-10s %-24s %s, %s\n", call.name.c_str(), call.number, errorName,
                    call.keepsVersion ? "saved (version step)" : nameOf(expected), held,
                    result.output.c_str());

        const std::string where =
            std::string(scenario.name) + ": " + call.line + " failing with " + errorName;
        ASSERT_EQ(result.status, 0) << where;
        EXPECT_TRUE(bytes == scenario.oldBytes || bytes == scenario.newBytes) << where;
        const std::string targetName = scenario.target.substr(scenario.folder.size() + 1);
        EXPECT_EQ(folderEntries(scenario.folder), std::vector<std::string>{targetName})
            << where << ": a temporary file is left";
        switch (expected) {
        case Expected::Saved:
            EXPECT_EQ(result.output, "saved") << where;
            EXPECT_EQ(bytes, scenario.newBytes) << where;
            break;
        case Expected::Refused:
            EXPECT_EQ(result.output, fileErrorMessage(error, FileOperation::Write)) << where;
            EXPECT_EQ(bytes, scenario.oldBytes) << where;
            break;
        case Expected::WrittenUnsure:
            EXPECT_EQ(result.output, fileErrorMessage(error, FileOperation::Write)) << where;
            EXPECT_EQ(bytes, scenario.newBytes) << where;
            break;
        }
    }

    Scenario entryScenario() const
    {
        const std::string diary = dir_.path() + "/work/diary/";
        const std::string month = diary + "2026/12-december";
        return {"entry save",
                {PAGEWREN_SAVE_ONCE, "entry", diary},
                month + "/2026-12-15.txt",
                month,
                "The old text.\r\n",
                saveonce::kNewEntryText + "\r\n",
                {},
                {}};
    }

    Scenario settingsScenario() const
    {
        TempDir scratch;
        writeSettings(saveonce::newSettings(), scratch / "s.txt");
        const std::string folder = dir_.path() + "/work";
        return {"settings save",
                {PAGEWREN_SAVE_ONCE, "settings", folder + "/" + kSettingsFileName},
                folder + "/" + kSettingsFileName,
                folder,
                "normal\r\n1\r\n1\r\n",
                testing::readBytes(scratch / "s.txt"),
                {},
                {}};
    }

    TempDir dir_;
};

TEST_F(FaultInjection, EveryCallOfAnEntrySaveFailsCleanly)
{
    sweep(entryScenario());
}

TEST_F(FaultInjection, EveryCallOfASettingsSaveFailsCleanly)
{
    sweep(settingsScenario());
}

// A folder that refuses new files (here: the unnamed temporary file is
// refused with EACCES, as a folder owned by another user refuses it) makes
// the save write into the file itself.
TEST_F(FaultInjection, EveryCallOfASaveInPlaceFailsCleanly)
{
    Scenario scenario = entryScenario();
    scenario.name = "entry save in place";
    const SaveTrace normal = traceOf(scenario);
    std::optional<int> temporaryOpen;
    for (const Call& call : normal.calls) {
        if (call.name.starts_with("open") && call.line.find("O_TMPFILE") != std::string::npos)
            temporaryOpen = call.number;
    }
    ASSERT_TRUE(temporaryOpen.has_value()) << "the save opened no unnamed temporary file";
    scenario.extraInjection = {"-e",
                               "inject=openat:error=EACCES:when=" + std::to_string(*temporaryOpen)};
    scenario.callInjectedAlready = "openat";
    const SaveTrace inPlace = traceOf(scenario);
    bool grew = false;
    for (const Call& call : inPlace.calls)
        grew = grew || call.name == "fallocate";
    ASSERT_TRUE(grew) << "the save did not write in place";
    sweep(scenario);
}

} // namespace
} // namespace pagewren
