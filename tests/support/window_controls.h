#pragma once

// What every window test needs on the offscreen platform: finding a window's
// controls by their names, and waiting a bounded time for what arrives
// through the event loop.

#include <QObject>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

namespace pagewren::testing {

// Thrown by controlNamed; GoogleTest reports it as the test's failure.
class MissingControl : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The child of `parent` of type `Control` whose objectName is `name` (the
// numbered name its window gives it: "Memo1", "ColorBox2"). When there is
// none, the test fails with a message naming it instead of crashing on a
// null pointer.
template <typename Control>
Control* controlNamed(const QObject& parent, const char* name)
{
    if (auto* control = parent.findChild<Control*>(QString::fromLatin1(name)))
        return control;
    throw MissingControl(std::string("no ") + Control::staticMetaObject.className() + " named \"" +
                         name + "\" in " + parent.metaObject()->className());
}

// How long eventually() waits: generous, since only a failing test waits
// that long, and a loaded machine or a sanitizer build is slow.
inline constexpr int kEventuallyTimeoutMs = 10000;

// Runs the event loop until `condition` holds or the time is up; says
// whether it held. Offscreen window changes and the results of background
// work arrive this way. (QtTest's QTRY macros would not fail a GoogleTest
// test.)
bool eventually(const std::function<bool()>& condition);

} // namespace pagewren::testing
