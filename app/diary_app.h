#pragma once

#include "app/error_report.h"
#include "storage/app_settings.h"
#include "ui/windows/main_window.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TForm2;
class TForm3;
class FindWindow;
class ExportWindow;

namespace pagewren {

// The Qt application object of the diary. Handlers go through the guard; this
// is only the backstop that keeps an escaped error out of Qt's dispatch.
class PagewrenApplication : public QApplication {
public:
    PagewrenApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// One run of the diary: the settings record, the three windows and the
// start-up order. The QApplication must exist first and outlive it; every
// call runs on the UI thread.
class DiaryApplication {
public:
    struct Options {
        // Answers the error report: true for OK. Empty: the real message box.
        std::function<bool(const std::string&)> askIgnore;
        // The exit step after a normal close or Cancel. Empty: exitProcess.
        std::function<void()> endProcess;
        // Whether a tray host is there. Empty: ask Qt at the moment it matters.
        std::function<bool()> trayHostAvailable;
    };

    explicit DiaryApplication(Options options = {});
    ~DiaryApplication();
    DiaryApplication(const DiaryApplication&) = delete;
    DiaryApplication& operator=(const DiaryApplication&) = delete;

    // Everything before the event loop: the application's icon and error
    // report, the main window with its start-up work, the start-mode
    // decision and the first show. A start in the tray also makes the tray
    // icon and the hidden windows (settings, about, find) at once; a start
    // with the window makes them right after the window's first paint.
    void start();
    // Whether the tray icon and the hidden windows are made, i.e. start-up
    // is complete.
    bool startFinished() const;
    // start(), then the event loop; returns only if the loop is told to stop.
    int run();

    // A later start in the same folder asked this diary to come forward,
    // with the desktop's activation token for it ("" for none): the main
    // window shows, out of the tray or from minimised, in front and focused.
    void bringForward(const std::string& activationToken);

    AppSettings& settings() { return settings_; }
    TForm1& mainWindow() { return *form1_; }
    // The Find window, once start-up is complete; null before.
    FindWindow* findWindow() const { return findForm_.get(); }
    // Whether start-up showed the main window rather than only the tray icon.
    bool showsMainWindow() const;

private:
    void finishStart();

    Options options_;
    AppSettings settings_ = designedSettings();
    MessageBoxErrorReport report_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<FindWindow> findForm_;
    std::unique_ptr<ExportWindow> exportForm_;
    // Empty when FormCreate failed before deciding.
    std::optional<TForm1::StartDecision> startDecision_;
};

} // namespace pagewren
