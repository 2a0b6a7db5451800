// Loading and saving entries and reading the settings file, each measured
// beside the least any implementation must do in the same run (its floor):
// reading the file whole into a string, or writing the same bytes and
// fsyncing them. The table at the end gives each operation's median time as
// a multiple of its floor's.

#include "bench/read_floor.h"
#include "storage/entry_index.h"
#include "storage/entry_search.h"
#include "storage/entry_store.h"
#include "storage/entry_versions.h"
#include "storage/file_io.h"
#include "storage/settings_file.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pagewren;

constexpr EntryDate kDate{2012, 9, 5};

// Diary-like text of CR LF lines in two kinds: mostly English (an accented
// letter every few lines) and dense (a multi-byte character in every line,
// as in French or German notes), since checking UTF-8 costs more the more
// multi-byte characters there are.
enum TextKind { kMostlyAscii = 0, kDense = 1 };

std::string diaryText(std::size_t size, TextKind kind)
{
    static const char* const kDenseLines[] = {
        "Today I walked along the river and the caf\xc3\xa9 was open again.",
        "Wrote three pages, crossed out two. Still, progress \xe2\x80\x94 of a kind.",
        "M\xc3\xbcnchen next week; pack the umbrella \xe2\x98\x82 and the long coat.",
        "Nothing much happened, which was exactly what I needed \xf0\x9f\x99\x82",
    };
    static const char* const kPlainLines[] = {
        "Today I walked along the river and the cafe was open again.",
        "Wrote three pages, crossed out two. Still, progress - of a kind.",
        "Munich next week; pack the umbrella and the long coat, and the book.",
        "Nothing much happened, which was exactly what I needed.",
        "Called Anna about the weekend; she says the garden is finally green.",
        "Read forty pages before sleeping and dreamt of trains again.",
        "Long day at work. The new project starts on Monday, the old one never ends.",
        "Rain all afternoon, so I finished the letter to Jos\xc3\xa9 at last.",
    };
    std::string text;
    text.reserve(size + 128);
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += kind == kDense ? kDenseLines[i % 4] : kPlainLines[i % 8];
        text += "\r\n";
    }
    text.resize(size);
    // Never end inside a multi-byte character.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80))
        text.back() = '.';
    return text;
}

class Folder {
public:
    Folder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pagewren-bench-XXXXXX").string();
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
    void setLoadedText(std::string text) override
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

// Times `operation` and `floor` alternately in every iteration (the order
// swapped each time), so that both see the same machine: on a shared machine
// the load changes faster than one benchmark runs. The reported time is the
// operation's; the counters hold the floor's time and the ratio of the sums.
// `between` runs untimed after each pair.
template <class Floor, class Operation>
void timePair(benchmark::State& state, std::size_t bytes, Floor floor, Operation operation,
              const std::function<void()>& between = {})
{
    using Clock = std::chrono::steady_clock;
    double floorSeconds = 0;
    double operationSeconds = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        auto timed = [](auto&& work) {
            const auto start = Clock::now();
            work();
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double floorTime = 0;
        double operationTime = 0;
        if (floorFirst) {
            floorTime = timed(floor);
            operationTime = timed(operation);
        } else {
            operationTime = timed(operation);
            floorTime = timed(floor);
        }
        floorFirst = !floorFirst;
        if (between)
            between();
        floorSeconds += floorTime;
        operationSeconds += operationTime;
        state.SetIterationTime(operationTime);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floorSeconds * 1e6 / iterations;
    state.counters["ratio"] = floorSeconds > 0 ? operationSeconds / floorSeconds : 0;
    if (bytes > 0)
        state.SetBytesProcessed(
            static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(bytes)));
}

void BM_Load(benchmark::State& state)
{
    Folder folder;
    BenchView view;
    view.editor =
        diaryText(static_cast<std::size_t>(state.range(0)), static_cast<TextKind>(state.range(1)));
    saveEntry(folder.path(), kDate, view);
    const std::string path = entryPath(folder.path(), kDate);
    timePair(
        state, view.editor.size(),
        [&] { benchmark::DoNotOptimize(pagewren::bench::readFloor(path)); },
        [&] { loadEntry(folder.path(), kDate, view); });
    if (view.loadedSize != view.editor.size())
        state.SkipWithError("loaded text differs in size from the saved one");
}

// A day saved thousands of times within a second would pile up versions no
// person makes (each the size of the entry); the benchmark keeps the day's
// folder at the size of a busy day instead.
constexpr std::size_t kVersionsOfABusyDay = 30;

void keepABusyDaysVersions(const std::string& folder)
{
    const std::vector<EntryVersion> versions = listVersions(folder, kDate);
    for (std::size_t at = kVersionsOfABusyDay; at < versions.size(); ++at)
        std::filesystem::remove(versions[at].path);
}

void BM_Save(benchmark::State& state)
{
    Folder folder;
    BenchView view;
    view.editor =
        diaryText(static_cast<std::size_t>(state.range(0)), static_cast<TextKind>(state.range(1)));
    const std::string bytes = view.editor + "\r\n";
    const std::string floorPath = folder.path() + "floor.txt";
    timePair(
        state, bytes.size(), [&] { writeFloor(floorPath, bytes); },
        [&] { saveEntry(folder.path(), kDate, view); },
        [&] { keepABusyDaysVersions(folder.path()); });
}

// The save as it was before versions: the same folder checks, line break
// repair and replace, without keeping the replaced file.
void saveWithoutVersions(const std::string& folder, const EntryView& view)
{
    for (const std::string& level :
         {folder, folder + std::to_string(kDate.year), monthFolderPath(folder, kDate)}) {
        struct stat info {};
        if (::stat(level.c_str(), &info) != 0)
            throw std::runtime_error("missing folder " + level);
    }
    const std::string text = normalizeLineBreaks(view.text());
    fileio::replaceFile(entryPath(folder, kDate), {text, "\r\n"});
}

// What keeping the replaced file as a version costs a save.
void BM_SaveKeepingVersions(benchmark::State& state)
{
    Folder folder;
    BenchView view;
    view.editor =
        diaryText(static_cast<std::size_t>(state.range(0)), static_cast<TextKind>(state.range(1)));
    saveEntry(folder.path(), kDate, view);
    timePair(
        state, view.editor.size() + 2, [&] { saveWithoutVersions(folder.path(), view); },
        [&] { saveEntry(folder.path(), kDate, view); },
        [&] { keepABusyDaysVersions(folder.path()); });
}

std::string writeExampleSettings(const Folder& folder)
{
    AppSettings settings = designedSettings();
    settings.DiaryFolder = "/home/someone/Pagewren/";
    const std::string path = folder.path() + kSettingsFileName;
    writeSettings(settings, path);
    return path;
}

void BM_ReadSettings(benchmark::State& state)
{
    Folder folder;
    const std::string path = writeExampleSettings(folder);
    NoTarget target;
    timePair(
        state, 0, [&] { benchmark::DoNotOptimize(pagewren::bench::readFloor(path)); },
        [&] {
            AppSettings settings;
            readSettings(settings, target, path);
            benchmark::DoNotOptimize(settings.DiaryFolder.data());
        });
}

// Generated diaries of daily entries, written once for all the diary
// benchmarks that use them. The oldest day alone holds "zeppelin".
enum class DiaryKind {
    TenYears = 0,       // 2016-2025, 3653 entries of about 2 KB
    TenYearsOf20Kb = 1, // the same days, entries of about 20 KB
    HundredYears = 2,   // 1926-2025, 36525 entries of about 2 KB
};

class GeneratedDiary {
public:
    static const GeneratedDiary& get(DiaryKind kind = DiaryKind::TenYears)
    {
        switch (kind) {
        case DiaryKind::TenYearsOf20Kb: {
            static const GeneratedDiary diary(2016, 2025, 20 << 10);
            return diary;
        }
        case DiaryKind::HundredYears: {
            static const GeneratedDiary diary(1926, 2025, 2 << 10);
            return diary;
        }
        case DiaryKind::TenYears:
            break;
        }
        static const GeneratedDiary diary(2016, 2025, 2 << 10);
        return diary;
    }
    const std::string& folder() const { return folder_.path(); }
    const std::vector<std::string>& paths() const { return paths_; }

private:
    GeneratedDiary(int firstYear, int lastYear, std::size_t entryBytes)
    {
        const std::string base = diaryText(4096, kMostlyAscii);
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < base.size();) {
            const std::size_t end = base.find("\r\n", at);
            if (end == std::string::npos)
                break;
            lines.push_back(base.substr(at, end + 2 - at));
            at = end + 2;
        }
        std::size_t index = 0;
        std::size_t days = 0;
        for (int year = firstYear; year <= lastYear; ++year) {
            std::filesystem::create_directories(folder_.path() + std::to_string(year));
            for (int month = 1; month <= 12; ++month) {
                std::filesystem::create_directories(folder_.path() + std::to_string(year) + "/" +
                                                    monthFolderName(month));
                for (int day = 1; day <= 31; ++day) {
                    const EntryDate date{static_cast<std::uint16_t>(year),
                                         static_cast<std::uint16_t>(month),
                                         static_cast<std::uint16_t>(day)};
                    if (!isCalendarDay(date))
                        continue;
                    ++days;
                    // Each day its own mix of the lines.
                    std::string text = index == 0 ? "We saw a zeppelin over the bay.\r\n" : "";
                    for (std::size_t i = 0; text.size() < entryBytes; ++i)
                        text += lines[(index * 7 + i * 3) % lines.size()];
                    ++index;
                    const std::string path = entryPath(folder_.path(), date);
                    std::ofstream(path, std::ios::binary) << text;
                    paths_.push_back(path);
                }
            }
        }
        if (paths_.size() != days || (firstYear == 2016 && lastYear == 2025 && days != 3653))
            throw std::runtime_error("the generated diary misses entries");
    }

    Folder folder_;
    std::vector<std::string> paths_;
};

// The floor of a search: every entry file read whole, one after another, by
// a program that already knows their names.
void readAllFloor(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        benchmark::DoNotOptimize(pagewren::bench::readFloor(path));
}

// The floor of the listing: a bare recursive walk of the folders, no checks.
std::size_t walkFloor(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return 0;
    std::size_t files = 0;
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.')
            continue;
        if (item->d_type == DT_DIR)
            files += walkFloor(path + "/" + item->d_name);
        else
            ++files;
    }
    ::closedir(dir);
    return files;
}

SearchTotals searchDiary(const GeneratedDiary& diary, const std::string& query)
{
    const std::atomic<bool> cancel{false};
    return searchEntries(diary.folder(), TextQuery(query), cancel,
                         [&](EntryHit&& hit) { benchmark::DoNotOptimize(hit.line.data()); });
}

// Searching all ten years: a word in no entry, a word in most of them (in
// other case), and one found only in the oldest entry (the whole diary before
// the first result). With entries ten times as long, and over a hundred
// years, the word in no entry: every byte of the diary is searched.
const char* const kQueries[] = {"quetzal", "MONDAY", "ZEPPELIN"};

void BM_SearchAll(benchmark::State& state)
{
    const GeneratedDiary& diary = GeneratedDiary::get(static_cast<DiaryKind>(state.range(0)));
    const char* query = kQueries[state.range(1)];
    SearchTotals totals;
    timePair(
        state, 0, [&] { readAllFloor(diary.paths()); },
        [&] { totals = searchDiary(diary, query); });
    if (totals.entriesSearched != diary.paths().size())
        state.SkipWithError("the search did not read every entry");
    state.counters["days"] = static_cast<double>(totals.daysMatched);
}

void BM_ListEntries(benchmark::State& state)
{
    const GeneratedDiary& diary = GeneratedDiary::get();
    std::size_t listed = 0;
    timePair(
        state, 0, [&] { benchmark::DoNotOptimize(walkFloor(diary.folder())); },
        [&] { listed = listEntries(diary.folder()).entries.size(); });
    if (listed != diary.paths().size())
        state.SkipWithError("the listing missed entries");
}

// From the start of a search to its first result, for a word of the newest
// entry; the floor is the bare walk, as a listing comes first.
void BM_FirstResult(benchmark::State& state)
{
    const GeneratedDiary& diary = GeneratedDiary::get();
    std::size_t firstNs = 0;
    double firstSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        const auto start = std::chrono::steady_clock::now();
        bool found = false;
        searchEntries(diary.folder(), TextQuery("monday"), cancel, [&](EntryHit&&) {
            if (!found)
                firstNs =
                    static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 std::chrono::steady_clock::now() - start)
                                                 .count());
            found = true;
            cancel = true;
        });
        const auto walkStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(walkFloor(diary.folder()));
        floorSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - walkStart).count();
        firstSeconds += static_cast<double>(firstNs) * 1e-9;
        state.SetIterationTime(static_cast<double>(firstNs) * 1e-9);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floorSeconds * 1e6 / iterations;
    state.counters["ratio"] = floorSeconds > 0 ? firstSeconds / floorSeconds : 0;
}

// The calendar marks a month's entries with one listing of its folder; the
// floor is that listing alone, without looking at a single name.
void BM_MarkMonth(benchmark::State& state)
{
    Folder folder;
    BenchView view;
    view.editor = diaryText(1 << 10, kMostlyAscii);
    for (std::uint16_t day = 1; day <= 31; ++day)
        saveEntry(folder.path(), {2012, 1, day}, view);
    const std::string monthFolder = folder.path() + "2012/" + monthFolderName(1);
    std::size_t marked = 0;
    timePair(
        state, 0,
        [&] {
            DIR* dir = ::opendir(monthFolder.c_str());
            std::size_t names = 0;
            while (dir && ::readdir(dir))
                ++names;
            if (dir)
                ::closedir(dir);
            benchmark::DoNotOptimize(names);
        },
        [&] { marked = entryDaysInMonth(folder.path(), 2012, 1).size(); });
    if (marked != 31)
        state.SkipWithError("not every day of the month was marked");
}

constexpr int kRepetitions = 5;
// Each repetition runs its operation for this many seconds at least (the
// library's default is half a second): five medians of a tenth of a second
// each still hold hundreds of rounds of the small operations, and the whole
// program runs in a few minutes instead of a quarter of an hour.
constexpr double kMinSeconds = 0.1;
constexpr double kBudget = 1.5;
// Keeping a version must cost a save next to nothing.
constexpr double kVersionsBudget = 1.1;

void configure(benchmark::internal::Benchmark* b)
{
    b->Repetitions(kRepetitions)
        ->MinTime(kMinSeconds)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {kMostlyAscii, kDense})
        for (int size : {1 << 10, 1 << 20, 10 << 20})
            b->Args({size, kind});
    configure(b);
}

BENCHMARK(BM_Load)->Apply(sizes);
BENCHMARK(BM_Save)->Apply(sizes);
BENCHMARK(BM_SaveKeepingVersions)->Apply(sizes);
BENCHMARK(BM_ReadSettings)->Apply(configure);
BENCHMARK(BM_SearchAll)
    ->Args({static_cast<int>(DiaryKind::TenYears), 0})
    ->Args({static_cast<int>(DiaryKind::TenYears), 1})
    ->Args({static_cast<int>(DiaryKind::TenYears), 2})
    ->Args({static_cast<int>(DiaryKind::TenYearsOf20Kb), 0})
    ->Args({static_cast<int>(DiaryKind::HundredYears), 0})
    ->Apply(configure);
BENCHMARK(BM_ListEntries)->Apply(configure);
BENCHMARK(BM_FirstResult)->Apply(configure);
BENCHMARK(BM_MarkMonth)->Apply(configure);

// Shows the usual table and keeps each benchmark's medians for the summary.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    struct Result {
        std::string name; // "Load", "Save", "ReadSettings", "MarkMonth"
        std::string args; // the size in bytes, if any
        double microseconds = 0;
        double floorMicroseconds = 0;
        double ratio = 0;
    };
    std::vector<Result> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" ||
                run.error_occurred)
                continue;
            Result result;
            result.name = run.run_name.function_name.substr(3); // without "BM_"
            result.args = run.run_name.args;
            result.microseconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            result.floorMicroseconds = run.counters.at("floor_us").value;
            result.ratio = run.counters.at("ratio").value;
            medians.push_back(result);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// "1048576/1" -> "1 MB dense"
std::string sizeLabel(const std::string& name, const std::string& args)
{
    if (name == "SearchAll") {
        // "kind/query"
        char* rest = nullptr;
        const auto kind = static_cast<DiaryKind>(std::strtol(args.c_str(), &rest, 10));
        const long query = rest && *rest == '/' ? std::strtol(rest + 1, nullptr, 10) : 0;
        const std::string diary = kind == DiaryKind::TenYearsOf20Kb ? "10 years of 20 KB entries"
                                  : kind == DiaryKind::HundredYears ? "100 years"
                                                                    : "10 years";
        return diary + " for \"" + kQueries[query] + "\"";
    }
    if (args.empty())
        return "";
    char* rest = nullptr;
    const long bytes = std::strtol(args.c_str(), &rest, 10);
    std::string label = bytes >= (1 << 20)   ? std::to_string(bytes >> 20) + " MB"
                        : bytes >= (1 << 10) ? std::to_string(bytes >> 10) + " KB"
                                             : std::to_string(bytes) + " B";
    if (rest && *rest == '/')
        label += std::strtol(rest + 1, nullptr, 10) == kDense ? " dense" : " mostly ASCII";
    return label;
}

void printRatios(const std::vector<MedianCollector::Result>& medians)
{
    std::printf("\nEach operation against its floor, timed alternately (medians of %d runs)\n",
                kRepetitions);
    std::printf(
        "Floors: load and readSettings = read the file whole into a string; "
        "save = write the same bytes + fsync; markMonth (31 entries) = list the month's folder.\n");
    std::printf("SaveKeepingVersions floor = the same replace without keeping the replaced file "
                "(the save before versions); budget %.1fx.\n",
                kVersionsBudget);
    std::printf(
        "Budget: load and save within %.1fx at 1 MB and 10 MB; markMonth well under 1000 us.\n",
        kBudget);
    std::printf(
        "Diary of 3653 daily 2 KB entries (also of 20 KB, and 100 years of 2 KB): SearchAll floor =\n"
        "read every file in one thread, budget %.1fx;\n"
        "ListEntries floor = bare recursive walk, budget %.1fx; FirstResult (start of a search to\n"
        "its first day) budget 50 ms, shown beside the bare walk.\n",
        kBudget, kBudget);
    for (const auto& result : medians) {
        std::printf("  %-13s %-40s %10.1f us  floor %10.1f us  ratio %.2f\n", result.name.c_str(),
                    sizeLabel(result.name, result.args).c_str(), result.microseconds,
                    result.floorMicroseconds, result.ratio);
    }
    // The same figures for bench/run-all: name, figure, floor, unit, ratio, budget.
    for (const auto& result : medians) {
        const long bytes = result.args.empty() ? 0 : std::strtol(result.args.c_str(), nullptr, 10);
        std::string name = result.name == "ReadSettings"          ? "read settings"
                           : result.name == "Load"                ? "load"
                           : result.name == "Save"                ? "save"
                           : result.name == "SaveKeepingVersions" ? "save keeping versions"
                           : result.name == "SearchAll"           ? "search"
                           : result.name == "ListEntries"         ? "list 10 years of entries"
                           : result.name == "FirstResult" ? "first search result (50 ms budget)"
                           : result.name == "MarkMonth"   ? "mark a month of 31 entries (< 1 ms)"
                                                          : result.name;
        if (!result.args.empty()) {
            name += ' ';
            name += sizeLabel(result.name, result.args);
        }
        std::printf("row|%s|%.1f|%.1f|us|%.2f|", name.c_str(), result.microseconds,
                    result.floorMicroseconds, result.ratio);
        const bool judged =
            ((result.name == "Load" || result.name == "Save") && bytes >= (1 << 20)) ||
            result.name == "SearchAll" || result.name == "ListEntries";
        if (result.name == "SaveKeepingVersions")
            std::printf("%.2f", kVersionsBudget);
        else if (judged)
            std::printf("%.2f", kBudget);
        std::printf("\n");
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
