#include "app/diary_app.h"

#include "storage/machine_tag.h"

#include "ui/desktop/app_icon.h"
#include "ui/desktop/tray_keeper.h"
#include "ui/desktop/window_centring.h"
#include "ui/handler_guard.h"
#include "ui/windows/about_window.h"
#include "ui/windows/export_window.h"
#include "ui/windows/find_window.h"
#include "ui/windows/folder_move_offer.h"
#include "ui/windows/main_window.h"
#include "ui/windows/settings_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

namespace pagewren {

namespace {

// Runs `then` once, from the event loop, right after `window` has finished
// its first paint. A zero-time timer started before the show would run
// before that paint: the window is exposed only after the X server maps it.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> then)
        : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The paint is still going on: what follows waits for its end.
            QTimer::singleShot(0, this, &AfterFirstPaint::run);
        }
        return false;
    }

private:
    void run()
    {
        guarded(then_);
        deleteLater();
    }

    std::function<void()> then_;
};

} // namespace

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
    // The windows go in the reverse order of their creation, each out of
    // reach before it goes.
    exportForm_.reset();
    findForm_.reset();
    Form3 = nullptr;
    form3_.reset();
    Form2 = nullptr;
    form2_.reset();
    form1_.reset();
    setErrorReport(nullptr);
}

void DiaryApplication::start()
{
    // Closing the settings or about window must not end the program; only
    // the main window's close does, after the settings are written.
    QApplication::setQuitOnLastWindowClosed(false);
    setErrorReport(&report_);
    // Which computer the versions this diary keeps come from: kept beside the
    // settings file, in the working folder, once the first version is kept.
    pagewren::setMachineTagFile(pagewren::kMachineTagFileName);

    form1_ = std::make_unique<TForm1>(settings_);
    if (options_.endProcess)
        form1_->setProcessExit(options_.endProcess);
    else
        form1_->setProcessExit([] { exitProcess(); });
    if (options_.trayHostAvailable)
        form1_->tray().setHostProbe(options_.trayHostAvailable);
    // Without a decision (FormCreate failed) there is no tray icon to come
    // back from, so the window shows, whatever the start mode says.
    startDecision_.reset();
    guarded([this] { startDecision_ = form1_->FormCreate(); });
    if (startDecision_ == TForm1::StartDecision::StayInTray) {
        form1_->showTrayIcon();
        form1_->startInTray();
        finishStart();
        return;
    }
    // Docking the tray icon costs several round trips to the X server and the
    // tray host, and the hidden windows cost about as much to build as the
    // main window: the user sees the window first, the rest follows its first
    // paint. Nothing can click "?" or press Ctrl+F before that paint.
    new AfterFirstPaint(*form1_, [this] { finishStart(); });
    // Closed maximised, it comes back so; its normal size stays the one read.
    if (form1_->closedMaximised())
        form1_->setWindowState(form1_->windowState() | Qt::WindowMaximized);
    showInFront(*form1_);
}

void DiaryApplication::finishStart()
{
    // The icon's pictures are decoded and sent to the display server only
    // after the first paint: window managers take the icon of a window that
    // already shows as well.
    QApplication::setWindowIcon(builtInIcon());
    if (startDecision_ == TForm1::StartDecision::ShowWindow)
        form1_->showTrayIcon();
    // The one place the windows are wired to each other: each is reachable
    // the moment it exists, and every connection between two windows is made
    // here, once.
    TForm1* const main = form1_.get();
    form2_ = std::make_unique<TForm2>(settings_, main->settingsTarget());
    Form2 = form2_.get();
    form3_ = std::make_unique<TForm3>();
    Form3 = form3_.get();
    findForm_ = std::make_unique<FindWindow>(settings_, *main);
    exportForm_ = std::make_unique<ExportWindow>(settings_, *main);

    // What the main window asks for.
    QObject::connect(main, &TForm1::settingsRequested, Form2,
                     guarded(Form2, &TForm2::openFromMainWindow));
    QObject::connect(main, &TForm1::findRequested, findForm_.get(),
                     guarded(findForm_.get(), &FindWindow::openFromMainWindow));
    QObject::connect(main, &TForm1::exportRequested, exportForm_.get(),
                     guarded(exportForm_.get(), &ExportWindow::openFor));
    // What the settings window changes and asks for.
    QObject::connect(Form2, &TForm2::diaryFolderChanged, main,
                     guarded(main, &TForm1::diaryFolderChanged));
    QObject::connect(Form2, &TForm2::diaryEntriesMoved, main,
                     guarded(main, &TForm1::diaryEntriesMoved));
    form2_->folderMoveOffer().setBeforeMove([main] { main->diaryEntriesAboutToMove(); });
    QObject::connect(Form2, &TForm2::aboutRequested, Form3, guarded(Form3, &TForm3::showAbout));
    // Find's choice shows in the main window.
    QObject::connect(findForm_.get(), &FindWindow::dayChosen, main,
                     guarded(main, &TForm1::showFoundDay));
}

bool DiaryApplication::startFinished() const
{
    return form2_ != nullptr;
}

bool DiaryApplication::showsMainWindow() const
{
    return startDecision_ != TForm1::StartDecision::StayInTray;
}

void DiaryApplication::bringForward(const std::string& activationToken)
{
    if (!form1_)
        return;
    // Wayland gives the focus only to a window that shows a token from the
    // compositor; Qt hands XDG_ACTIVATION_TOKEN over when it activates a
    // window. Without a token, a window shown anew takes the focus where an
    // activation request would only be marked as wanting attention.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        if (!activationToken.empty())
            qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
        else if (form1_->isVisible())
            form1_->hide();
    }
    form1_->ShowFromTray();
}

int DiaryApplication::run()
{
    start();
    return QApplication::exec();
}

} // namespace pagewren
