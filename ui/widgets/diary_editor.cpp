#include "ui/widgets/diary_editor.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// The bytes of the break a block contributes to the saved text; an unknown
// state can only come from a block the editor has not seen yet, which the
// user created.
std::string_view breakBytes(int kind)
{
    switch (kind) {
    case Lf:
        return "\n";
    case Cr:
        return "\r";
    case ParagraphSeparator:
        return "\xE2\x80\xA9";
    case FrameStart:
        return "\xEF\xB7\x90";
    case FrameEnd:
        return "\xEF\xB7\x91";
    default:
        return "\r\n";
    }
}

// A stale span stands for a block whose bytes are encoded at the next snapshot.
constexpr std::uint32_t kStaleBuffer = UINT32_MAX;
constexpr pagewren::SharedText::Span kStaleSpan{0, 0, kStaleBuffer};

// After this many snapshots the pieces are joined into one buffer again, so
// that old versions of changed lines do not pile up.
constexpr std::size_t kMostBuffers = 32;

// Where the document starts a new block in a loaded text: for each block its
// bytes with the break that ends it, and the kind of that break.
struct LoadedLines {
    std::vector<pagewren::SharedText::Span> spans;
    std::vector<std::uint8_t> kinds;
};

// Finds every character sequence in `utf8` that the document starts a new
// block at, in order; the last block ends with EndOfText. Works on the
// bytes before they are decoded: the decoded text goes to the document as it
// is, and the document splits it at the same places.
//
// Eight bytes at a time: a word is looked at closely only if it holds a byte
// below 0x0E (LF, CR and a few other control characters) or a byte of 0xE0 and
// up (which leads the three-byte forms of U+2029, U+FDD0 and U+FDD1). Text
// without breaks costs a few instructions per word.
LoadedLines linesOf(std::string_view utf8)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    const auto followedBy = [&](std::size_t at, unsigned char second, unsigned char third) {
        return at + 2 < size && bytes[at + 1] == second && bytes[at + 2] == third;
    };

    LoadedLines lines;
    std::size_t lineStart = 0;
    const auto endLine = [&](std::size_t end, int kind) {
        // Lengths above 32 bits never reach a span: such a text is not kept.
        lines.spans.push_back({lineStart, static_cast<std::uint32_t>(end - lineStart), 0});
        lines.kinds.push_back(static_cast<std::uint8_t>(kind));
        lineStart = end;
    };
    std::size_t at = 0;
    while (at < size) {
        if (at + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            // The high bit of every byte below 0x0E and of every byte of
            // 0xE0 and up. A borrow may also mark a byte of higher value next
            // to a marked one; the closer look below passes over it.
            const std::uint64_t low = (word - kOnes * 0x0E) & ~word;
            const std::uint64_t high = word & (word << 1) & (word << 2);
            const std::uint64_t marks = (low | high) & kHighBits;
            if (marks == 0) {
                at += 8;
                continue;
            }
            const int firstMarkedBit = std::endian::native == std::endian::little
                                           ? std::countr_zero(marks)
                                           : std::countl_zero(marks);
            at += static_cast<std::size_t>(firstMarkedBit) / 8;
        }
        const unsigned char c = bytes[at];
        std::size_t length = 1;
        int kind = -1;
        if (c == '\n') {
            kind = Lf;
        } else if (c == '\r') {
            if (at + 1 < size && bytes[at + 1] == '\n') {
                kind = CrLf;
                length = 2;
            } else {
                kind = Cr;
            }
        } else if (c == 0xE2 && followedBy(at, 0x80, 0xA9)) {
            kind = ParagraphSeparator;
            length = 3;
        } else if (c == 0xEF && followedBy(at, 0xB7, 0x90)) {
            kind = FrameStart;
            length = 3;
        } else if (c == 0xEF && followedBy(at, 0xB7, 0x91)) {
            kind = FrameEnd;
            length = 3;
        }
        at += length;
        if (kind >= 0)
            endLine(at, kind);
    }
    endLine(size, EndOfText);
    return lines;
}

// The start of the next U+2029 (E2 80 A9) in [from, end), or end.
const char* nextParagraphSeparator(const char* from, const char* end)
{
    while (from < end) {
        const void* found = std::memchr(from, 0xE2, static_cast<std::size_t>(end - from));
        if (found == nullptr)
            return end;
        const char* at = static_cast<const char*>(found);
        if (end - at >= 3 && static_cast<unsigned char>(at[1]) == 0x80 &&
            static_cast<unsigned char>(at[2]) == 0xA9)
            return at;
        from = at + 1;
    }
    return end;
}

// Where Qt's word wrapping may end a line: at a blank, but never at a
// no-break space (text pasted from web pages joins its words with them), a
// figure space or a narrow no-break space. The word joiner and the zero-width
// no-break space are no blanks to begin with.
bool allowsLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x00A0:
    case 0x2007:
    case 0x202F:
        return false;
    default:
        return c.isSpace();
    }
}

bool hasLongRunWithoutBlank(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = allowsLineBreak(c) ? 0 : run + 1;
        if (run >= kLongestWordWrappedRun)
            return true;
    }
    return false;
}

// The same question for a loaded text, asked of its lines alone: a run ends
// at every line break, and a line holds at least as many bytes as UTF-16
// units, so only the lines of kLongestWordWrappedRun bytes or more, which
// linesOf has measured, can hold one. Those are decoded again on their own;
// a diary's lines are far shorter, and then nothing is looked at.
bool hasLongRunWithoutBlank(std::string_view utf8, const LoadedLines& lines, const QString& decoded)
{
    if (utf8.size() > UINT32_MAX)
        return hasLongRunWithoutBlank(decoded); // the spans do not measure such a text
    for (const pagewren::SharedText::Span& span : lines.spans) {
        if (span.length < kLongestWordWrappedRun)
            continue;
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless |
                                   QStringConverter::Flag::ConvertInitialBom);
        const QString line =
            decoder(QByteArrayView(utf8.data() + span.offset, static_cast<qsizetype>(span.length)));
        if (hasLongRunWithoutBlank(line))
            return true;
    }
    return false;
}

// A text of this many characters leaves, once it is gone (and after its
// load), tens of megabytes of free heap behind (its lines' layouts, the decoded copy, the kept
// bytes), most of it below glibc's top chunk or in a thread's arena, which free() alone never hands
// back.
constexpr int kLargeTextChars = 1 << 20;
constexpr int kFreedMemoryReturnDelayMs = 500;

void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

DiaryEditor::DiaryEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->firstBlock().setUserState(EndOfText);
    connect(document(), &QTextDocument::contentsChange, this,
            &DiaryEditor::recordBreaksOfNewBlocks);
    freedMemoryReturn_ = new QTimer(this);
    freedMemoryReturn_->setSingleShot(true);
    freedMemoryReturn_->setInterval(kFreedMemoryReturnDelayMs);
    connect(freedMemoryReturn_, &QTimer::timeout, this, &returnFreedMemory);
    connect(document(), &QTextDocument::contentsChange, this, &DiaryEditor::returnFreedMemorySoon);
    forgetLineBytes();
}

void DiaryEditor::returnFreedMemorySoon(int /*position*/, int charsRemoved, int charsAdded)
{
    // Restarted by each large change: paging through large entries one after
    // the other reuses what the last one freed, and gives it back at the end.
    // A large text arriving frees as much on its way in (its decoded copy and
    // the file's bytes as read), which would stay for as long as it is shown.
    if (charsRemoved >= kLargeTextChars || charsAdded >= kLargeTextChars)
        freedMemoryReturn_->start();
}

bool DiaryEditor::freedMemoryReturnPending() const
{
    return freedMemoryReturn_->isActive();
}

void DiaryEditor::setEntryText(std::string utf8)
{
    LoadedLines lines = linesOf(utf8);
    bool bytesAreTheText = utf8.size() <= UINT32_MAX;
    {
        // QString::fromUtf8 would drop a leading byte-order mark; the entry
        // keeps it as U+FEFF so that the next save writes it back.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless |
                                   QStringConverter::Flag::ConvertInitialBom);
        const QString decoded =
            decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
        // Invalid bytes decode to U+FFFD, which the editor saves as such.
        bytesAreTheText = bytesAreTheText && !decoder.hasError();
        setWrapAnywhere(hasLongRunWithoutBlank(utf8, lines, decoded));
        loading_ = true;
        setPlainText(decoded); // splits at every break linesOf found; empties the undo history
        loading_ = false;
    }
    auto kind = lines.kinds.cbegin();
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // The document splits exactly where linesOf did, so the two stay
        // in step; the guard only keeps a surprise from reading past the end.
        block.setUserState(kind != lines.kinds.cend() ? int{*kind++} : int{CrLf});
    }
    // The loaded bytes are the lines' bytes until the user changes them. They
    // are kept, not copied: a copy made at this point would come from the
    // heap that the decoded text has just left, and stay in the process
    // after the entry is gone.
    if (bytesAreTheText &&
        lines.spans.size() == static_cast<std::size_t>(document()->blockCount())) {
        lines_.buffers.assign(1, std::make_shared<const std::string>(std::move(utf8)));
        lines_.spans = std::move(lines.spans);
        // The list grew by doubling: up to half of it would be room no line
        // uses for as long as the entry is shown.
        lines_.spans.shrink_to_fit();
    } else {
        forgetLineBytes();
    }
}

std::string DiaryEditor::entryText() const
{
    // The raw text is the blocks' texts with one U+2029 between each two:
    // every U+2029 that is typed, pasted or loaded starts a new block, so
    // none is left inside a line. Encoded once; each separator is then
    // replaced by the break its block remembers. No break is longer than the
    // three bytes of U+2029, so the result never outgrows the encoded text.
    // The raw text also keeps U+2028 and no-break spaces as they are, which
    // toPlainText() would turn into LF and plain spaces.
    const QTextDocument* doc = document();
    const QByteArray encoded = doc->toRawText().toUtf8();
    std::string text;
    text.reserve(static_cast<std::size_t>(encoded.size()));
    const char* from = encoded.constData();
    const char* const end = from + encoded.size();
    QTextBlock block = doc->firstBlock();
    for (;;) {
        const char* separator = nextParagraphSeparator(from, end);
        text.append(from, static_cast<std::size_t>(separator - from));
        if (separator == end)
            break;
        text.append(breakBytes(block.userState()));
        block = block.next();
        from = separator + 3;
    }
    return text;
}

pagewren::SharedText DiaryEditor::entrySnapshot()
{
    if (!encodeChangedLines())
        return pagewren::SharedText::of(entryText());
    return lines_;
}

std::string DiaryEditor::joinedText()
{
    // Joined in place: a copy of the list of lines (16 bytes a line) would
    // stay in the heap after a large entry is gone.
    if (!encodeChangedLines())
        return entryText();
    return lines_.join();
}

// Brings the kept bytes up to date; false when they cannot be kept.
bool DiaryEditor::encodeChangedLines()
{
    const QTextDocument* doc = document();
    std::vector<pagewren::SharedText::Span>& spans = lines_.spans;
    if (spans.size() != static_cast<std::size_t>(doc->blockCount()))
        forgetLineBytes(); // a change the editor was not told of; never seen

    // The changed lines are encoded into one new buffer. Changes come in
    // runs of neighbouring blocks, so the next block is usually the one
    // after the last encoded.
    std::string added;
    const auto addedBuffer = static_cast<std::uint32_t>(lines_.buffers.size());
    QTextBlock block;
    std::size_t blockNumber = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].buffer != kStaleBuffer)
            continue;
        if (!block.isValid() || blockNumber != i)
            block = doc->findBlockByNumber(static_cast<int>(i));
        const QByteArray bytes = block.text().toUtf8();
        const std::string_view lineBreak =
            block.next().isValid() ? breakBytes(block.userState()) : std::string_view();
        const std::size_t length = static_cast<std::size_t>(bytes.size()) + lineBreak.size();
        if (length > UINT32_MAX) {
            // A line of more than 4 GB: no span holds it, so no line is kept.
            forgetLineBytes();
            return false;
        }
        spans[i] = {added.size(), static_cast<std::uint32_t>(length), addedBuffer};
        added.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        added.append(lineBreak);
        block = block.next();
        blockNumber = i + 1;
    }
    if (blockNumber > 0) {
        lines_.buffers.push_back(std::make_shared<const std::string>(std::move(added)));
        if (lines_.buffers.size() > kMostBuffers)
            compactLineBytes();
    }
    return true;
}

// Every line is encoded again at the next snapshot, and no earlier buffer is
// held any more.
void DiaryEditor::forgetLineBytes()
{
    lines_.buffers.clear();
    // A new list, so that the room a large entry's list took is given back.
    lines_.spans = std::vector<pagewren::SharedText::Span>(
        static_cast<std::size_t>(document()->blockCount()), kStaleSpan);
}

// Fewer buffers again. The largest one (as a rule the loaded text) stays as
// it is, and the lines held by the others move into one new buffer: joining
// the whole text again would copy all of a large entry on the UI thread,
// while the lines typed since the load are few. Only when the largest buffer
// is mostly lines that have changed since is everything joined into one,
// so that the old bytes do not stay for the rest of the session. A snapshot
// handed out before keeps the old buffers alive for as long as it needs them.
void DiaryEditor::compactLineBytes()
{
    std::uint32_t largest = 0;
    for (std::uint32_t i = 1; i < lines_.buffers.size(); ++i)
        if (lines_.buffers[i]->size() > lines_.buffers[largest]->size())
            largest = i;
    std::uint64_t usedOfLargest = 0;
    for (const pagewren::SharedText::Span& span : lines_.spans)
        if (span.buffer == largest)
            usedOfLargest += span.length;

    if (usedOfLargest * 2 < lines_.buffers[largest]->size()) {
        auto whole = std::make_shared<const std::string>(lines_.join());
        std::uint64_t offset = 0;
        for (pagewren::SharedText::Span& span : lines_.spans) {
            span = {offset, span.length, 0};
            offset += span.length;
        }
        lines_.buffers.assign(1, std::move(whole));
        return;
    }
    std::string moved;
    for (pagewren::SharedText::Span& span : lines_.spans) {
        if (span.buffer == largest) {
            span.buffer = 0;
            continue;
        }
        const std::string& from = *lines_.buffers[span.buffer];
        const std::uint64_t offset = moved.size();
        moved.append(from, static_cast<std::size_t>(span.offset), span.length);
        span = {offset, span.length, 1};
    }
    std::shared_ptr<const std::string> kept = std::move(lines_.buffers[largest]);
    lines_.buffers.clear();
    lines_.buffers.push_back(std::move(kept));
    lines_.buffers.push_back(std::make_shared<const std::string>(std::move(moved)));
}

// The blocks from the one before the change (whose break recordBreaksOfNewBlocks
// may have moved) to the last one the change reached are stale; the blocks
// after the change are the same lines as before, only further down.
void DiaryEditor::markLinesChanged(int position, int charsAdded)
{
    const QTextDocument* doc = document();
    QTextBlock first = doc->findBlock(position);
    if (!first.isValid())
        first = doc->lastBlock();
    if (first.previous().isValid())
        first = first.previous();
    QTextBlock last = doc->findBlock(position + charsAdded);
    if (!last.isValid())
        last = doc->lastBlock();

    std::vector<pagewren::SharedText::Span>& spans = lines_.spans;
    const auto blocks = static_cast<std::size_t>(doc->blockCount());
    const auto from = static_cast<std::size_t>(first.blockNumber());
    const auto newEnd = static_cast<std::size_t>(last.blockNumber()) + 1;
    const std::size_t after = blocks - newEnd;
    if (newEnd <= from || after > spans.size() || spans.size() - after < from ||
        (from == 0 && after == 0)) {
        forgetLineBytes(); // the whole text changed
        return;
    }
    const std::size_t oldEnd = spans.size() - after;
    const std::size_t oldCount = oldEnd - from;
    const std::size_t newCount = newEnd - from;
    const auto at = [&](std::size_t index) {
        return spans.begin() + static_cast<std::ptrdiff_t>(index);
    };
    if (newCount > oldCount)
        spans.insert(at(oldEnd), newCount - oldCount, kStaleSpan);
    else
        spans.erase(at(from + newCount), at(oldEnd));
    std::fill(at(from), at(newEnd), kStaleSpan);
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
    markLinesChanged(position, charsAdded);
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
//
// Alt with a key that nothing here is bound to types nothing: Qt would insert
// the letter, and a missed shortcut would leave a stray letter in the entry.
// AltGr is typing: on X11 it arrives as a group switch, elsewhere as Ctrl
// with Alt, and both keep their text (@ on German keyboards, ą on Polish ones).
void DiaryEditor::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((modifiers & Qt::AltModifier) &&
        !(modifiers & (Qt::ControlModifier | Qt::GroupSwitchModifier)) &&
        !event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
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
    // A paste's data belongs to the clipboard, which asks the owning program
    // for it at every look and may drop it meanwhile: an owner that answers
    // one request and quits leaves `source` dangling after the first. So it
    // is asked once, for its text (all a plain-text editor inserts), and
    // only our own copy goes further.
    if (source == nullptr)
        return;
    QString text = source->text();
    if (text.isEmpty())
        return;
    // Decided before the text arrives, so that it is laid out only once.
    if (hasLongRunWithoutBlank(text))
        setWrapAnywhere(true);
    text.replace(QChar::LineSeparator, u'\n');
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}

void DiaryEditor::setFooter(QWidget* footer)
{
    footer_ = footer;
    footer_->setParent(this);
    footer_->installEventFilter(this);
    layOutFooter();
}

void DiaryEditor::addContextAction(QAction* action)
{
    contextActions_.append(action);
}

// Sets the actions added after it apart from those before it in the menu.
void DiaryEditor::addContextSeparator()
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    contextActions_.append(separator);
}

bool DiaryEditor::selectFirstMatch(const pagewren::TextQuery& query)
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QByteArray line = block.text().toUtf8();
        const std::optional<pagewren::LineMatch> match =
            query.findIn(std::string_view(line.constData(), std::size_t(line.size())));
        if (!match)
            continue;
        // Byte offsets in the line's UTF-8, counted again in the editor's units.
        const auto start =
            static_cast<qsizetype>(match->line.data() - line.constData()) + qsizetype(match->start);
        const qsizetype before = QString::fromUtf8(line.constData(), start).size();
        const qsizetype length =
            QString::fromUtf8(line.constData() + start, qsizetype(match->length)).size();
        QTextCursor cursor(document());
        cursor.setPosition(block.position() + int(before));
        cursor.setPosition(block.position() + int(before + length), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        // In the middle, with the lines around it, not at the bottom edge.
        centerCursor();
        return true;
    }
    return false;
}

void DiaryEditor::setPaintHook(
    std::function<void(QPainter&, const QRect&, const QTextBlock&, QPointF)> hook)
{
    paintHook_ = std::move(hook);
}

void DiaryEditor::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (paintHook_) {
        QPainter painter(viewport());
        paintHook_(painter, event->rect(), firstVisibleBlock(), contentOffset());
    }
}

void DiaryEditor::setContextMenuHook(std::function<void(QMenu&, const QPoint&)> hook)
{
    contextMenuHook_ = std::move(hook);
}

void DiaryEditor::layOutFooter()
{
    if (!footer_)
        return;
    // As wide as the text area: the scroll bar keeps the whole height. A
    // footer whose text wraps is as high as its text needs at that width.
    const int width = viewport()->width();
    int height = 0;
    if (!footer_->isHidden()) {
        height = footer_->hasHeightForWidth() ? footer_->heightForWidth(width)
                                              : footer_->sizeHint().height();
        height = std::max(height, footer_->minimumSizeHint().height());
    }
    if (viewportMargins().bottom() != height)
        setViewportMargins(0, 0, 0, height);
    const QRect text = viewport()->geometry();
    footer_->setGeometry(text.left(), text.bottom() + 1, text.width(), height);
}

void DiaryEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    layOutFooter();
}

bool DiaryEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == footer_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
         event->type() == QEvent::LayoutRequest))
        layOutFooter();
    return QPlainTextEdit::eventFilter(watched, event);
}

void DiaryEditor::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!contextActions_.isEmpty()) {
        menu->addSeparator();
        menu->addActions(contextActions_);
    }
    if (contextMenuHook_)
        contextMenuHook_(*menu, event->pos());
    menu->exec(event->globalPos());
}

void DiaryEditor::replaceEntryText(const std::string& utf8)
{
    const LoadedLines lines = linesOf(utf8);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // An insert splits a CR LF into two lines: every break goes in as LF,
    // and the kinds linesOf found are put back on the lines afterwards.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    setTextCursor(cursor);
    if (lines.kinds.size() != static_cast<std::size_t>(document()->blockCount()))
        return; // split otherwise than linesOf saw: the breaks stay typed ones
    auto kind = lines.kinds.cbegin();
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        block.setUserState(int{*kind++});
}
