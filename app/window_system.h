#pragma once

#include "app/diary_app.h"

#include <functional>
#include <memory>
#include <string>

namespace pagewren {

// An environment variable's value, or nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Why Qt cannot show a window in this environment, as a line for the user, or
// "" when it may try. Only the plain cases are judged here (no platform chosen
// and no display named, or the X11 platform chosen without one); whether a
// named display answers shows when Qt starts.
std::string missingDisplay(const EnvironmentLookup& environment);

// Makes the application object. Without a display, or when Qt's window-system
// platform fails to start (a display that does not answer, a missing plugin),
// ends the process with one line of ours on stderr and status 1, instead of
// Qt's abort; nothing of the diary has been read or written by then. Any
// other platform Qt is told to use (offscreen, for the tests) starts as usual.
std::unique_ptr<PagewrenApplication> makeApplication(int& argc, char** argv);

} // namespace pagewren
