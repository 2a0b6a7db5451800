// Performs exactly one save and prints its outcome: "saved", or the message
// the user would see. The fault-injection test runs it under strace and fails
// each system call of the save in turn. Two access() calls on names that
// never exist mark where the save begins and ends in the trace.
//
//   save_once entry DIARY_FOLDER/    the entry of 2026-12-15, its new text
//   save_once settings PATH          the settings file, with its new values

#include "tests/storage/save_once.h"
#include "storage/entry_store.h"
#include "storage/file_error.h"
#include "storage/settings_file.h"
#include "tests/support/recording_view.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace pagewren;
    if (argc != 3 ||
        (std::strcmp(argv[1], "entry") != 0 && std::strcmp(argv[1], "settings") != 0)) {
        std::fprintf(stderr, "usage: save_once entry DIARY_FOLDER/ | settings PATH\n");
        return 2;
    }
    const bool entry = std::strcmp(argv[1], "entry") == 0;
    testing::RecordingView view(saveonce::kNewEntryText);
    std::string outcome = "saved";
    (void)::access(saveonce::kBeginMarker, F_OK);
    try {
        if (entry)
            saveEntry(argv[2], saveonce::kDay, view);
        else
            writeSettings(saveonce::newSettings(), argv[2]);
    } catch (const FileError& error) {
        outcome = error.what();
    }
    (void)::access(saveonce::kEndMarker, F_OK);
    std::printf("%s\n", outcome.c_str());
    return 0;
}
