// The windows in another language: made after the start-up chose German
// they show German captions, made under English exactly today's English
// ones; storage's English error texts read in the chosen language; under a
// right-to-left language the windows mirror their designed places.
#include "day/translated.h"
#include "storage/entry_versions.h"
#include "ui/desktop/ui_language.h"
#include "ui/widgets/diary_calendar.h"
#include "ui/windows/export_window.h"
#include "ui/windows/find_window.h"
#include "ui/windows/main_window.h"
#include "ui/windows/settings_window.h"
#include "ui/windows/versions_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "tests/support/main_window_fixture.h"
#include "tests/support/recording_target.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using pagewren::testing::controlNamed;
using pagewren::testing::eventually;

// What the main window and the Find window show in one language.
struct Captions {
    const char* language;
    const char* chosen; // what installTranslations answers
    const char* saveButton;
    const char* todayTip;
    const char* findTitle;
    const char* queryName;
    const char* resultsName;
    const char* noMatch;
    const char* oneMatch;
};

const Captions kEnglish{"en",           "en",         "Save",           "Today (Alt+Home)", "Find",
                        "Text to find", "Days found", "No day matched", "1 day matched"};
const Captions kGerman{"de",
                       "de",
                       "Speichern",
                       "Heute (Alt+Pos1)",
                       "Suchen",
                       "Zu suchender Text",
                       "Gefundene Tage",
                       "Kein Tag gefunden",
                       "1 Tag gefunden"};

class TranslationTest : public pagewren::testing::MainWindowFixture,
                        public ::testing::WithParamInterface<Captions> {
protected:
    void SetUp() override
    {
        // As the start-up does: the language first, then every window.
        chosen_ = pagewren::installTranslations(*qApp, {QString::fromUtf8(GetParam().language)});
        MainWindowFixture::SetUp();
        pagewren::testing::writeBytes(pathOf(QDate(2026, 10, 5)), "the lighthouse\r\n");
        find_ = std::make_unique<FindWindow>(settings_, *window_);
    }

    void TearDown() override
    {
        find_.reset();
        MainWindowFixture::TearDown();
        pagewren::removeTranslations(*qApp);
    }

    QString search(const QString& text)
    {
        QSignalSpy finished(find_.get(), &FindWindow::searchFinished);
        auto* field = controlNamed<QLineEdit>(*find_, "queryField");
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        EXPECT_TRUE(eventually([&] { return finished.count() > 0 && !find_->searching(); }));
        const QString summary = controlNamed<QLabel>(*find_, "summaryLabel")->text();
        field->clear();
        return summary;
    }

    QString chosen_;
    std::unique_ptr<FindWindow> find_;
};

TEST_P(TranslationTest, TheMainAndFindWindowsSpeakTheChosenLanguage)
{
    const Captions& expected = GetParam();
    EXPECT_EQ(chosen_, expected.chosen);
    EXPECT_EQ(saveButton()->text(), expected.saveButton);
    EXPECT_EQ(controlNamed<QToolButton>(*calendar(), "todayButton")->toolTip(), expected.todayTip);
    EXPECT_EQ(find_->windowTitle(), expected.findTitle);
    EXPECT_EQ(controlNamed<QLineEdit>(*find_, "queryField")->accessibleName(), expected.queryName);
    EXPECT_EQ(controlNamed<QListView>(*find_, "resultList")->accessibleName(),
              expected.resultsName);
    EXPECT_EQ(search(QStringLiteral("nowhere")), expected.noMatch);
    EXPECT_EQ(search(QStringLiteral("lighthouse")), expected.oneMatch);
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationTest, ::testing::Values(kEnglish, kGerman),
                         [](const ::testing::TestParamInfo<Captions>& param) {
                             return std::string(param.param.language);
                         });

// Storage's texts are English; the windows show them in the chosen language,
// the path or number in them kept, and under English byte for byte.
TEST(StorageTextTest, ErrorTextsReadInTheChosenLanguageAndStayEnglishUnderEnglish)
{
    struct Case {
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"Disk Full", "Datenträger voll"},
        {"Unknown Run-Time error : 005", "Unbekannter Laufzeitfehler: 005"},
        {"Access denied (/home/anna/diary/2026)", "Zugriff verweigert (/home/anna/diary/2026)"},
        {"File not found", "Datei nicht gefunden"},
        {"2026-10-05.txt saved", "2026-10-05.txt gespeichert"},
        {"Unable to open file \"/tmp/x\"", "Datei „/tmp/x“ kann nicht geöffnet werden"},
        {"something storage never says", "something storage never says"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pagewren::errorText(c.english).toStdString(), c.english);
    pagewren::installTranslations(*qApp, {QStringLiteral("de")});
    for (const Case& c : cases)
        EXPECT_EQ(pagewren::errorText(c.english).toStdString(), c.german);
    pagewren::removeTranslations(*qApp);
    for (const Case& c : cases)
        EXPECT_EQ(pagewren::errorText(c.english).toStdString(), c.english);
}

// LANGUAGE=en:de is English: the first language the user named wins, also
// over a later one we have a translation for; a language without one of ours
// falls through to the next.
TEST(UiLanguageTest, TheFirstOfTheDesktopsLanguagesThatWeSpeakWins)
{
    EXPECT_EQ(pagewren::installTranslations(*qApp, {"en-GB", "de-DE"}), "en");
    EXPECT_EQ(pagewren::installTranslations(*qApp, {"nl-NL", "fr-FR"}), "fr");
    EXPECT_EQ(pagewren::installTranslations(*qApp, {"pt-BR"}), "pt_BR");
    EXPECT_EQ(pagewren::installTranslations(*qApp, {"de-AT"}), "de");
    EXPECT_EQ(pagewren::installTranslations(*qApp, {"C"}), "en");
    pagewren::removeTranslations(*qApp);
}

// Under Hebrew (no translation of ours) the texts stay English and the
// windows mirror: the settings' fields stand right of their labels' places.
TEST(UiLanguageTest, ARightToLeftLanguageMirrorsTheDesignedPlaces)
{
    EXPECT_EQ(pagewren::installTranslations(*qApp, {"he-IL"}), "en");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    {
        pagewren::AppSettings settings = pagewren::designedSettings();
        pagewren::testing::RecordingTarget target;
        TForm2 form(settings, target);
        auto* colorBox = controlNamed<QWidget>(form, "ColorBox1");
        EXPECT_EQ(colorBox->geometry(), QRect(TForm2::kClientWidth - 112 - 144, 24, 144, 31));
        EXPECT_EQ(controlNamed<QLabel>(form, "Label1")->text(), "Form color");
        EXPECT_GT(controlNamed<QLabel>(form, "Label1")->x(), colorBox->x());
    }
    pagewren::removeTranslations(*qApp);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

} // namespace

namespace {

// Every caption of the main, Settings, Find, Export and Earlier versions
// windows fits its control at the window's designed size, in every shipped
// language: a button's or a check box's caption within its width, a label's
// single line within its own; under Hebrew (English texts, mirrored places)
// too. With PAGEWREN_SCREENSHOT_DIR set, each window
// is also saved there as <language>-<window>.png to look at.
class EveryWindowFitsTest : public pagewren::testing::MainWindowFixture,
                            public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        pagewren::installTranslations(*qApp, {QString::fromUtf8(GetParam())});
        MainWindowFixture::SetUp();
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        pagewren::removeTranslations(*qApp);
    }

    void expectFits(QWidget& window, const char* name)
    {
        QCoreApplication::processEvents();
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(&window) || button->text().isEmpty())
                continue;
            const auto* tool = qobject_cast<const QToolButton*>(button);
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            // A push button's caption and margins; a check box's or a tool
            // button's whole size hint (they have no minimum width).
            const int needed = qobject_cast<const QPushButton*>(button)
                                   ? pagewren::captionWidth(*button)
                                   : button->sizeHint().width();
            EXPECT_LE(needed, button->width())
                << GetParam() << " " << name << ": " << button->text().toStdString();
        }
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&window) || label->wordWrap() || label->text().isEmpty())
                continue;
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width())
                    << GetParam() << " " << name << ": " << line.toStdString();
            EXPECT_TRUE(window.rect().contains(label->geometry()))
                << GetParam() << " " << name << ": " << label->text().toStdString();
        }
        const QString folder = qEnvironmentVariable("PAGEWREN_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window.grab().save(
                QStringLiteral("%1/%2-%3.png")
                    .arg(folder, QString::fromUtf8(GetParam()), QString::fromUtf8(name)));
    }
};

TEST_P(EveryWindowFitsTest, NoCaptionIsCutOffAtTheDesignedSize)
{
    pagewren::testing::writeBytes(pathOf(QDate(2026, 10, 5)), "the lighthouse\r\n");
    pagewren::testing::writeBytes(pagewren::versionFolderPath("diary/", {2026, 10, 5}) +
                                      "2026-10-05 12-00-00.txt",
                                  "the lighthouse, first\r\n");
    window_->setCalendarDate(QDate(2026, 10, 5));
    showWindow();
    expectFits(*window_, "main");

    TForm2 settings(settings_, window_->settingsTarget());
    settings.show();
    expectFits(settings, "settings");

    FindWindow find(settings_, *window_);
    find.show();
    QSignalSpy finished(&find, &FindWindow::searchFinished);
    QTest::keyClicks(controlNamed<QLineEdit>(find, "queryField"), QStringLiteral("lighthouse"));
    EXPECT_TRUE(eventually([&] { return finished.count() > 0 && !find.searching(); }));
    expectFits(find, "find");

    ExportWindow exporting(settings_, *window_);
    exporting.openFor(QDate(2026, 10, 5));
    expectFits(exporting, "export");

    VersionsWindow versions(
        {[] { return std::string("diary/"); }, [](pagewren::EntryDate, const std::string&) {}});
    versions.openForDay({2026, 10, 5});
    expectFits(versions, "versions");
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryWindowFitsTest,
                         ::testing::Values("en", "de", "fr", "es", "it", "pt_BR", "he"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

} // namespace
