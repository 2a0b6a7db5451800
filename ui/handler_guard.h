#pragma once

#include <functional>
#include <string>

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

// Installs the report (not owned); nullptr restores the fallback, which
// writes the message to stderr and goes on.
void setErrorReport(ErrorReport* report);

// Runs one event handler. Nothing it throws may unwind into Qt's event
// dispatch: any error is handed to the error report and the handler stays
// abandoned where it failed. Returns true when the handler completed.
bool guarded(const std::function<void()>& handler) noexcept;

} // namespace pagewren
