#include "ui/handler_guard.h"

#include <cstdio>
#include <exception>

namespace pagewren {
namespace {

ErrorReport* installedReport = nullptr;

void reportError(const std::string& message) noexcept
{
    try {
        if (installedReport) {
            installedReport->report(message);
            return;
        }
    } catch (...) {
        // A report that fails itself must not take the program down with it.
    }
    std::fprintf(stderr, "pagewren: %s\n", message.c_str());
}

} // namespace

void setErrorReport(ErrorReport* report)
{
    installedReport = report;
}

bool guarded(const std::function<void()>& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        reportError(error.what());
    } catch (...) {
        reportError("Unknown error");
    }
    return false;
}

} // namespace pagewren
