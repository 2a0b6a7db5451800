#pragma once

#include <functional>
#include <string>
#include <utility>

namespace pagewren {

// The top-level error report: shown for every error that leaves an event
// handler. The application installs the real message box; tests install
// their own answer.
class ErrorReport {
public:
    virtual ~ErrorReport() = default;
    // Shows `message` (the error's text, without the added period). Returns
    // when the user chose to ignore the error; ending the program on Cancel
    // is the report's own business.
    virtual void report(const std::string& message) = 0;
};

// Installs the report (not owned; it must stay alive until it is replaced);
// nullptr restores the fallback, which writes the message to stderr and goes
// on. The report and the guard are for the UI thread only.
void setErrorReport(ErrorReport* report);

// Runs one event handler. Nothing it throws may unwind into Qt's event
// dispatch: any error is handed to the error report and the handler stays
// abandoned where it failed. Returns true when the handler completed.
bool guarded(const std::function<void()>& handler) noexcept;

// The same guard for a handler bound with connect(): a callable that runs
// `handler` on `window` through guarded(), passing on the signal's arguments
// the handler takes, e.g.
//   connect(Button1, &QPushButton::clicked, this, guarded(this, &TForm1::Button1Click));
// Pass the window as connect()'s context too, so the connection ends with it.
template <typename Window, typename Handler, typename... Args>
auto guarded(Window* window, void (Handler::*handler)(Args...))
{
    return [window, handler](Args... args) {
        guarded([&] { (window->*handler)(std::forward<Args>(args)...); });
    };
}

} // namespace pagewren
