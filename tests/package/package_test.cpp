// The Debian package as a user receives it: built from this build folder,
// unpacked into a temporary root, checked with the validators a distribution
// runs, and started through its launcher with a temporary home.

#include "tests/support/x_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using desktop::Millis;
using desktop::Process;
using desktop::waitFor;
using namespace std::chrono_literals;

namespace {

const std::string kAppId = PAGEWREN_APP_ID;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Ran {
    std::optional<int> exitCode; // nullopt: killed, or still running at the deadline
    std::string output;          // stdout and stderr together
};

// Runs a command to its end (at most `timeout`) with exactly `env`.
Ran run(const std::vector<std::string>& argv, const fs::path& scratch,
        std::vector<std::string> env = {}, Millis timeout = 120s)
{
    static int serial = 0;
    const fs::path log = scratch / ("command-" + std::to_string(++serial) + ".log");
    if (env.empty()) {
        for (const char* name : {"PATH", "HOME", "TMPDIR", "LANG"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
    }
    Process process;
    process.start(argv, env, scratch, log);
    if (!process.waitExit(timeout))
        process.stop();
    return {process.exitCode(), readText(log)};
}

std::string describe(const Ran& ran)
{
    return (ran.exitCode ? "exit code " + std::to_string(*ran.exitCode) : std::string("no exit")) +
           ", output:\n" + ran.output;
}

// Width and height from a PNG file's header.
std::pair<int, int> pngSize(const fs::path& path)
{
    const std::string bytes = readText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {-1, -1};
    auto at = [&](size_t i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) |
               (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) |
               static_cast<unsigned char>(bytes[i + 3]);
    };
    return {static_cast<int>(at(16)), static_cast<int>(at(20))};
}

class Package : public ::testing::Test {
protected:
    // Building and unpacking the package once serves every case.
    static void SetUpTestSuite()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base && *base ? base : "/tmp") + "/pagewren-package-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        scratch_ = pattern;
        root_ = scratch_ / "root";
        Ran built = run({PAGEWREN_CPACK, "-G", "DEB", "--config", PAGEWREN_CPACK_CONFIG, "-B",
                         (scratch_ / "out").string()},
                        scratch_, {}, 300s);
        for (const auto& entry : fs::directory_iterator(scratch_ / "out", ec_))
            if (entry.path().extension() == ".deb")
                deb_ = entry.path();
        if (deb_.empty()) {
            setUpFailure_ = "cpack made no .deb: " + describe(built);
            return;
        }
        Ran unpacked = run({"dpkg-deb", "-x", deb_.string(), root_.string()}, scratch_);
        if (unpacked.exitCode != 0)
            setUpFailure_ = "dpkg-deb -x failed: " + describe(unpacked);
    }

    static void TearDownTestSuite()
    {
        if (!scratch_.empty() && !std::getenv("PAGEWREN_PACKAGE_KEEP"))
            fs::remove_all(scratch_, ec_);
    }

    void SetUp() override
    {
        ASSERT_FALSE(scratch_.empty()) << "no temporary folder";
        ASSERT_TRUE(setUpFailure_.empty()) << setUpFailure_;
    }

    // A home of its own for each start, and the environment of a desktop
    // session without a display: Qt's offscreen platform.
    std::vector<std::string> sessionEnvironment(const fs::path& home)
    {
        fs::create_directories(home);
        fs::create_directories(home / "runtime");
        fs::permissions(home / "runtime", fs::perms::owner_all);
        std::vector<std::string> env{"HOME=" + home.string(),
                                     "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                                     "QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
        for (const char* name : {"PATH", "TZ", "LD_LIBRARY_PATH"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        return env;
    }

    fs::path usr(const std::string& relative) const { return root_ / "usr" / relative; }

    static inline fs::path scratch_;
    static inline fs::path root_;
    static inline fs::path deb_;
    static inline std::string setUpFailure_;
    static inline std::error_code ec_;
};

TEST_F(Package, InstallsTheProgramMenuEntryIconsManPageAndLicenceUnderUsr)
{
    struct Expected {
        std::string path;
        bool executable;
    };
    std::vector<Expected> expected{
        {"libexec/pagewren/pagewren", true},
        {"libexec/pagewren/pagewren-launcher", true},
        {"share/applications/" + kAppId + ".desktop", false},
        {"share/metainfo/" + kAppId + ".metainfo.xml", false},
        {"share/icons/hicolor/scalable/apps/" + kAppId + ".svg", false},
        {"share/man/man1/pagewren.1.gz", false},
        {"share/doc/pagewren/copyright", false},
        {"share/doc/pagewren/changelog.gz", false},
    };
    for (const Expected& file : expected) {
        struct stat st {};
        ASSERT_EQ(::lstat(usr(file.path).c_str(), &st), 0) << file.path << " is missing";
        EXPECT_TRUE(S_ISREG(st.st_mode)) << file.path;
        EXPECT_EQ((st.st_mode & S_IXUSR) != 0, file.executable) << file.path;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const fs::path png = usr("share/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/" + kAppId + ".png");
        EXPECT_EQ(pngSize(png), std::make_pair(size, size)) << png;
    }

    // The command is a relative link, so it works wherever the root is.
    const fs::path command = usr("bin/pagewren");
    ASSERT_TRUE(fs::is_symlink(command)) << command << " is not a link";
    EXPECT_TRUE(fs::read_symlink(command).is_relative()) << fs::read_symlink(command);
    EXPECT_EQ(fs::canonical(command), fs::canonical(usr("libexec/pagewren/pagewren-launcher")));

    // Nothing lands outside /usr (no /usr/local, no /etc).
    for (const auto& entry : fs::directory_iterator(root_))
        EXPECT_EQ(entry.path().filename(), "usr") << "installed outside /usr: " << entry.path();
    for (const auto& entry : fs::directory_iterator(root_ / "usr"))
        EXPECT_NE(entry.path().filename(), "local");

    // The menu entry starts the command and names the installed icon.
    const std::string entry = readText(usr("share/applications/" + kAppId + ".desktop"));
    EXPECT_NE(entry.find("\nExec=pagewren\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + kAppId + "\n"), std::string::npos) << entry;
}

TEST_F(Package, ControlDataNamesTheVersionAndTheRunTimeLibraries)
{
    Ran fields = run({"dpkg-deb", "-f", deb_.string(), "Package", "Version", "Architecture",
                      "Depends", "Recommends"},
                     scratch_);
    ASSERT_EQ(fields.exitCode, 0) << describe(fields);
    const Ran arch = run({"dpkg", "--print-architecture"}, scratch_);
    EXPECT_NE(fields.output.find("Package: pagewren\n"), std::string::npos) << fields.output;
    EXPECT_NE(fields.output.find("Version: " PAGEWREN_VERSION "\n"), std::string::npos)
        << fields.output;
    EXPECT_NE(fields.output.find("Architecture: " + arch.output), std::string::npos)
        << fields.output;
    // Found by shlibdeps from the program's links, and the plugin carrier.
    for (const char* library : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6",
                                "libqt6widgets6", "libqt6printsupport6", "libenchant-2-2"})
        EXPECT_NE(fields.output.find(library), std::string::npos)
            << library << " missing in " << fields.output;
    // One diary per folder needs no network library: plain local sockets do.
    EXPECT_EQ(fields.output.find("libqt6network6"), std::string::npos) << fields.output;
    // Spell checking underlines nothing without a dictionary, a Wayland
    // session needs Qt's plugin for it, and Qt's own dialogs speak the
    // user's language with Debian's translations of Qt: all recommended.
    EXPECT_NE(fields.output.find("Recommends: hunspell-en-us | hunspell-dictionary, qt6-wayland, "
                                 "qt6-translations-l10n\n"),
              std::string::npos)
        << fields.output;
    // The plugin carrier once, with the floor of the Qt the program was built with.
    const std::string floor = "libqt6gui6 (>= 6.4)";
    const size_t gui = fields.output.find("libqt6gui6");
    ASSERT_NE(gui, std::string::npos) << fields.output;
    EXPECT_EQ(fields.output.find("libqt6gui6", gui + 1), std::string::npos)
        << "named twice: " << fields.output;
    EXPECT_EQ(fields.output.compare(gui, floor.size(), floor), 0) << fields.output;
}

// The program as Debian's own tools build and strip it: hardened by the same
// flags as `make package` (the package test packs the test build, which is
// configured with them), no symbols, no .comment or .note sections.
TEST_F(Package, ProgramIsHardenedAndStrippedAsDebianBuildsIt)
{
    const std::string program = usr("libexec/pagewren/pagewren").string();
    const Ran sections =
        run({"readelf", "--wide", "--sections", "--segments", "--dynamic", "--dyn-syms", program},
            scratch_);
    ASSERT_EQ(sections.exitCode, 0) << describe(sections);
    const std::string& elf = sections.output;
    struct Mark {
        const char* text;
        bool present;
        const char* meaning;
    };
    const std::vector<Mark> marks{
        {" .symtab ", false, "symbols left (not stripped)"},
        {" .comment ", false, "the compiler's .comment section left"},
        {" .note ", false, "a .note section left"},
        {" .note.gnu.build-id ", true, "no build id"},
        {"GNU_RELRO", true, "no read-only relocations (-z relro)"},
        {"BIND_NOW", true, "no immediate binding (-z now)"},
        {"PIE", true, "not position independent (-pie)"},
        {"__stack_chk_fail", true, "no stack protector"},
        {"_chk@", true, "no fortified functions (_FORTIFY_SOURCE)"},
    };
    for (const Mark& mark : marks)
        EXPECT_EQ(elf.find(mark.text) != std::string::npos, mark.present) << mark.meaning;
    if (HasFailure())
        ADD_FAILURE() << "readelf says:\n" << elf;
}

TEST_F(Package, DistributionValidatorsAcceptIt)
{
    struct Check {
        std::vector<std::string> argv;
        const char* what;
    };
    const std::vector<Check> checks{
        {{"desktop-file-validate", usr("share/applications/" + kAppId + ".desktop").string()},
         "desktop entry"},
        {{"appstreamcli", "validate", "--no-net",
          usr("share/metainfo/" + kAppId + ".metainfo.xml").string()},
         "AppStream data"},
        {{"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
          usr("share/man/man1/pagewren.1.gz").string()},
         "man page"},
        // lintian fails on errors; warnings are allowed and listed on failure.
        {{"lintian", "--fail-on", "error", "--no-tag-display-limit", deb_.string()}, "lintian"},
    };
    for (const Check& check : checks) {
        Ran ran = run(check.argv, scratch_);
        EXPECT_EQ(ran.exitCode, 0) << check.what << ": " << describe(ran);
        if (std::string(check.what) == "man page") {
            // groff's complaints go to stderr, mixed here with the page itself.
            EXPECT_EQ(ran.output.find("warning:"), std::string::npos) << ran.output;
        }
        if (std::string(check.what) == "desktop entry") {
            EXPECT_EQ(ran.output, "") << "desktop-file-validate has remarks: " << ran.output;
        }
    }
}

TEST_F(Package, LauncherStartsTheDiaryInHomePagewrenAndASecondStartHandsOver)
{
    const fs::path home = scratch_ / "home";
    const fs::path diary = home / "Pagewren";
    const std::vector<std::string> env = sessionEnvironment(home);
    const std::string command = usr("bin/pagewren").string();

    Process first;
    first.start({command}, env, "/", scratch_ / "first.log");
    const bool folderMade =
        waitFor([&] { return fs::is_directory(diary) || !first.running(); }, 30s);
    ASSERT_TRUE(folderMade && fs::is_directory(diary))
        << "no ~/Pagewren (" << first.describe() << "): " << readText(scratch_ / "first.log");
    EXPECT_EQ(fs::status(diary).permissions(), fs::perms::owner_all) << "~/Pagewren not private";

    // The launcher replaced itself with the unpacked program, in ~/Pagewren.
    const fs::path proc = "/proc/" + std::to_string(first.pid());
    std::error_code ec;
    ASSERT_TRUE(waitFor(
        [&] {
            return fs::read_symlink(proc / "exe", ec) ==
                   fs::canonical(usr("libexec/pagewren/pagewren"));
        },
        30s))
        << "the running process is " << fs::read_symlink(proc / "exe", ec);
    EXPECT_EQ(fs::read_symlink(proc / "cwd", ec), fs::canonical(diary));

    // Offscreen there is no screen to look at. The running diary's event loop
    // is what answers a second start; the second ends with 0 only once the
    // first confirmed that its window is up, and runs on otherwise.
    Process second;
    second.start({command}, env, "/", scratch_ / "second.log");
    ASSERT_TRUE(second.waitExit(30s)) << "the second start did not hand over and end";
    EXPECT_EQ(second.exitCode(), 0)
        << second.describe() << ": " << readText(scratch_ / "second.log");
    EXPECT_TRUE(first.running()) << "the first diary ended: " << first.describe();

    // Neither wrote anything yet: the settings are written at the close.
    EXPECT_TRUE(fs::is_empty(diary)) << "files appeared in " << diary;
    first.stop();
}

TEST_F(Package, LauncherExplainsWhatItCannotDo)
{
    const fs::path home = scratch_ / "home-with-a-file";
    fs::create_directories(home);
    std::ofstream(home / "Pagewren") << "a file where the diary's folder belongs\n";
    const std::string command = usr("bin/pagewren").string();
    struct Case {
        std::vector<std::string> argv;
        int exitCode;
        const char* says;
    };
    const std::vector<Case> cases{
        {{command}, 1, "as the diary's folder: it is a file\n"},
        {{command, ""}, 1, "pagewren: cannot use \"\" as the diary's folder: the name is empty\n"},
        {{command, "one", "two"}, 2, "usage: pagewren [--] [FOLDER]"},
        {{command, "--help"}, 0, "usage: pagewren [--] [FOLDER]"},
    };
    for (const Case& c : cases) {
        Ran ran = run(c.argv, scratch_, sessionEnvironment(home), 30s);
        EXPECT_EQ(ran.exitCode, c.exitCode) << c.argv.back() << ": " << describe(ran);
        EXPECT_NE(ran.output.find(c.says), std::string::npos)
            << c.argv.back() << ": " << ran.output;
    }
    EXPECT_EQ(readText(home / "Pagewren"), "a file where the diary's folder belongs\n");
}

} // namespace
