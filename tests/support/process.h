#pragma once

// Child processes of the end-to-end tests and the start-up benchmark, each
// one stopped by whoever started it, and bounded waits on them.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Polls `condition` every `step` until it holds or `timeout` has passed.
// Returns whether it held. The condition is checked once more at the deadline.
bool waitFor(const std::function<bool()>& condition, Millis timeout = 30s, Millis step = 75ms);

// One child process we started and therefore must stop.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Starts argv[0] (searched in PATH) with exactly `env`, in `cwd`, stdout and
    // stderr appended to `log`. `inheritFd` stays open in the child (for
    // Xvfb's -displayfd). Throws std::runtime_error when fork or exec fails.
    void start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::filesystem::path& cwd, const std::filesystem::path& log,
               int inheritFd = -1);

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // True while the child has not exited (reaps it when it has).
    bool running();

    // Waits up to `timeout` for the child to exit; true when it has.
    bool waitExit(Millis timeout);

    // After the child exited: its exit code, or nullopt when a signal ended it.
    std::optional<int> exitCode() const;
    // "exit code N" / "killed by signal N" / "still running" / "never started".
    std::string describe() const;

    // SIGTERM, up to `grace` to exit, then SIGKILL; always reaps. Idempotent.
    void stop(Millis grace = 5s);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

struct CommandResult {
    int exitCode = -1; // -1 when the command could not run, timed out or was killed
    std::string out;   // stdout; stderr goes to the log
};

// Runs a short helper command with exactly `env` and collects its stdout;
// its stderr is appended to `log`. Killed when it outlasts `timeout`.
CommandResult runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::filesystem::path& log, Millis timeout = 15s);

// The environment every program on a test desktop starts from: PATH, TZ and
// LD_LIBRARY_PATH inherited, everything else private to the session (home,
// XDG folders, the runtime folder), no accessibility bridge, and the session
// bus at `sessionBus` or none when it is empty. The display comes on top.
std::vector<std::string> desktopEnvironment(const std::filesystem::path& home,
                                            const std::filesystem::path& runtime,
                                            const std::string& sessionBus);

} // namespace desktop
