#pragma once

// Stands in for the message box of the top-level error report: keeps every
// message it is shown and answers OK.

#include "ui/handler_guard.h"

#include <string>
#include <vector>

namespace pagewren::testing {

class RecordingReport : public ErrorReport {
public:
    std::vector<std::string> messages;
    void report(const std::string& message) override { messages.push_back(message); }
};

} // namespace pagewren::testing
