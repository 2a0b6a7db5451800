#include "app/window_system.h"

#include "ui/desktop/ui_language.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pagewren {

namespace {

constexpr const char* kStartElsewhere = "start it inside a desktop session";

bool isSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

std::string shown(const char* name, const char* value)
{
    return std::string(name) + (isSet(value) ? "=\"" + std::string(value) + "\"" : " is not set");
}

QtMessageHandler previousHandler = nullptr;

// Installed only while Qt starts its platform: its fatal message there is the
// platform's failure, and its own text ends in advice to reinstall.
void reportPlatformFailure(QtMsgType type, const QMessageLogContext& context,
                           const QString& message)
{
    if (type != QtFatalMsg) {
        if (previousHandler != nullptr)
            previousHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
        return;
    }
    const std::string line =
        "pagewren: cannot open the display (" + shown("DISPLAY", std::getenv("DISPLAY")) + ", " +
        shown("WAYLAND_DISPLAY", std::getenv("WAYLAND_DISPLAY")) + "): " + kStartElsewhere + "\n";
    std::fputs(line.c_str(), stderr);
    // Qt is half made; leave without running its destructors.
    std::_Exit(1);
}

} // namespace

std::string missingDisplay(const EnvironmentLookup& environment)
{
    const char* platform = environment("QT_QPA_PLATFORM");
    const bool display = isSet(environment("DISPLAY"));
    if (!isSet(platform)) {
        if (display || isSet(environment("WAYLAND_DISPLAY")))
            return "";
        return std::string("pagewren: no display: ") + kStartElsewhere +
               " (DISPLAY or WAYLAND_DISPLAY is not set)";
    }
    // "xcb", or "xcb:option=value".
    const std::string_view chosen(platform);
    if ((chosen == "xcb" || chosen.starts_with("xcb:")) && !display)
        return std::string("pagewren: no display: ") + kStartElsewhere + " (DISPLAY is not set)";
    return "";
}

std::unique_ptr<PagewrenApplication> makeApplication(int& argc, char** argv)
{
    const std::string missing = missingDisplay([](const char* name) { return std::getenv(name); });
    if (!missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        std::exit(1);
    }
    previousHandler = qInstallMessageHandler(reportPlatformFailure);
    auto application = std::make_unique<PagewrenApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    // The language of the desktop (LANGUAGE, LC_MESSAGES), before any window
    // is made: every text the windows set reads the translation then.
    installTranslations(*application);
    return application;
}

} // namespace pagewren
