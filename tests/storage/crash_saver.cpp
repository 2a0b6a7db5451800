// Saves an entry, the settings file and the entry's draft over and over,
// switching between two versions, until it is killed. After each saved round
// it writes one byte to standard output so that its parent can follow.
//
//   crash_saver DIARY_FOLDER/ SETTINGS_PATH DRAFTS_FOLDER/

#include "storage/draft_store.h"
#include "storage/settings_file.h"
#include "tests/storage/crash_contents.h"
#include "tests/support/recording_view.h"

#include <cstdio>
#include <exception>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: crash_saver DIARY_FOLDER/ SETTINGS_PATH DRAFTS_FOLDER/\n");
        return 2;
    }
    using namespace pagewren;
    testing::RecordingView views[] = {testing::RecordingView(crashtest::entryText(0)),
                                      testing::RecordingView(crashtest::entryText(1))};
    const DraftStore drafts(argv[3]);
    const std::string entry = entryPath(argv[1], crashtest::kDay);
    try {
        for (unsigned round = 1;; ++round) {
            const int version = static_cast<int>(round % 2);
            saveEntry(argv[1], crashtest::kDay, views[version]);
            writeSettings(crashtest::settings(version), argv[2]);
            drafts.write(entry, views[version].text());
            if (::write(STDOUT_FILENO, "s", 1) != 1)
                return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crash_saver: %s\n", error.what());
        return 1;
    }
}
