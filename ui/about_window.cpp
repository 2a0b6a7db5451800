/*
 * Builds a fixed-size window with a read-only text and two buttons, each handing a web address to
 * the desktop's browser. The constructor creates the controls first, because placing and
 * connecting them both use the pointers that step sets. One function supplies the home page
 * address to the text and to the "share" button, so the two cannot differ. Closing, from the title
 * bar or with Escape, leaves the object alive, and showAbout() brings the same window up again.
 */
#include "ui/about_window.h"

#include "ui/handler_guard.h"
#include "ui/window_centring.h"
#include "ui/window_roles.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

// The constructor does not set this pointer, so creating a window does not by itself make it
// non-null.
TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent)
{
    pagewren::announceWindowRoles();
    createControls();
    applyDesignedGeometry();
    connectHandlers();
}

QString TForm3::homePageAddress()
{
    // QStringLiteral takes only a string literal, so the macro has to expand to quoted text.
    return QStringLiteral(PAGEWREN_HOME_URL);
}

QString TForm3::donationPageAddress()
{
    return QStringLiteral(PAGEWREN_DONATE_URL);
}

QStringList TForm3::aboutLines()
{
    // Each item becomes one line of Memo1, and an empty QString() becomes a blank line.
    return {
        QStringLiteral("Pagewren, a small desktop diary: ") + homePageAddress(),
        QStringLiteral("Written by the Pagewren developers"),
        QStringLiteral("Questions and bug reports: the issue tracker on the home page"),
        QString(),
        QStringLiteral("Released December 2026"),
        QString(),
        QStringLiteral("Licence: MIT (free to use, change and share)"),
        QString(),
        QStringLiteral("Saving is not automatically so on every change click on save"),
        QStringLiteral("unsaved text is kept aside, nothing is lost on jumping to another date"),
        QString(),
        QStringLiteral("be carefull when setting different path to folder"),
        QStringLiteral("don't forget / at the end of line"),
        QString(),
        QStringLiteral("examples"),
        QStringLiteral("pagewren_files/    when folder will be subfolder of the folder"),
        QStringLiteral("pagewren is started in (~/Pagewren from the menu)"),
        QString(),
        QStringLiteral("/home/username/abcd/  this will be full path of abcd folder"),
        QStringLiteral("where files will be stored"),
        QString(),
        QStringLiteral("Ctrl+M minimize to tray, Ctrl+S   save"),
        QStringLiteral("all keys: right click in the editor, each action shows its key"),
    };
}

void TForm3::createControls()
{
    setWindowTitle(QStringLiteral("Pagewren about"));
    // Move and close only: no minimise or maximise, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing only hides the window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(aboutLines().join(QLatin1Char('\n')));
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName(QStringLiteral("About Pagewren"));
    // Read-only, but the text can still be selected and copied from the keyboard.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab moves the focus on to the buttons, so a keyboard user can leave the text.
    Memo1->setTabChangesFocus(true);

    Button2 = new QPushButton(QStringLiteral("share"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("donate"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    // By default Tab would follow the order of creation, Memo1, Button2, Button1; these calls put
    // Button1 before Button2.
    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Button2);
}

void TForm3::applyDesignedGeometry()
{
    setFixedSize(kClientWidth, kClientHeight);
    // Only the first showing uses the designed place; after that the window
    // keeps wherever the user left it, as hiding does not move it.
    move(kFirstLeft, kFirstTop);
    // The window cannot be resized, so fixed places do without a layout. The buttons take y 24 to
    // 49, above the text at 72, with 5 px between them (392 + 75 = 467, then 472). A longer
    // caption does not widen its button.
    Memo1->setGeometry(24, 72, 528, 416);
    Button2->setGeometry(392, 24, 75, 25);
    Button1->setGeometry(472, 24, 75, 25);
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

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes; with Shift or another modifier held, the key goes to the base
    // class like the rest.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
