/*
 * Drives the about window through its real controls, found by object name, and checks its text,
 * its two link buttons, its placement and its closing by Escape. Button clicks go through
 * QDesktopServices, where a handler registered for https collects the addresses so that no browser
 * opens. Each test builds its own window, so a position set in one does not carry over to the
 * next.
 */
#include "ui/windows/about_window.h"

#include "tests/support/window_controls.h"

#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using pagewren::testing::controlNamed;

// Takes the place of the desktop's browser for https addresses.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls the handler by method name, so this must stay a slot that takes a
    // QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

TEST(AboutWindow, TextHasTwentyThreeLinesEndingWithTheUsageNotes)
{
    TForm3 about;
    const QPlainTextEdit* const text = controlNamed<QPlainTextEdit>(about, "Memo1");
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 23);
    const QStringList fixed{
        "",
        "Saving is not automatically so on every change click on save",
        "unsaved text is kept aside, nothing is lost on jumping to another date",
        "",
        "be carefull when setting different path to folder",
        "don't forget / at the end of line",
        "",
        "examples",
        "pagewren_files/    when folder will be subfolder of the folder",
        "pagewren is started in (~/Pagewren from the menu)",
        "",
        "/home/username/abcd/  this will be full path of abcd folder",
        "where files will be stored",
        "",
        "Ctrl+M minimize to tray, Ctrl+S   save",
        "all keys: right click in the editor, each action shows its key",
    };
    EXPECT_EQ(lines.mid(7), fixed);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[5], "");
    EXPECT_TRUE(lines[0].contains(TForm3::homePageAddress())) << lines[0].toStdString();
    EXPECT_TRUE(lines[4].contains("December 2026"));
    EXPECT_TRUE(lines[6].contains("MIT"));
    EXPECT_FALSE(text->toPlainText().contains('@')) << "no e-mail address of ours";
    EXPECT_TRUE(text->isReadOnly());
}

TEST(AboutWindow, ButtonsHandTheirAddressesToTheDesktop)
{
    const QUrl home(TForm3::homePageAddress());
    const QUrl donate(TForm3::donationPageAddress());
    ASSERT_EQ(home.scheme(), "https");
    ASSERT_EQ(donate.scheme(), "https");
    // If both addresses were equal, the order check after the clicks could not tell swapped
    // buttons apart.
    ASSERT_NE(home, donate);

    TForm3 about;
    QPushButton* const share = controlNamed<QPushButton>(about, "Button2");
    QPushButton* const donateButton = controlNamed<QPushButton>(about, "Button1");
    EXPECT_EQ(share->text(), "share");
    EXPECT_EQ(donateButton->text(), "donate");
    UrlCatcher catcher;
    // The handler is registered for the whole process and points at a local object, so it has to
    // be unset before the catcher goes out of scope.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QTest::mouseClick(share, Qt::LeftButton);
    QTest::mouseClick(donateButton, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(catcher.opened, (QList<QUrl>{home, donate}));
    // Handed over exactly as configured, not rewritten on the way.
    EXPECT_EQ(catcher.opened.value(0).toString(), TForm3::homePageAddress());
    // value() gives an empty QUrl when the index is out of range, so a click that opened nothing
    // fails the comparison instead of stopping the run.
    EXPECT_EQ(catcher.opened.value(1).toString(), TForm3::donationPageAddress());
}

TEST(AboutWindow, FirstShownAtItsDesignedPlaceThenWhereItWasLeft)
{
    TForm3 about;
    EXPECT_EQ(about.windowTitle(), "Pagewren about");
    EXPECT_EQ(about.size(), QSize(573, 502));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_FALSE(about.testAttribute(Qt::WA_QuitOnClose));

    about.showAbout();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.pos(), QPoint(395, 197));
    about.move(120, 80);
    EXPECT_TRUE(about.close());
    EXPECT_FALSE(about.isVisible());
    about.showAbout();
    // The designed place applies to the first showing only; a second showAbout() must keep the
    // position the window had when closed.
    EXPECT_EQ(about.pos(), QPoint(120, 80));
}

// Escape closes the about window, as it closes the settings and Find windows.
TEST(AboutWindow, EscapeClosesTheWindow)
{
    TForm3 about;
    about.showAbout();
    ASSERT_TRUE(about.isVisible());
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

} // namespace

#include "about_window_test.moc"
