// The editor must hand back exactly the bytes it was given, with each line's
// own break, and make every break the user adds CR LF, through edits, undo
// and redo. All results are compared as bytes.
#include "ui/widgets/diary_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using namespace std::string_literals;

namespace {

// "one" LF "two" CR "three" CR LF "four": every kind once.
const std::string kMixed = "one\ntwo\rthree\r\nfour";

class DiaryEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.resize(400, 300);
        editor.show();
    }

    int positionOf(int block, int column)
    {
        return editor.document()->findBlockByNumber(block).position() + column;
    }

    void placeCursor(int block, int column)
    {
        QTextCursor cursor(editor.document());
        cursor.setPosition(positionOf(block, column));
        editor.setTextCursor(cursor);
    }

    void selectRange(int fromBlock, int fromColumn, int toBlock, int toColumn)
    {
        QTextCursor cursor(editor.document());
        cursor.setPosition(positionOf(fromBlock, fromColumn));
        cursor.setPosition(positionOf(toBlock, toColumn), QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }

    void undoAll()
    {
        while (editor.document()->isUndoAvailable())
            editor.undo();
    }

    void redoAll()
    {
        while (editor.document()->isRedoAvailable())
            editor.redo();
    }

    void paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    }

    DiaryEditor editor;
};

TEST_F(DiaryEditorTest, LoadedTextComesBackByteForByte)
{
    const std::string cases[] = {
        ""s,
        "a"s,
        "a\nb"s,
        "a\r\nb"s,
        "a\rb"s,
        kMixed,
        "a\r\n"s,          // the file's final break is part of the text
        "a\r"s,            // lone CR at the very end
        "\n\r\n\r\r\n\n"s, // only breaks: LF, CR LF, CR, CR LF, LF
        "\r"s,
        "z\xC3\xBCrich \xE6\x97\xA5\xE6\x9C\xAC\r\n\xF0\x9F\x98\x80\n"s, // 2-, 3- and 4-byte
                                                                         // sequences
        "\xEF\xBB\xBF"
        "a\r\nb"s, // U+FEFF at the start
        "a\xC2\xA0"
        "b\n\xC2\xA0"s, // no-break spaces stay no-break spaces
        "a\xE2\x80\xA8"
        "b\r\nc"s, // U+2028 inside a line
        "a\xE2\x80\xA9"
        "b\nc\xE2\x80\xA9"s, // U+2029, which the document treats as a break
        "a\xEF\xB7\x90"
        "b\xEF\xB7\x91"
        "c\r"s, // U+FDD0 and U+FDD1, the same
        "tab\there\x0C"
        "formfeed"s,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        editor.setEntryText(text);
        EXPECT_EQ(editor.entryText(), text);
        EXPECT_FALSE(editor.document()->isUndoAvailable()) << "the load must not be undoable";
    }
}

// Loading finds the breaks in the bytes several at a time: each kind of break,
// and characters that only look like one to a quick test (tab, form feed,
// other three-byte characters), at every offset from the start of a word.
TEST_F(DiaryEditorTest, EveryBreakIsFoundWhereverItFalls)
{
    const struct {
        std::string bytes;
        int blocks; // blocks it adds to the document
    } pieces[] = {
        {"\n", 1},
        {"\r\n", 1},
        {"\r", 1},
        {"\xE2\x80\xA9", 1}, // U+2029
        {"\xEF\xB7\x90", 1}, // U+FDD0
        {"\xEF\xB7\x91", 1}, // U+FDD1
        {"\xE2\x80\xA8", 0}, // U+2028 stays inside its line
        {"\xEF\xB7\x92", 0}, // U+FDD2, a neighbour of the frame markers
        {"\xE6\x97\xA5\xF0\x9F\x98\x80", 0},
        {"\t\x0B\x0C", 0},
    };
    for (const auto& piece : pieces) {
        for (std::size_t offset = 0; offset < 17; ++offset) {
            // The piece twice, the second time right after a CR, so that a
            // CR LF split over two words is met as well.
            const std::string text = std::string(offset, 'a') + piece.bytes + "b\xC3\xA4" +
                                     std::string(offset % 9, 'c') + "\r" + piece.bytes + "d";
            SCOPED_TRACE(testing::PrintToString(text));
            editor.setEntryText(text);
            ASSERT_EQ(editor.entryText(), text);
            const int crBlocks = piece.bytes[0] == '\n' ? 0 : 1; // "\r" then "\n" is one CR LF
            EXPECT_EQ(editor.document()->blockCount(), 1 + 2 * piece.blocks + crBlocks);
        }
    }
}

TEST_F(DiaryEditorTest, LoadingReplacesTheWholePreviousEntry)
{
    editor.setEntryText("old\rtext\n");
    editor.setEntryText("new\ntext");
    EXPECT_EQ(editor.entryText(), "new\ntext");
    EXPECT_EQ(editor.document()->blockCount(), 2);
}

// A large text leaving the editor, or loaded into it, hands the memory it
// freed back to the system a moment later, whichever way it left; what the
// editor holds then,
// and a snapshot taken of the large text before, are whole. A small text
// leaving costs nothing of the kind.
TEST_F(DiaryEditorTest, MemoryFreedByALargeTextGoesBackWithEveryTextLeftWhole)
{
    std::string large;
    for (int line = 0; large.size() < (3u << 20); ++line)
        large += "Line " + std::to_string(line) + " of a long entry, caf\xC3\xA9 and all.\r\n";
    const std::string small = "a short\rday\n";
    const auto deleteAll = [&] {
        editor.selectAll();
        QTest::keyClick(&editor, Qt::Key_Delete);
    };
    const struct {
        const char* how;
        std::function<void()> leave;
        std::string left; // the editor's text afterwards
    } cases[] = {
        {"another entry loaded", [&] { editor.setEntryText(small); }, small},
        {"deleted by the user", deleteAll, ""},
        {"the editor cleared", [&] { editor.clear(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        editor.setEntryText(large);
        EXPECT_TRUE(editor.freedMemoryReturnPending()) << "the load's decoded copy is freed too";
        const pagewren::SharedText before = editor.entrySnapshot();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.freedMemoryReturnPending(); }));
        c.leave();
        EXPECT_TRUE(editor.freedMemoryReturnPending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.freedMemoryReturnPending(); }));
        EXPECT_EQ(before.join(), large);
        EXPECT_EQ(editor.entryText(), c.left);
        EXPECT_EQ(editor.joinedText(), c.left);
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, "x");
        EXPECT_EQ(editor.joinedText(), c.left + "x");
    }
    // Only after each large text: a small one replaced gives nothing back.
    editor.setEntryText(small);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.freedMemoryReturnPending(); }));
    editor.setEntryText(kMixed);
    EXPECT_FALSE(editor.freedMemoryReturnPending());
}

// Enter splits a line: the first part ends with the typed CR LF, the second
// keeps the line's own break. Undo joins them back to the loaded bytes.
TEST_F(DiaryEditorTest, EnterKeepsTheSplitLinesBreakOnItsSecondPart)
{
    struct Case {
        const char* name;
        std::string loaded;
        int block;
        int column;
        std::string expected;
    };
    const Case cases[] = {
        {"CR LF line", "a\nb1b2\r\nc", 1, 2, "a\nb1\r\nb2\r\nc"},
        {"LF line", "a\r\nb1b2\nc", 1, 2, "a\r\nb1\r\nb2\nc"},
        {"CR line", "b1b2\rc", 0, 2, "b1\r\nb2\rc"},
        {"start of line", "a\nbb\rc", 1, 0, "a\n\r\nbb\rc"},
        {"end of line", "a\nbb\rc", 1, 2, "a\nbb\r\n\rc"},
        {"start of text", "a\rb", 0, 0, "\r\na\rb"},
        {"end of text", "a\nb", 1, 1, "a\nb\r\n"},
        {"empty last line", "a\n", 1, 0, "a\n\r\n"},
        {"empty text", "", 0, 0, "\r\n"},
        {"line ended by U+2029",
         "a\xE2\x80\xA9"
         "b",
         0, 1,
         "a\r\n\xE2\x80\xA9"
         "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setEntryText(c.loaded);
        placeCursor(c.block, c.column);
        QTest::keyClick(&editor, Qt::Key_Return);
        EXPECT_EQ(editor.entryText(), c.expected);
        editor.undo();
        EXPECT_EQ(editor.entryText(), c.loaded);
        editor.redo();
        EXPECT_EQ(editor.entryText(), c.expected);
    }
}

TEST_F(DiaryEditorTest, RepeatedEnterMakesOnlyCrLfAndKeepsTheOriginalBreakLast)
{
    editor.setEntryText("a\nxy\rb");
    placeCursor(1, 1);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(editor.entryText(), "a\nx\r\n\r\n\r\ny\rb");
    undoAll();
    EXPECT_EQ(editor.entryText(), "a\nxy\rb");
    redoAll();
    EXPECT_EQ(editor.entryText(), "a\nx\r\n\r\n\r\ny\rb");
}

// Joining keeps the second line's break. Undo brings the deleted break back
// as a typed one (CR LF): Qt's undo recreates the line without its state.
TEST_F(DiaryEditorTest, JoiningLinesKeepsTheSecondLinesBreak)
{
    struct Case {
        const char* name;
        int block;
        int column;
        Qt::Key key;
        std::string expected;
        std::string afterUndo;
    };
    const Case cases[] = {
        {"Backspace deletes a CR", 2, 0, Qt::Key_Backspace, "one\ntwothree\r\nfour",
         "one\ntwo\r\nthree\r\nfour"},
        {"Delete deletes an LF", 0, 3, Qt::Key_Delete, "onetwo\rthree\r\nfour",
         "one\r\ntwo\rthree\r\nfour"},
        {"Backspace deletes a CR LF", 3, 0, Qt::Key_Backspace, "one\ntwo\rthreefour", kMixed},
        {"Delete before the last line", 2, 5, Qt::Key_Delete, "one\ntwo\rthreefour", kMixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setEntryText(kMixed);
        placeCursor(c.block, c.column);
        QTest::keyClick(&editor, c.key);
        EXPECT_EQ(editor.entryText(), c.expected);
        editor.undo();
        EXPECT_EQ(editor.entryText(), c.afterUndo);
        editor.redo();
        EXPECT_EQ(editor.entryText(), c.expected);
    }
}

TEST_F(DiaryEditorTest, BackspaceOnAnEmptyLastLineRemovesTheTrailingBreak)
{
    editor.setEntryText("a\nb\r");
    placeCursor(2, 0);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    EXPECT_EQ(editor.entryText(), "a\nb");
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.entryText(), "a\nb\r\n");
}

TEST_F(DiaryEditorTest, TypedTextAndShiftEnterGiveCrLf)
{
    editor.setEntryText("ab\ncd");
    placeCursor(0, 1);
    QTest::keyClicks(&editor, "X");
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&editor, "Y");
    const std::string expected = "aX\r\nYb\ncd";
    EXPECT_EQ(editor.entryText(), expected);
    EXPECT_EQ(editor.document()->blockCount(), 3) << "Shift+Enter must not leave a U+2028";
    undoAll();
    EXPECT_EQ(editor.entryText(), "ab\ncd");
    redoAll();
    EXPECT_EQ(editor.entryText(), expected);
}

TEST_F(DiaryEditorTest, EveryPastedBreakIsCrLf)
{
    struct Case {
        const char* name;
        QString clipboard;
        std::string expected;
    };
    const Case cases[] = {
        {"LF", QStringLiteral("x\ny"), "ax\r\nyb\ncd"},
        {"CR LF", QStringLiteral("x\r\ny"), "ax\r\nyb\ncd"},
        {"CR", QStringLiteral("x\ry"), "ax\r\nyb\ncd"},
        {"U+2028", QStringLiteral("x\u2028y"), "ax\r\nyb\ncd"},
        {"U+2029", QStringLiteral("x\u2029y"), "ax\r\nyb\ncd"},
        {"trailing and mixed", QStringLiteral("x\n\r\ny\r"), "ax\r\n\r\ny\r\nb\ncd"},
        {"no break, no-break space", QStringLiteral("x\u00A0y"), "ax\xC2\xA0yb\ncd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setEntryText("ab\ncd");
        placeCursor(0, 1);
        paste(c.clipboard);
        EXPECT_EQ(editor.entryText(), c.expected);
        editor.undo();
        EXPECT_EQ(editor.entryText(), "ab\ncd");
        editor.redo();
        EXPECT_EQ(editor.entryText(), c.expected);
    }
}

// Clipboard data as a short-lived owner offers it: it answers the first
// request for its bytes and nothing after (the owner has quit), and counts
// what it was asked.
class AnswersOnce final : public QMimeData {
public:
    AnswersOnce(QString format, QByteArray bytes)
        : format_(std::move(format)), bytes_(std::move(bytes))
    {
    }
    QStringList formats() const override
    {
        return format_.isEmpty() ? QStringList{} : QStringList{format_};
    }
    bool hasFormat(const QString& mimeType) const override
    {
        return !format_.isEmpty() && mimeType == format_;
    }
    int requests() const { return requests_; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (format_.isEmpty() || mimeType != format_)
            return {};
        return requests_++ == 0 ? QVariant(bytes_) : QVariant();
    }

private:
    QString format_;
    QByteArray bytes_;
    mutable int requests_ = 0;
};

TEST_F(DiaryEditorTest, APasteAsksTheClipboardOnceAndKeepsTypedTextWhateverItHolds)
{
    const QByteArray huge = QByteArray("many words ").repeated(400000); // 4.4 MB
    struct Case {
        const char* name;
        QString format;
        QByteArray bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"text", "text/plain", "pasted", "typed pasted"},
        {"text with a line separator", "text/plain;charset=utf-8", "x\xE2\x80\xA8y",
         "typed x\r\ny"},
        {"invalid UTF-8", "text/plain;charset=utf-8", "a\xFF\xFEz",
         "typed a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"only a picture", "image/png", "\x89PNG\r\n", "typed "},
        {"nothing at all", "", "", "typed "},
        {"huge text", "text/plain", huge, "typed " + huge.toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.clear();
        QTest::keyClicks(&editor, "typed ");
        auto* data = new AnswersOnce(c.format, c.bytes);
        QGuiApplication::clipboard()->setMimeData(data); // the clipboard owns it
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(editor.entryText() == c.expected) << editor.entryText().substr(0, 80);
        EXPECT_LE(data->requests(), 1) << "asked the clipboard's owner again";
        if (c.format.startsWith("text/")) {
            EXPECT_EQ(data->requests(), 1);
        }
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(DiaryEditorTest, ReplacingASelectionAcrossLinesKeepsTheLastLinesBreak)
{
    // Selection "ne" LF "t" in "one" LF "two" CR ...: what follows "two"
    // (its CR) ends the line that receives the rest.
    editor.setEntryText(kMixed);
    selectRange(0, 1, 1, 1);
    paste(QStringLiteral("X\nY"));
    EXPECT_EQ(editor.entryText(), "oX\r\nYwo\rthree\r\nfour");
    editor.undo();
    EXPECT_EQ(editor.entryText(), "one\r\ntwo\rthree\r\nfour") << "the deleted LF returns typed";
    editor.redo();
    EXPECT_EQ(editor.entryText(), "oX\r\nYwo\rthree\r\nfour");

    // Typing over three lines leaves one line ending with the last one's break.
    editor.setEntryText("a1\na2\ra3\na4");
    selectRange(0, 1, 2, 1);
    QTest::keyClicks(&editor, "Z");
    EXPECT_EQ(editor.entryText(), "aZ3\na4");
    editor.undo();
    EXPECT_EQ(editor.entryText(), "a1\r\na2\r\na3\na4");

    // Deleting everything and typing starts a fresh, all-typed text.
    editor.setEntryText(kMixed);
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_Delete);
    QTest::keyClicks(&editor, "p");
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "q");
    EXPECT_EQ(editor.entryText(), "p\r\nq");
}

// One edit that joins two lines near the top and splits one at the bottom is
// reported as a single change spanning both: the lines between must keep
// their own breaks.
TEST_F(DiaryEditorTest, LinesBetweenTwoEditsOfOneChangeKeepTheirBreaks)
{
    editor.setEntryText("a\nb\nc\rd\nee");
    QTextCursor cursor(editor.document());
    cursor.beginEditBlock();
    cursor.setPosition(positionOf(0, 1));
    cursor.deleteChar();
    cursor.setPosition(positionOf(3, 1));
    cursor.insertText(QStringLiteral("\n"));
    cursor.endEditBlock();
    EXPECT_EQ(editor.entryText(), "ab\nc\rd\ne\r\ne");
    editor.undo();
    EXPECT_EQ(editor.entryText(), "a\r\nb\nc\rd\nee");
}

TEST_F(DiaryEditorTest, ClearedEditorStartsWithTypedBreaks)
{
    editor.setEntryText(kMixed);
    editor.clear();
    QTest::keyClicks(&editor, "p");
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "q");
    EXPECT_EQ(editor.entryText(), "p\r\nq");
}

TEST_F(DiaryEditorTest, LongLinesWrapAtTheEdgeWithoutHorizontalScrolling)
{
    editor.resize(200, 100);
    editor.setEntryText(std::string(3000, 'w') + "\n" + std::string(40, 'x') + " " +
                        std::string(40, 'y'));
    QApplication::processEvents();
    EXPECT_EQ(editor.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(editor.document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_GT(editor.verticalScrollBar()->maximum(), 0);
}

// Whether the first line of the entry, as laid out, ends at a blank.
bool firstLineEndsAtBlank(DiaryEditor& editor)
{
    const QTextBlock block = editor.document()->firstBlock();
    editor.document()->documentLayout()->blockBoundingRect(block); // lays it out if it is not shown
    if (block.layout()->lineCount() < 2) {
        ADD_FAILURE() << "the first line is not laid out in several lines";
        return false;
    }
    const QTextLine line = block.layout()->lineAt(0);
    return block.text().at(line.textStart() + line.textLength() - 1).isSpace();
}

std::string unbrokenRun(std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += "abcdefghijklmnopqrstuvwxyz0123456789";
    text.resize(bytes);
    return text;
}

const std::string kWords = "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb cccccccccccccccccccc "
                           "dddddddddddddddddddd eeeeeeeeeeeeeeeeeeee ffffffffffffffffffff "
                           "gggggggggggggggggggg hhhhhhhhhhhhhhhhhhhh iiiiiiiiiiiiiiiiiiii "
                           "jjjjjjjjjjjjjjjjjjjj kkkkkkkkkkkkkkkkkkkk llllllllllllllllllll";

// Laying out one line without a blank used to take time in the square of its
// length; a megabyte of it must load, show and take a keystroke.
TEST_F(DiaryEditorTest, AMegabyteLineWithoutBlanksLoadsShowsAndTakesAKeystroke)
{
    const std::string line = unbrokenRun(1 << 20);
    editor.setEntryText(line);
    QApplication::processEvents();
    const QTextBlock block = editor.document()->firstBlock();
    ASSERT_TRUE(block.layout()->lineCount() > 1);
    const int perLine = block.layout()->lineAt(0).textLength();
    EXPECT_GE(block.layout()->lineCount(), static_cast<int>(line.size()) / perLine);
    EXPECT_EQ(editor.horizontalScrollBar()->maximum(), 0);

    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, "!");
    QApplication::processEvents();
    EXPECT_EQ(editor.entryText(), line + "!");
}

// Words wrap at blanks; an entry with a run too long for that wraps anywhere,
// whether it was loaded or pasted, and the text stays as it was.
TEST_F(DiaryEditorTest, WordsWrapAtBlanksUntilARunTooLongForThatArrives)
{
    editor.resize(200, 300);
    editor.setEntryText(kWords);
    QApplication::processEvents();
    EXPECT_TRUE(firstLineEndsAtBlank(editor));

    editor.setEntryText(kWords + "\r\n" + unbrokenRun(8000));
    QApplication::processEvents();
    EXPECT_FALSE(firstLineEndsAtBlank(editor));
    EXPECT_EQ(editor.entryText(), kWords + "\r\n" + unbrokenRun(8000));

    editor.setEntryText(kWords);
    QApplication::processEvents();
    EXPECT_TRUE(firstLineEndsAtBlank(editor));
    editor.moveCursor(QTextCursor::End);
    paste(QString::fromStdString("\n" + unbrokenRun(8000)));
    QApplication::processEvents();
    EXPECT_FALSE(firstLineEndsAtBlank(editor));
    EXPECT_EQ(editor.entryText(), kWords + "\r\n" + unbrokenRun(8000));

    // A run that grows by edits other than a paste.
    editor.setEntryText(kWords);
    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromStdString(" " + unbrokenRun(8000)));
    QApplication::processEvents();
    EXPECT_FALSE(firstLineEndsAtBlank(editor));
}

// A load looks for such a run only in lines long enough in bytes to hold it;
// the run is counted in the editor's characters, which take up to four bytes
// each, and ends at every line break.
TEST_F(DiaryEditorTest, ALoadedRunCountsCharactersOfOneLine)
{
    const auto times = [](std::string_view piece, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    std::string shortLines;
    for (int line = 0; line < 300; ++line)
        shortLines += times("x", 40) + (line % 2 ? "\r\n" : "\n");
    const struct {
        const char* name;
        std::string text;
        bool wrapsAnywhere;
    } cases[] = {
        {"4095 letters", "a b\n" + times("x", 4095) + "\r\nc", false},
        {"4096 letters", "a b\n" + times("x", 4096), true},
        {"4095 two-byte letters", times("\xC3\xA9", 4095), false},
        {"4096 two-byte letters", times("\xC3\xA9", 4096), true},
        {"2048 letters of two units", times("\xF0\x9F\x93\x96", 2048), true},
        {"2047 letters of two units and a space", times("\xF0\x9F\x93\x96", 2047) + " ", false},
        {"short lines adding up", shortLines, false},
        {"the run after many short lines", shortLines + times("y", 5000), true},
    };
    for (const auto& c : cases) {
        editor.setEntryText(c.text);
        QApplication::processEvents();
        EXPECT_EQ(editor.wordWrapMode() == QTextOption::WrapAnywhere, c.wrapsAnywhere) << c.name;
        EXPECT_EQ(editor.entryText(), c.text) << c.name;
    }
}

// Text pasted from web pages joins its words with no-break spaces: Qt may not
// break a line there, so such a run counts as unbroken, while the other
// blanks still let words wrap.
TEST_F(DiaryEditorTest, NoBreakSpacesDoNotEndARun)
{
    const struct {
        const char* name;
        const char* joiner;
        bool wrapsAnywhere;
    } cases[] = {
        {"no-break space", "\xC2\xA0", true},
        {"narrow no-break space", "\xE2\x80\xAF", true},
        {"figure space", "\xE2\x80\x87", true},
        {"word joiner", "\xE2\x81\xA0", true},
        {"space", " ", false},
        {"em space", "\xE2\x80\x83", false},
        {"ideographic space", "\xE3\x80\x80", false},
    };
    for (const auto& c : cases) {
        std::string text;
        while (text.size() < 256 * 1024)
            text += std::string("word") + c.joiner;
        editor.setEntryText(text);
        QApplication::processEvents();
        EXPECT_EQ(editor.wordWrapMode() == QTextOption::WrapAnywhere, c.wrapsAnywhere) << c.name;
        EXPECT_EQ(editor.entryText(), text) << c.name;
    }

    // Typed or pasted, the same run makes the switch.
    editor.setEntryText(kWords);
    QApplication::processEvents();
    editor.moveCursor(QTextCursor::End);
    QString joined;
    for (int i = 0; i < 2000; ++i)
        joined += QStringLiteral("web") + QChar(0x00A0);
    paste(joined);
    QApplication::processEvents();
    EXPECT_EQ(editor.wordWrapMode(), QTextOption::WrapAnywhere);
}

// The snapshot is kept up to date line by line as the text changes; any
// change it misses shows as bytes that differ from entryText(). Random edits
// of every kind the editor takes, from a fixed seed, each followed by a
// check; a snapshot taken earlier must keep its own bytes through later edits.
TEST_F(DiaryEditorTest, SnapshotEqualsEntryTextThroughRandomEdits)
{
    const std::string loaded = "\xEF\xBB\xBF"
                               "caf\xC3\xA9\r\none\ntwo\rthree\xE2\x80\xA9"
                               "four\xE2\x80\xA8"
                               "five\xC2\xA0six\r\n\r\n\xF0\x9F\x93\x96 end";
    const QString pastes[] = {
        QStringLiteral("a\nb"),
        QStringLiteral("c\rd"),
        QStringLiteral("e\r\nf\r\n"),
        QString::fromUtf8("g\xE2\x80\xA9h"),
        QString::fromUtf8("i\xE2\x80\xA8j"),
        QString::fromUtf8("\xC3\xBC\xF0\x9F\x8C\xB3\n"),
        QStringLiteral("\n\n\n"),
        QStringLiteral("plain words"),
    };
    const std::string reloads[] = {"", "x", "\r\n", "a\rb\nc\r\nd", loaded, "\n\xE2\x80\xA9\r"};

    std::mt19937 random(20261215);
    const auto pick = [&](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    const auto placeAnywhere = [&] {
        QTextCursor cursor(editor.document());
        cursor.setPosition(pick(editor.document()->characterCount()));
        editor.setTextCursor(cursor);
    };

    editor.setEntryText(loaded);
    pagewren::SharedText earlier = editor.entrySnapshot();
    std::string earlierBytes = earlier.join();
    ASSERT_EQ(earlierBytes, loaded);

    for (int step = 0; step < 4000; ++step) {
        const int op = pick(12);
        switch (op) {
        case 0:
            placeAnywhere();
            if (pick(2)) {
                QTest::keyClicks(&editor, "w");
            } else { // a letter QTest cannot type, as a keyboard layout sends it
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                              QString::fromUtf8("\xC3\xA9"));
                QApplication::sendEvent(&editor, &key);
            }
            break;
        case 1:
            placeAnywhere();
            QTest::keyClick(&editor, pick(2) ? Qt::Key_Return : Qt::Key_Enter);
            break;
        case 2: { // Backspace at the start of a line joins two lines
            const QTextBlock block =
                editor.document()->findBlockByNumber(pick(editor.document()->blockCount()));
            QTextCursor cursor(block);
            editor.setTextCursor(cursor);
            QTest::keyClick(&editor, Qt::Key_Backspace);
            break;
        }
        case 3:
            placeAnywhere();
            QTest::keyClick(&editor, pick(2) ? Qt::Key_Delete : Qt::Key_Backspace);
            break;
        case 4:
            placeAnywhere();
            paste(pastes[pick(std::size(pastes))]);
            break;
        case 5: { // a selection across lines replaced by a paste, or deleted
            const int count = editor.document()->characterCount();
            QTextCursor cursor(editor.document());
            cursor.setPosition(pick(count));
            cursor.setPosition(pick(count), QTextCursor::KeepAnchor);
            editor.setTextCursor(cursor);
            if (pick(2))
                paste(pastes[pick(std::size(pastes))]);
            else
                QTest::keyClick(&editor, Qt::Key_Delete);
            break;
        }
        case 6:
        case 7:
            for (int n = 1 + pick(3); n > 0; --n)
                editor.undo();
            break;
        case 8:
            for (int n = 1 + pick(3); n > 0; --n)
                editor.redo();
            break;
        case 9: { // two edits far apart in one undo step
            QTextCursor cursor(editor.document());
            cursor.beginEditBlock();
            cursor.setPosition(pick(editor.document()->characterCount()));
            cursor.insertText(QStringLiteral("\n"));
            cursor.setPosition(pick(editor.document()->characterCount()));
            cursor.deleteChar();
            cursor.endEditBlock();
            break;
        }
        case 10:
            if (pick(8) == 0)
                editor.setEntryText(reloads[pick(std::size(reloads))]); // as a date switch loads
            else if (pick(8) == 0)
                editor.clear();
            break;
        default:
            break; // only the check
        }
        // Some snapshots see several edits at once.
        if (pick(3) == 0)
            continue;
        const std::string expected = editor.entryText();
        const pagewren::SharedText snapshot = editor.entrySnapshot();
        ASSERT_EQ(snapshot.join(), expected) << "step " << step << ", edit " << op;
        ASSERT_EQ(editor.joinedText(), expected) << "step " << step << ", edit " << op;
        ASSERT_EQ(earlier.join(), earlierBytes) << "an earlier snapshot changed at step " << step;
        earlier = snapshot;
        earlierBytes = expected;
    }
}

// A pasted text of many lines, then one typed letter: the snapshot shares the
// loaded and pasted lines instead of encoding them again.
TEST_F(DiaryEditorTest, SnapshotAfterAOneLineEditEncodesOnlyThatLine)
{
    std::string loaded;
    for (int line = 0; line < 2000; ++line)
        loaded += "line " + std::to_string(line) + (line % 2 ? "\r\n" : "\n");
    editor.setEntryText(loaded);
    const pagewren::SharedText first = editor.entrySnapshot();
    ASSERT_EQ(first.join(), loaded);

    QTextCursor cursor(editor.document()->findBlockByNumber(1000));
    editor.setTextCursor(cursor);
    QTest::keyClicks(&editor, "X");
    const pagewren::SharedText second = editor.entrySnapshot();
    EXPECT_EQ(second.join(), editor.entryText());
    ASSERT_EQ(second.buffers.size(), 2u);
    EXPECT_EQ(second.buffers[0], first.buffers[0]) << "the loaded bytes are shared, not copied";
    EXPECT_LE(second.buffers[1]->size(), std::string("Xline 1000\r\nline 999\r\n").size());

    // Many pauses later, each after a letter typed on another line, the
    // pieces are gathered again without copying the loaded bytes.
    for (int pause = 0; pause < 100; ++pause) {
        editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(pause * 7)));
        QTest::keyClicks(&editor, "Y");
        const pagewren::SharedText later = editor.entrySnapshot();
        ASSERT_EQ(later.join(), editor.entryText()) << "pause " << pause;
        ASSERT_LE(later.buffers.size(), 33u) << "pause " << pause;
        ASSERT_EQ(later.buffers[0], first.buffers[0]) << "pause " << pause;
    }
}

} // namespace
