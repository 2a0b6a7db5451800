#include "app/diary_app.h"

#include "ui/about_window.h"
#include "ui/app_icon.h"
#include "ui/handler_guard.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"

namespace pagewren {

PagewrenApplication::PagewrenApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setDesktopFileName(QStringLiteral(PAGEWREN_DESKTOP_ID));
}

bool PagewrenApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Hands the error in flight to the same report every handler uses.
        guarded([] { throw; });
        return false;
    }
}

DiaryApplication::DiaryApplication(Options options)
    : options_(std::move(options)), report_(options_.askIgnore, options_.endProcess)
{
}

DiaryApplication::~DiaryApplication()
{
    // The windows go in the reverse order of their creation.
    form3_.reset();
    Form3 = nullptr;
    form2_.reset();
    Form2 = nullptr;
    form1_.reset();
    Form1 = nullptr;
    setErrorReport(nullptr);
}

void DiaryApplication::start()
{
    QApplication::setWindowIcon(builtInIcon());
    // Closing the settings or about window must not end the program; only
    // the main window's close does, after the settings are written.
    QApplication::setQuitOnLastWindowClosed(false);
    setErrorReport(&report_);

    form1_ = std::make_unique<TForm1>(settings_);
    if (options_.endProcess)
        form1_->setProcessExit(options_.endProcess);
    else
        form1_->setProcessExit([] { exitProcess(); });
    if (options_.trayHostAvailable)
        form1_->setTrayHostProbe(options_.trayHostAvailable);
    guarded([this] { form1_->FormCreate(); });
    if (form1_->showRequested())
        form1_->show();

    if (settings_.StartMode == kStartMinimizedInTray)
        showMainWindow_ = false;

    form2_ = std::make_unique<TForm2>(settings_, *form1_);
    form3_ = std::make_unique<TForm3>();

    if (showMainWindow_)
        form1_->showCentredAndRaise();
}

int DiaryApplication::run()
{
    start();
    return QApplication::exec();
}

} // namespace pagewren
