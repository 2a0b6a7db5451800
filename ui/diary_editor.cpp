#include "ui/diary_editor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

namespace {

// What ends a block, kept in QTextBlock::userState. Besides the three line
// breaks, Qt's document also starts a new block at U+2029 and at its two
// frame markers U+FDD0 and U+FDD1; a loaded text that contains them gets
// them back where they were instead of a line break the file never had.
enum BreakKind : int {
    Fresh = -1, // Qt's state for a block it has just created
    EndOfText = 0,
    Lf = 1,
    CrLf = 2,
    Cr = 3,
    ParagraphSeparator = 4,
    FrameStart = 5,
    FrameEnd = 6,
};

// Longer runs without a blank make the whole entry wrap anywhere. A run this
// long still lays out in a few milliseconds with word wrapping.
constexpr qsizetype kLongestWordWrappedRun = 4096;

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

// The break a block contributes to the saved text; an unknown state can only
// come from a block the editor has not seen yet, which the user created.
QStringView breakText(int kind)
{
    switch (kind) {
    case Lf:
        return u"\n";
    case Cr:
        return u"\r";
    case ParagraphSeparator:
        return u"\u2029";
    case FrameStart:
        return u"\uFDD0";
    case FrameEnd:
        return u"\uFDD1";
    default:
        return u"\r\n";
    }
}

// Splits `text` into lines at every character sequence the document would
// start a block at; returns the text with each of them turned into one LF and
// appends the kind of each to `kinds`, in order.
QString joinWithLf(const QString& text, std::vector<int>& kinds)
{
    QString joined;
    joined.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int kind;
        qsizetype length = 1;
        switch (c) {
        case u'\n':
            kind = Lf;
            break;
        case u'\r':
            if (i + 1 < n && text.at(i + 1) == u'\n') {
                kind = CrLf;
                length = 2;
            } else {
                kind = Cr;
            }
            break;
        case kParagraphSeparator:
            kind = ParagraphSeparator;
            break;
        case kFrameStart:
            kind = FrameStart;
            break;
        case kFrameEnd:
            kind = FrameEnd;
            break;
        default:
            continue;
        }
        joined.append(QStringView(text).sliced(runStart, i - runStart));
        joined.append(u'\n');
        kinds.push_back(kind);
        i += length - 1;
        runStart = i + 1;
    }
    joined.append(QStringView(text).sliced(runStart));
    kinds.push_back(EndOfText);
    return joined;
}

bool hasLongRunWithoutBlank(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run >= kLongestWordWrappedRun)
            return true;
    }
    return false;
}

} // namespace

DiaryEditor::DiaryEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->firstBlock().setUserState(EndOfText);
    connect(document(), &QTextDocument::contentsChange, this,
            &DiaryEditor::recordBreaksOfNewBlocks);
}

void DiaryEditor::setEntryText(std::string_view utf8)
{
    // QString::fromUtf8 would drop a leading byte-order mark; the entry keeps
    // it as U+FEFF so that the next save writes it back.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    std::vector<int> kinds;
    const QString joined = joinWithLf(decoded, kinds);
    setWrapAnywhere(hasLongRunWithoutBlank(joined));
    loading_ = true;
    setPlainText(joined); // also empties the undo history
    loading_ = false;
    auto kind = kinds.cbegin();
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // The document splits exactly where joinWithLf did, so the two stay in
        // step; the guard only keeps a surprise from reading past the end.
        block.setUserState(kind != kinds.cend() ? *kind++ : CrLf);
    }
}

std::string DiaryEditor::entryText() const
{
    const QTextDocument* doc = document();
    QString text;
    text.reserve(doc->characterCount() + doc->blockCount());
    const QTextBlock last = doc->lastBlock();
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        // block.text() keeps U+2028 and no-break spaces as they are, which
        // toPlainText() would turn into LF and plain spaces.
        text.append(block.text());
        if (block != last)
            text.append(breakText(block.userState()));
    }
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Qt keeps a block's state on the first part of a split and creates the
// second part with the state -1, also when undo puts back a deleted break; a
// join keeps the second block's state, which is already the right one. So a
// run "origin, fresh, fresh" came from breaks inserted into origin: the break
// that ended origin now ends the last fresh block, and every break in front
// of it is new. Only the changed range is visited; unchanged blocks inside it
// (a drag-and-drop move reports one range spanning both ends) keep their kind.
void DiaryEditor::recordBreaksOfNewBlocks(int position, int /*charsRemoved*/, int charsAdded)
{
    if (loading_)
        return;
    wrapAnywhereIfLongRunIn(position, charsAdded);
    const QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        block = doc->lastBlock();
    if (block.userState() == Fresh && block.previous().isValid())
        block = block.previous();
    QTextBlock stop = doc->findBlock(position + charsAdded);
    if (!stop.isValid())
        stop = doc->lastBlock();

    QTextBlock origin;
    for (;;) {
        if (block.userState() == Fresh) {
            if (origin.isValid()) {
                block.setUserState(origin.userState());
                origin.setUserState(CrLf);
            } else {
                block.setUserState(block.next().isValid() ? CrLf : EndOfText);
            }
        }
        origin = block;
        if (block == stop || !block.next().isValid())
            break;
        block = block.next();
    }
}

// Only the lines the change touched are looked at, and only when they are
// long enough to hold such a run. The switch relays the whole document, so
// it waits until the document has finished reporting this change.
void DiaryEditor::wrapAnywhereIfLongRunIn(int position, int charsAdded)
{
    if (wordWrapMode() == QTextOption::WrapAnywhere)
        return;
    const QTextDocument* doc = document();
    const QTextBlock last = doc->findBlock(position + charsAdded);
    for (QTextBlock block = doc->findBlock(position); block.isValid(); block = block.next()) {
        if (block.length() > kLongestWordWrappedRun && hasLongRunWithoutBlank(block.text())) {
            QMetaObject::invokeMethod(
                this, [this] { setWrapAnywhere(true); }, Qt::QueuedConnection);
            return;
        }
        if (block == last)
            break;
    }
}

void DiaryEditor::setWrapAnywhere(bool anywhere)
{
    const QTextOption::WrapMode mode =
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

// Shift+Enter would put U+2028 into the line; it is a kind of Enter, so it
// makes an ordinary line break. A U+2028 in the document is then always one
// the loaded entry contained, and is saved as that character.
void DiaryEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QPlainTextEdit::keyPressEvent(&enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Pasted and dropped text: a U+2028 in it shows as a line break, so it is
// pasted as one (CR LF on save) like every other break in the pasted text.
void DiaryEditor::insertFromMimeData(const QMimeData* source)
{
    if (source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // Decided before the text arrives, so that it is laid out only once.
    if (hasLongRunWithoutBlank(text))
        setWrapAnywhere(true);
    if (!text.contains(QChar::LineSeparator)) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    text.replace(QChar::LineSeparator, u'\n');
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}
