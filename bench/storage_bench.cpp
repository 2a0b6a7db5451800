// Loading and saving entries and reading the settings file, each measured
// beside the least any implementation must do in the same run (its floor):
// reading the file whole into a string, or writing the same bytes and
// fsyncing them. The table at the end gives each operation's median time as
// a multiple of its floor's.

#include "storage/entry_store.h"
#include "storage/settings_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pagewren;

constexpr EntryDate kDate{2012, 9, 5};

// Diary-like text: CR LF lines with some accented letters and an emoji.
std::string diaryText(std::size_t size)
{
    static const char* const kLines[] = {
        "Today I walked along the river and the caf\xc3\xa9 was open again.",
        "Wrote three pages, crossed out two. Still, progress \xe2\x80\x94 of a kind.",
        "M\xc3\xbcnchen next week; pack the umbrella \xe2\x98\x82 and the long coat.",
        "Nothing much happened, which was exactly what I needed \xf0\x9f\x99\x82",
    };
    std::string text;
    text.reserve(size + 128);
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += kLines[i % 4];
        text += "\r\n";
    }
    text.resize(size);
    return text;
}

class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pagewren-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A view that does no work of its own, so that only storage is measured.
class BenchView : public EntryView {
public:
    std::string editor;
    std::size_t loadedSize = 0;
    void clearText() override {}
    void setLoadedText(const std::string& text) override
    {
        loadedSize = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    std::string text() const override { return editor; }
    void hideSaveConfirmation() override {}
    void showSaveConfirmation(const std::string&) override {}
};

class NoTarget : public SettingsTarget {
public:
    void setWindowWidth(std::int32_t) override {}
    void setWindowHeight(std::int32_t) override {}
    void setWindowColor(ColorValue) override {}
    void setEditorColor(ColorValue) override {}
    void setEditorFontColor(ColorValue) override {}
    void setEditorFontSize(std::int32_t) override {}
};

void writeFloor(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            throw std::runtime_error("write failed");
        done += static_cast<std::size_t>(n);
    }
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0)
        throw std::runtime_error("floor write failed");
}

std::string readFloor(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        throw std::runtime_error("floor open failed");
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

void setBytes(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_LoadFloor(benchmark::State& state)
{
    Folder folder;
    BenchView view;
    view.editor = diaryText(static_cast<std::size_t>(state.range(0)));
    saveEntry(folder.path(), kDate, view);
    const std::string path = entryPath(folder.path(), kDate);
    for (auto _ : state)
        benchmark::DoNotOptimize(readFloor(path));
    setBytes(state, view.editor.size());
}

void BM_LoadEntry(benchmark::State& state)
{
    Folder folder;
    BenchView view;
    view.editor = diaryText(static_cast<std::size_t>(state.range(0)));
    saveEntry(folder.path(), kDate, view);
    for (auto _ : state)
        loadEntry(folder.path(), kDate, view);
    if (view.loadedSize != view.editor.size())
        state.SkipWithError("loaded text differs in size from the saved one");
    setBytes(state, view.editor.size());
}

void BM_SaveFloor(benchmark::State& state)
{
    Folder folder;
    const std::string bytes = diaryText(static_cast<std::size_t>(state.range(0))) + "\r\n";
    const std::string path = folder.path() + "entry.txt";
    for (auto _ : state)
        writeFloor(path, bytes);
    setBytes(state, bytes.size());
}

void BM_SaveEntry(benchmark::State& state)
{
    Folder folder;
    BenchView view;
    view.editor = diaryText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        saveEntry(folder.path(), kDate, view);
    setBytes(state, view.editor.size() + 2);
}

std::string writeExampleSettings(const Folder& folder)
{
    AppSettings settings = designedSettings();
    settings.DiaryFolder = "/home/someone/Pagewren/";
    const std::string path = folder.path() + kSettingsFileName;
    writeSettings(settings, path);
    return path;
}

void BM_ReadSettingsFloor(benchmark::State& state)
{
    Folder folder;
    const std::string path = writeExampleSettings(folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(readFloor(path));
}

void BM_ReadSettings(benchmark::State& state)
{
    Folder folder;
    const std::string path = writeExampleSettings(folder);
    NoTarget target;
    for (auto _ : state) {
        AppSettings settings;
        readSettings(settings, target, path);
        benchmark::DoNotOptimize(settings.DiaryFolder.data());
    }
}

constexpr int kRepetitions = 5;

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1 << 10)->Arg(1 << 20)->Arg(10 << 20);
    b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_LoadFloor)->Apply(sizes);
BENCHMARK(BM_LoadEntry)->Apply(sizes);
BENCHMARK(BM_SaveFloor)->Apply(sizes);
BENCHMARK(BM_SaveEntry)->Apply(sizes);
BENCHMARK(BM_ReadSettingsFloor)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_ReadSettings)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseRealTime();

// Shows the usual table and keeps each benchmark's median for the ratios.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians; // "LoadEntry/1024" -> seconds

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                std::string name = run.run_name.function_name.substr(3); // without "BM_"
                if (!run.run_name.args.empty())
                    name += "/" + run.run_name.args;
                medians[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string sizeLabel(const std::string& args)
{
    const long bytes = std::strtol(args.c_str(), nullptr, 10);
    if (bytes >= (1 << 20))
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (1 << 10))
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " B";
}

void printRatios(const std::map<std::string, double>& medians)
{
    std::printf("\nMedian time as a multiple of its floor (budget: 1.5 for load and save at 1 MB and 10 MB)\n");
    const struct {
        const char* operation;
        const char* floor;
        const char* label;
    } pairs[] = {{"LoadEntry", "LoadFloor", "load"},
                 {"SaveEntry", "SaveFloor", "save"},
                 {"ReadSettings", "ReadSettingsFloor", "readSettings"}};
    for (const auto& pair : pairs) {
        for (const auto& [name, time] : medians) {
            const std::string prefix = std::string(pair.operation);
            if (name != prefix && !name.starts_with(prefix + "/"))
                continue;
            const std::string args = name.size() > prefix.size() ? name.substr(prefix.size() + 1) : "";
            const auto floor = medians.find(std::string(pair.floor) + (args.empty() ? "" : "/" + args));
            if (floor == medians.end() || floor->second <= 0)
                continue;
            std::printf("  %-13s %-6s %10.1f us  floor %10.1f us  ratio %.2f\n", pair.label,
                        args.empty() ? "" : sizeLabel(args).c_str(), time * 1e6, floor->second * 1e6,
                        time / floor->second);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter.medians);
    return 0;
}
