#pragma once

// Which computer made an earlier version. A diary folder synced between
// computers holds the versions each of them made; each prunes only its own,
// so that a computer whose clock runs ahead cannot thin out the others'. The
// tag is a short random id made once per computer and kept in a small file
// beside the settings file (a host name repeats, and cloned machines share
// /etc/machine-id). Plain C++ and POSIX; no Qt.

#include <string>
#include <string_view>

namespace pagewren {

inline constexpr const char* kMachineTagFileName = "PagewrenMachine.txt";
inline constexpr std::size_t kMachineTagLength = 6;

// Whether `tag` is one makeMachineTag could make: kMachineTagLength of
// "a"-"z" and "0"-"9".
bool isMachineTag(std::string_view tag);

// The tag kept in the file at `path`; when it is missing or holds no tag, a
// new random one is written there first (0600, replaced atomically). Returns
// "" when none can be read or kept: new versions are then untagged, which
// counts as this computer's. Never throws.
std::string loadMachineTag(const std::string& path = kMachineTagFileName);

// Where this computer's tag is kept; set once at start, before any other
// thread runs. Nothing is read or written then: the file is made only when
// the first version is kept, so a start that saves nothing writes nothing.
// "" (the default) keeps no tag: versions are then named without one.
void setMachineTagFile(std::string path);

// This computer's tag as its file holds it, or "" while none is kept: what
// pruning counts as this computer's, besides the untagged versions. Never
// throws; safe on any thread.
std::string machineTag();

// The tag a new version is named with: the kept one, made and kept first
// when there is none (see loadMachineTag). Never throws; safe on any thread.
std::string machineTagForNewVersion();

} // namespace pagewren
