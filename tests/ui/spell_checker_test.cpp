// Spell checking in the entry editor with the English dictionary that the
// test dependencies install, and with a language that has no dictionary.
#include "ui/handler_guard.h"
#include "ui/widgets/diary_editor.h"
#include "ui/widgets/spell_checker.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "tests/support/file_fixtures.h"
#include "tests/support/recording_report.h"
#include "tests/support/window_controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using pagewren::SpellChecker;
using pagewren::testing::eventually;

// "Add to dictionary" writes the personal word list: into a folder of the
// test's own, set before Enchant first looks for it.
const pagewren::testing::TempDir& personalFolder()
{
    static const pagewren::testing::TempDir folder;
    return folder;
}
// Enchant's Aspell back end keeps its list in the home folder itself.
const bool personalFolderSet = [] {
    ::setenv("HOME", personalFolder().path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", personalFolder().path().c_str(), 1);
    ::setenv("ENCHANT_CONFIG_DIR", (personalFolder() / "enchant").c_str(), 1);
    return true;
}();

class SpellCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagewren::setErrorReport(&report_);
        editor_ = std::make_unique<DiaryEditor>();
        editor_->resize(420, 240);
        editor_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor_.get()));
    }
    void TearDown() override
    {
        editor_.reset();
        pagewren::setErrorReport(nullptr);
        EXPECT_TRUE(report_.messages.empty()) << report_.messages.front();
    }

    // The words shown with the spelling underline, in order.
    QStringList underlined() const
    {
        QStringList words;
        const auto* checker = editor_->findChild<SpellChecker*>();
        for (QTextBlock block = editor_->document()->begin(); checker && block.isValid();
             block = block.next())
            words << checker->misspelledWordsIn(block);
        return words;
    }

    int positionOf(const QString& word) const { return int(editor_->toPlainText().indexOf(word)); }

    pagewren::testing::RecordingReport report_;
    std::unique_ptr<DiaryEditor> editor_;
};

TEST_F(SpellCheckerTest, UnderlinesMisspelledWordsSuggestsAndLearns)
{
    ASSERT_TRUE(pagewren::spellingLanguages().contains(QStringLiteral("en_US")))
        << "the English dictionary (hunspell-en-us) is a test dependency";
    auto* checker = new SpellChecker(*editor_, QStringLiteral("en_US"));
    editor_->setEntryText(
        "A sentense with one mistake.\r\nDon't flag 2026 or l33t, nor this line.");
    ASSERT_TRUE(eventually([&] { return !underlined().isEmpty(); }));
    EXPECT_EQ(underlined(), QStringList{QStringLiteral("sentense")});

    // The mark is painted: red under the misspelled word and under no other.
    const QImage shown = editor_->viewport()->grab().toImage();
    const auto redPixelsUnder = [&](const QString& word) {
        QTextCursor first(editor_->document());
        first.setPosition(positionOf(word));
        QTextCursor last(editor_->document());
        last.setPosition(positionOf(word) + int(word.size()));
        const QRect from = editor_->cursorRect(first);
        const QRect to = editor_->cursorRect(last);
        int red = 0;
        for (int x = from.left() + 1; x < to.left(); ++x) {
            for (int y = from.top(); y <= from.bottom() + 4; ++y) {
                const QColor pixel =
                    shown.rect().contains(x, y) ? shown.pixelColor(x, y) : QColor();
                red += pixel.red() > 200 && pixel.green() < 90 && pixel.blue() < 90;
            }
        }
        return red;
    };
    EXPECT_GT(redPixelsUnder(QStringLiteral("sentense")), 10);
    EXPECT_EQ(redPixelsUnder(QStringLiteral("mistake")), 0);

    const int at = positionOf(QStringLiteral("sentense")) + 3;
    EXPECT_EQ(checker->misspelledWordAt(at), "sentense");
    EXPECT_EQ(checker->misspelledWordAt(positionOf(QStringLiteral("mistake"))), "");
    EXPECT_TRUE(checker->suggestionsFor(QStringLiteral("sentense")).contains("sentence"));

    // The menu at the word offers the fix first; choosing it replaces the word.
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    const QRect wordBox = editor_->cursorRect([&] {
        QTextCursor cursor(editor_->document());
        cursor.setPosition(at);
        return cursor;
    }());
    checker->extendMenu(menu, wordBox.center());
    ASSERT_FALSE(menu.actions().isEmpty());
    EXPECT_EQ(menu.actions().first()->text(), "sentence");
    EXPECT_NE(menu.findChild<QAction*>(QStringLiteral("AddToDictionary")), nullptr);
    EXPECT_NE(menu.findChild<QMenu*>(QStringLiteral("SpellingLanguage")), nullptr);
    menu.actions().first()->trigger();
    EXPECT_TRUE(editor_->toPlainText().startsWith(QStringLiteral("A sentence with")));
    EXPECT_TRUE(eventually([&] { return underlined().isEmpty(); }))
        << underlined().join(',').toStdString();

    // Typed words are checked once finished; an added word is never flagged again.
    QTextCursor end(editor_->document());
    end.movePosition(QTextCursor::End);
    editor_->setTextCursor(end);
    QTest::keyClicks(editor_.get(), " Zorblefax");
    QTest::keyClick(editor_.get(), Qt::Key_Home);
    ASSERT_TRUE(eventually([&] { return underlined() == QStringList{"Zorblefax"}; }))
        << underlined().join(',').toStdString();
    checker->addToDictionary(QStringLiteral("Zorblefax"));
    EXPECT_TRUE(eventually([&] { return underlined().isEmpty(); }));
    EXPECT_EQ(checker->misspelledWordAt(positionOf(QStringLiteral("Zorblefax"))), "");

    // The text and its line breaks are not the checker's to change.
    EXPECT_EQ(editor_->entryText(),
              "A sentence with one mistake.\r\nDon't flag 2026 or l33t, nor this line. Zorblefax");
}

// While a word is typed it is not judged (no underline flickering on and off,
// no dictionary lookup per key); it is judged as soon as the cursor leaves it.
TEST_F(SpellCheckerTest, AWordIsJudgedOnceTheCursorLeavesIt)
{
    struct Case {
        const char* name;
        const char* typed; // at the end of "Good " or before its "d"
        bool atEnd;
        Qt::Key leave;
        QStringList flagged;
    };
    const Case cases[] = {
        {"a blank ends it", "wrnog", true, Qt::Key_Space, {"wrnog"}},
        {"a full stop ends it", "wrnog", true, Qt::Key_Period, {"wrnog"}},
        {"the cursor moves away", "xq", false, Qt::Key_End, {"Gooxqd"}},
    };
    auto* checker = new SpellChecker(*editor_, QStringLiteral("en_US"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_->setEntryText("Good ");
        checker->checkVisibleNow();
        QTextCursor cursor(editor_->document());
        cursor.setPosition(c.atEnd ? 5 : 3);
        editor_->setTextCursor(cursor);
        QTest::keyClicks(editor_.get(), QString::fromLatin1(c.typed));
        checker->checkVisibleNow();
        QApplication::processEvents();
        EXPECT_TRUE(underlined().isEmpty()) << underlined().join(',').toStdString();
        QTest::keyClick(editor_.get(), c.leave);
        checker->checkVisibleNow();
        EXPECT_TRUE(eventually([&] { return underlined() == c.flagged; }))
            << underlined().join(',').toStdString();
    }

    // More than a key's worth of text (a paste, a restored version) is
    // judged at once, wherever the cursor ends.
    editor_->setEntryText("Good ");
    QTextCursor end(editor_->document());
    end.movePosition(QTextCursor::End);
    editor_->setTextCursor(end);
    editor_->textCursor().insertText(QStringLiteral("pasted wrnog"));
    EXPECT_TRUE(eventually([&] { return underlined() == QStringList{"wrnog"}; }))
        << underlined().join(',').toStdString();
}

TEST_F(SpellCheckerTest, ChecksOnlyWhatIsInViewAndWhatScrollsIntoIt)
{
    auto* checker = new SpellChecker(*editor_, QStringLiteral("en_US"));
    std::string text;
    for (int line = 0; line < 3000; ++line)
        text += "line with a wrnog word\r\n";
    editor_->setEntryText(text);
    ASSERT_TRUE(eventually([&] { return !underlined().isEmpty(); }));
    const qsizetype inView = underlined().size();
    EXPECT_LT(inView, 100);
    const QTextBlock lastLine = editor_->document()->lastBlock().previous();
    EXPECT_TRUE(checker->misspelledWordsIn(lastLine).isEmpty());

    editor_->verticalScrollBar()->setValue(editor_->verticalScrollBar()->maximum());
    EXPECT_TRUE(
        eventually([&] { return checker->misspelledWordsIn(lastLine) == QStringList{"wrnog"}; }));
}

// The menu names languages as people do and the package that brings a
// missing dictionary, as Debian names it.
TEST(SpellingLanguage, NamesAndDictionaryPackages)
{
    const struct {
        const char* tag;
        const char* name;
        const char* package;
    } cases[] = {
        {"en_US", "English (United States)", "hunspell-en-us"},
        {"en_GB", "English (United Kingdom)", "hunspell-en-gb"},
        {"de_DE", "German (Germany)", "hunspell-de-de"},
        {"de_DE.UTF-8", "German (Germany)", "hunspell-de-de"},
        {"de_AT", "German (Austria)", "hunspell-de-at"},
        {"pl_PL", "Polish (Poland)", "hunspell-pl"},
        {"pl", "Polish", "hunspell-pl"},
        {"pt_BR", "Portuguese (Brazil)", "hunspell-pt-br"},
        {"nb_NO", "Norwegian Bokmal (Norway)", "hunspell-no"},
        {"C", "C", "hunspell-en-us"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(pagewren::spellingLanguageName(c.tag).toStdString(), c.name);
        EXPECT_EQ(pagewren::dictionaryPackageFor(c.tag).toStdString(), c.package);
    }
}

// Spelling that cannot work says so in the menu, with the package to
// install; the languages that can are listed by name, the one in use checked.
TEST_F(SpellCheckerTest, TheMenuSaysWhyNothingIsCheckedAndNamesTheLanguages)
{
    const QStringList available = pagewren::spellingLanguages();
    ASSERT_TRUE(available.contains(QStringLiteral("en_US")));
    const struct {
        const char* language;
        const char* notice; // nullptr: checking works, nothing to say
    } cases[] = {
        {"de_DE", "No spelling dictionary for German (Germany): install hunspell-de-de"},
        {"C", "No spelling: the system sets no language (C); choose one"},
        {"en_US", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        if (c.notice && available.contains(QString::fromLatin1(c.language)))
            continue; // this machine has that dictionary
        auto* checker = new SpellChecker(*editor_, QString::fromLatin1(c.language));
        QMenu menu;
        checker->extendMenu(menu, QPoint(10, 5));
        const auto* notice = menu.findChild<QAction*>(QStringLiteral("NoDictionary"));
        if (c.notice) {
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->text().toStdString(), c.notice);
            EXPECT_TRUE(notice->isVisible());
        } else {
            EXPECT_EQ(notice, nullptr);
        }
        const auto* languages = menu.findChild<QMenu*>(QStringLiteral("SpellingLanguage"));
        ASSERT_NE(languages, nullptr);
        QStringList checked;
        bool englishNamed = false;
        for (const QAction* action : languages->actions()) {
            if (action->isChecked())
                checked << action->text();
            englishNamed |=
                action->data().toString() == "en_US" && action->text() == "English (United States)";
        }
        EXPECT_TRUE(englishNamed);
        EXPECT_EQ(checked, c.notice ? QStringList() : QStringList{"English (United States)"});
    }
}

TEST_F(SpellCheckerTest, WithoutADictionaryNothingIsUnderlinedOrReported)
{
    auto* checker = new SpellChecker(*editor_, QStringLiteral("xx_NOSUCH"));
    editor_->setEntryText("A sentense with one mistake.");
    checker->checkVisibleNow();
    QTest::qWait(50);
    EXPECT_TRUE(underlined().isEmpty());
    EXPECT_EQ(checker->misspelledWordAt(3), "");
    QMenu menu;
    checker->extendMenu(menu, QPoint(10, 5));
    EXPECT_EQ(menu.findChild<QAction*>(QStringLiteral("AddToDictionary")), nullptr);

    // Choosing a language that has one starts checking at once.
    checker->setLanguage(QStringLiteral("en_US"));
    checker->checkVisibleNow();
    EXPECT_TRUE(eventually([&] { return underlined() == QStringList{"sentense"}; }));
}

} // namespace
