#pragma once

#include "ui/handler_guard.h"

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace pagewren {

// Ends the process at once with exit code 0. Nothing is written and no
// handler runs after it: the settings are either already on disk (a normal
// close) or deliberately not written (Cancel in the error report).
[[noreturn]] void exitProcess();

// The report's text: the message with a period added when it has none, then
// the two lines that explain the buttons.
QString errorReportText(const std::string& message);

// The modal box of the report: error icon, OK (default) and Cancel, captioned
// with the application's name.
std::unique_ptr<QMessageBox> makeErrorBox(const std::string& message);

// The top-level error report: OK goes on, anything else (Cancel, Esc, closing
// the box) ends the process without writing the settings.
class MessageBoxErrorReport : public ErrorReport {
public:
    // `askIgnore` shows the message and returns true for OK; by default the
    // box above. `endProcess` is exitProcess unless a test replaces it.
    explicit MessageBoxErrorReport(std::function<bool(const std::string&)> askIgnore = {},
                                   std::function<void()> endProcess = {});

    void report(const std::string& message) override;

private:
    std::function<bool(const std::string&)> askIgnore_;
    std::function<void()> endProcess_;
};

} // namespace pagewren
