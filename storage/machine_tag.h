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

// The tag new versions are named with, and what pruning counts as this
// computer's; "" (the default) names them without a tag. Set once at start,
// before any other thread runs.
void setMachineTag(std::string tag);
const std::string& machineTag();

} // namespace pagewren
