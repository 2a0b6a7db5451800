/*
 * Forks and runs programs with a given environment in two ways: Process keeps a child until stop()
 * or its destructor ends it, while runCommand() waits for a short one and returns its stdout. Both
 * prepare their strings before fork() and hand the child to execChild(). The system gives out a
 * child's status only once, so Process keeps it in reaped_ and status_, and running() or stop()
 * has to see the exit before exitCode() or describe() can report it.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

// argv/envp arrays built before fork(), so the child only calls async-signal-safe
// functions between fork and exec.
struct CStrings {
    // Borrows the strings' buffers, so the vector must stay alive and unchanged until exec. The
    // closing null pointer marks the end of the array for execvpe().
    explicit CStrings(const std::vector<std::string>& strings)
    {
        for (const auto& s : strings)
            pointers.push_back(const_cast<char*>(s.c_str()));
        pointers.push_back(nullptr);
    }
    std::vector<char*> pointers;
};

[[noreturn]] void execChild(const CStrings& argv, const CStrings& envp, const char* cwd,
                            int stdoutFd, int stderrFd, int inheritFd)
{
    // The driver can die without its teardown (ctest's timeout kills it); its
    // X server and programs must not outlive it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0)
        dup2(devNull, STDIN_FILENO);
    if (stdoutFd >= 0)
        dup2(stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0)
        dup2(stderrFd, STDERR_FILENO);
    // Clears close-on-exec, which would otherwise shut this descriptor at exec. The dup2() copies
    // above need no such step, as they start without the flag.
    if (inheritFd >= 0)
        fcntl(inheritFd, F_SETFD, 0);
    if (cwd != nullptr && chdir(cwd) != 0)
        _exit(126);
    // Searches the PATH of this process, not the one in envp. It returns only on failure, which
    // the parent then sees just as exit code 127.
    execvpe(argv.pointers[0], argv.pointers.data(), envp.pointers.data());
    _exit(127);
}

} // namespace

bool waitFor(const std::function<bool()>& condition, Millis timeout, Millis step)
{
    // With a 100 ms timeout and 75 ms steps, an instant condition is checked at about 0, 75 and
    // 150 ms, the last time by the final return. A wait can thus overrun by a step plus the
    // condition's own time.
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(step);
    }
    return condition();
}

// ---- Process ----------------------------------------------------------------

Process::~Process()
{
    stop();
}

void Process::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const fs::path& cwd, const fs::path& log, int inheritFd)
{
    // A child that has exited still counts as unreaped until running(), waitExit() or stop() has
    // noticed; after that the object can start another.
    if (started() && !reaped_)
        throw std::logic_error("process already started");
    const CStrings cArgv(argv);
    const CStrings cEnv(env);
    const std::string cwdText = cwd.string();
    int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0)
        throw std::runtime_error("cannot open log " + log.string() + ": " + std::strerror(errno));
    pid_t pid = fork();
    if (pid < 0) {
        close(logFd);
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    }
    if (pid == 0)
        execChild(cArgv, cEnv, cwdText.c_str(), logFd, logFd, inheritFd);
    close(logFd);
    pid_ = pid;
    reaped_ = false;
    status_ = 0;
}

bool Process::running()
{
    if (!started() || reaped_)
        return false;
    int status = 0;
    // With WNOHANG this gives 0 while the child lives and its pid once it has exited. That second
    // answer also frees the pid, so the status is kept and waitpid() is not asked again.
    pid_t result = waitpid(pid_, &status, WNOHANG);
    if (result == pid_) {
        reaped_ = true;
        status_ = status;
        return false;
    }
    return result == 0;
}

bool Process::waitExit(Millis timeout)
{
    if (!started())
        return true;
    return waitFor([this] { return !running(); }, timeout, 20ms);
}

std::optional<int> Process::exitCode() const
{
    // Does not poll: nullopt also means that no exit has been noticed yet.
    if (!reaped_ || !WIFEXITED(status_))
        return std::nullopt;
    return WEXITSTATUS(status_);
}

std::string Process::describe() const
{
    if (!started())
        return "never started";
    if (!reaped_)
        return "still running";
    if (WIFEXITED(status_))
        return "exit code " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_))
        return "killed by signal " + std::to_string(WTERMSIG(status_));
    return "ended with status " + std::to_string(status_);
}

void Process::stop(Millis grace)
{
    // A reaped pid may belong to another process by now, so it must not be signalled.
    if (!started() || reaped_)
        return;
    if (!running())
        return;
    kill(pid_, SIGTERM);
    if (waitExit(grace))
        return;
    kill(pid_, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught, so this wait has no time limit; it is repeated only when a signal
    // interrupts it.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    status_ = status;
}

CommandResult runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const fs::path& log, Millis timeout)
{
    CommandResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const CStrings cArgv(argv);
    const CStrings cEnv(env);
    int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        if (logFd >= 0)
            close(logFd);
        return result;
    }
    if (pid == 0)
        execChild(cArgv, cEnv, nullptr, fds[1], logFd, -1);
    // While the parent holds a write end of the pipe, read() would never report end of file.
    close(fds[1]);
    if (logFd >= 0)
        close(logFd);

    const auto deadline = Clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Must come before waitpid(), which would otherwise block on the overdue command.
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // After a timeout exitCode stays -1, even if the command ended by itself just before the kill;
    // out keeps what was read until then.
    if (!timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

std::vector<std::string> desktopEnvironment(const fs::path& home, const fs::path& runtime,
                                            const std::string& sessionBus)
{
    std::vector<std::string> env;
    const char* path = std::getenv("PATH");
    env.push_back(std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"));
    // The program and the test must agree on today's date.
    for (const char* name : {"TZ", "LD_LIBRARY_PATH"}) {
        // A variable that is unset here is left out rather than passed on as empty.
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    env.push_back("LANG=C.UTF-8");
    // Without a bus of the case's own, none: the desktop's bus could route
    // Qt's tray icon to a D-Bus host the case did not ask for.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + (sessionBus.empty() ? "disabled:" : sessionBus));
    env.push_back("NO_AT_BRIDGE=1");
    return env;
}

} // namespace desktop
