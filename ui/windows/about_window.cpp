#include "ui/windows/about_window.h"

#include "ui/desktop/ui_language.h"

#include "ui/desktop/window_centring.h"
#include "ui/desktop/window_roles.h"
#include "ui/handler_guard.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : SideWindow(parent)
{
    pagewren::announceWindowRoles();
    createControls();
    applyDesignedGeometry();
    connectHandlers();
}

QString TForm3::homePageAddress()
{
    return QStringLiteral(PAGEWREN_HOME_URL);
}

QString TForm3::donationPageAddress()
{
    return QStringLiteral(PAGEWREN_DONATE_URL);
}

QStringList TForm3::aboutLines()
{
    return {
        tr("Pagewren, a small desktop diary: %1").arg(homePageAddress()),
        tr("Written by the Pagewren developers"),
        tr("Questions and bug reports: the issue tracker on the home page"),
        QString(),
        tr("Released December 2026"),
        QString(),
        tr("Licence: MIT (free to use, change and share)"),
        QString(),
        tr("Saving is not automatically so on every change click on save"),
        tr("unsaved text is kept aside, nothing is lost on jumping to another date"),
        QString(),
        tr("be carefull when setting different path to folder"),
        tr("don't forget / at the end of line"),
        QString(),
        tr("examples"),
        tr("pagewren_files/    when folder will be subfolder of the folder"),
        tr("pagewren is started in (~/Pagewren from the menu)"),
        QString(),
        tr("/home/username/abcd/  this will be full path of abcd folder"),
        tr("where files will be stored"),
        QString(),
        tr("Ctrl+M minimize to tray, Ctrl+S   save"),
        tr("all keys: right click in the editor, each action shows its key"),
    };
}

void TForm3::createControls()
{
    setWindowTitle(tr("Pagewren about"));
    // Move and close only: no minimise or maximise, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing only hides the window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(aboutLines().join(QLatin1Char('\n')));
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName(tr("About Pagewren"));
    // Read-only, but the text can still be selected and copied from the keyboard.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setTabChangesFocus(true);

    Button2 = new QPushButton(tr("share"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(tr("donate"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Button2);
}

void TForm3::applyDesignedGeometry()
{
    setFixedSize(kClientWidth, kClientHeight);
    // Only the first showing uses the designed place; after that the window
    // keeps wherever the user left it, as hiding does not move it.
    move(kFirstLeft, kFirstTop);
    pagewren::place(*Memo1, {24, 72, 528, 416});
    // Right-aligned at their designed widths, wider where a translation needs it.
    const int donateWidth = pagewren::fittedWidth(*Button1, 75);
    const int shareWidth = pagewren::fittedWidth(*Button2, 75);
    pagewren::place(*Button1, {547 - donateWidth, 24, donateWidth, 25});
    pagewren::place(*Button2, {542 - donateWidth - shareWidth, 24, shareWidth, 25});
}

void TForm3::connectHandlers()
{
    using pagewren::guarded;
    connect(Button2, &QPushButton::clicked, this, guarded(this, &TForm3::Button2Click));
    connect(Button1, &QPushButton::clicked, this, guarded(this, &TForm3::Button1Click));
}

void TForm3::showAbout()
{
    pagewren::showInFront(*this);
}

void TForm3::Button2Click()
{
    // The browser reports its own failures; there is nothing useful to add here.
    QDesktopServices::openUrl(QUrl(homePageAddress()));
}

void TForm3::Button1Click()
{
    QDesktopServices::openUrl(QUrl(donationPageAddress()));
}
