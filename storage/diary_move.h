#pragma once

// Moving a diary's entries to another diary folder, for a user who chose a
// new folder while the old one holds entries. Plain C++ and POSIX; no Qt.
//
// What moves: every entry listEntries lists under the old folder, the
// earlier versions of those days, and the drafts of the old folder's days,
// with an entry or not (re-pointed at the days' paths in the new folder). A day that already has an
// entry in the new folder keeps it as its entry; the moved text becomes that
// day's newest earlier version there, so both can be found.
//
// All or nothing: everything is first linked (same file system) or copied
// and synced (another one) into place, with its modification time, into
// folders made for the owner alone (0700; copies 0600). Only when all of it
// is there are the originals removed. A failure before then removes what
// the move made and leaves the old folder and the drafts as they were.
//
// Threading: runs on the caller's thread; `progress` is called there.

#include "storage/draft_store.h"

#include <cstddef>
#include <functional>
#include <string>

namespace pagewren {

struct MoveTotals {
    std::size_t entries = 0;        // moved as the day's entry
    std::size_t keptAsVersions = 0; // moved as an earlier version (the day had an entry there)
    std::size_t versions = 0;       // earlier versions moved
    std::size_t drafts = 0;         // drafts now pointing at the new place
};

// Steps done out of all, after each file placed.
using MoveProgress = std::function<void(std::size_t done, std::size_t total)>;

// Whether the diary at `folder` holds at least one entry. Never throws.
bool diaryHasEntries(const std::string& folder);

// Moves the diary at `from` into the diary at `to` (both used as entryPath
// uses a folder), with the drafts of `drafts`. Throws FileError with the
// reason and the file it concerns when nothing was moved (a folder of the
// old diary that cannot be read, a full disk, a folder that refuses new
// files...). Once everything is in place, an original that cannot be
// removed is reported the same way; its copy stays, so it is then in both.
MoveTotals moveDiary(const std::string& from, const std::string& to, const DraftStore& drafts,
                     const MoveProgress& progress = {});

} // namespace pagewren
