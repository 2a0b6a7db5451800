// Drives the entry editor with a fuzzed entry and a fuzzed series of edits.
// A load must give the same bytes back, and after every edit the editor's
// text must match a model that keeps the text as a row of characters and
// line breaks: a typed character or Enter inserts one unit (Enter a CR LF),
// a delete removes units, and every break left over keeps its own kind.

#include "storage/entry_store.h"
#include "tests/fuzz/property.h"
#include "ui/widgets/diary_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using pagewren::fuzzing::require;

namespace {

// One document position: a UTF-16 unit, or the break that ends a line.
struct Unit {
    char16_t ch = 0;
    const char16_t* brk = nullptr; // the break's saved text, or null for a character
};

const char16_t kLf[] = u"\n";
const char16_t kCrLf[] = u"\r\n";
const char16_t kCr[] = u"\r";
const char16_t kParagraph[] = u"\u2029";
const char16_t kFrameStart[] = u"\uFDD0";
const char16_t kFrameEnd[] = u"\uFDD1";

std::vector<Unit> modelOf(const QString& text)
{
    std::vector<Unit> units;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        Unit unit;
        switch (c) {
        case u'\n':
            unit.brk = kLf;
            break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                unit.brk = kCrLf;
                ++i;
            } else {
                unit.brk = kCr;
            }
            break;
        case 0x2029:
            unit.brk = kParagraph;
            break;
        case 0xFDD0:
            unit.brk = kFrameStart;
            break;
        case 0xFDD1:
            unit.brk = kFrameEnd;
            break;
        default:
            unit.ch = c;
        }
        units.push_back(unit);
    }
    return units;
}

std::string render(const std::vector<Unit>& units)
{
    QString text;
    for (const Unit& unit : units) {
        if (unit.brk != nullptr)
            text += QString::fromUtf16(unit.brk);
        else
            text += QChar(unit.ch);
    }
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool isAscii(const std::vector<Unit>& units, std::size_t i)
{
    return i < units.size() && units[i].brk == nullptr && units[i].ch < 0x80;
}

bool isBreak(const std::vector<Unit>& units, std::size_t i)
{
    return i < units.size() && units[i].brk != nullptr;
}

// Never between the two halves of a surrogate pair.
std::size_t positionOf(const std::vector<Unit>& units, unsigned raw)
{
    std::size_t position = raw % (units.size() + 1);
    if (position > 0 && position < units.size() && QChar::isLowSurrogate(units[position].ch) &&
        QChar::isHighSurrogate(units[position - 1].ch))
        --position;
    return position;
}

void sendKey(DiaryEditor& editor, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&editor, &release);
}

void placeCursor(DiaryEditor& editor, std::size_t position)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(static_cast<int>(position));
    editor.setTextCursor(cursor);
}

const QString kTyped[] = {QStringLiteral("a"),
                          QStringLiteral(" "),
                          QStringLiteral("\u00e9"),
                          QStringLiteral("\u20ac"),
                          QString::fromUtf8("\xf0\x9d\x84\x9e"),
                          QStringLiteral("\t")};

DiaryEditor* theEditor = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both live until the process ends: Qt's own objects cannot be torn down
    // from the exit handlers libFuzzer finishes in.
    new QApplication(*argc, *argv);
    theEditor = new DiaryEditor;
    theEditor->resize(300, 200);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\xff'), input.size());
    const std::string entry = pagewren::decodeUtf8Lossy(input.substr(0, split));
    const std::string_view script = input.substr(std::min(split + 1, input.size()));

    DiaryEditor& editor = *theEditor;
    editor.setEntryText(entry);
    require(editor.entryText() == entry, "load then text gives the same bytes");

    std::vector<Unit> model =
        modelOf(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
    require(render(model) == entry, "the model reads the entry");

    for (std::size_t at = 0; at + 3 <= script.size(); at += 3) {
        const auto op = static_cast<unsigned char>(script[at]);
        const unsigned raw = static_cast<unsigned char>(script[at + 1]) * 256u +
                             static_cast<unsigned char>(script[at + 2]);
        const std::size_t position = positionOf(model, raw);
        switch (op % 6) {
        case 0: { // type a character
            const QString& typed = kTyped[(op / 6) % std::size(kTyped)];
            placeCursor(editor, position);
            sendKey(editor, Qt::Key_A, typed);
            std::vector<Unit> units;
            for (QChar c : typed)
                units.push_back(Unit{c.unicode(), nullptr});
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(position), units.begin(),
                         units.end());
            break;
        }
        case 1: // Enter
            placeCursor(editor, position);
            sendKey(editor, Qt::Key_Return, QStringLiteral("\r"));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(position), Unit{0, kCrLf});
            break;
        case 2: // Backspace over a break or a plain character
            if (position == 0 || !(isBreak(model, position - 1) || isAscii(model, position - 1)))
                continue;
            placeCursor(editor, position);
            sendKey(editor, Qt::Key_Backspace, QString());
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(position - 1));
            break;
        case 3: // Delete a break
            if (!isBreak(model, position))
                continue;
            placeCursor(editor, position);
            sendKey(editor, Qt::Key_Delete, QString());
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(position));
            break;
        case 4: { // delete a selection up to 64 units long
            const std::size_t end =
                positionOf(model, static_cast<unsigned>(position + op / 6 % 64));
            const std::size_t last = std::max(end, position);
            if (last == position)
                continue; // Delete without a selection removes a whole cluster
            QTextCursor cursor = editor.textCursor();
            cursor.setPosition(static_cast<int>(position));
            cursor.setPosition(static_cast<int>(last), QTextCursor::KeepAnchor);
            editor.setTextCursor(cursor);
            sendKey(editor, Qt::Key_Delete, QString());
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(position),
                        model.begin() + static_cast<std::ptrdiff_t>(last));
            break;
        }
        case 5: { // insert a piece with line breaks, as a paste does
            QTextCursor cursor = editor.textCursor();
            cursor.setPosition(static_cast<int>(position));
            cursor.insertText(QStringLiteral("x\ny\n"));
            const Unit units[] = {{u'x', nullptr}, {0, kCrLf}, {u'y', nullptr}, {0, kCrLf}};
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(position), std::begin(units),
                         std::end(units));
            break;
        }
        }
        require(static_cast<std::size_t>(editor.document()->characterCount()) == model.size() + 1,
                "the edit changed the document as the model says");
        require(editor.entryText() == render(model),
                "every break keeps its kind through the edits");
    }
    return 0;
}
