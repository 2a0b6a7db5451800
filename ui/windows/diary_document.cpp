#include "ui/windows/diary_document.h"

#include "day/translated.h"

#include <QCoreApplication>
#include <QDate>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <exception>
#include <string_view>

namespace pagewren {

namespace {

// `first`: nothing comes before it in the whole document; `atStart`: the
// cursor stands in the empty first block of the document being made.
void insertHeading(QTextCursor& cursor, const QString& text, int level, bool first, bool atStart)
{
    QTextBlockFormat block;
    block.setHeadingLevel(level);
    block.setTopMargin(first ? 0 : (level == 1 ? 0 : 18));
    block.setBottomMargin(6);
    // A day's heading never stands alone at the foot of a page.
    block.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    QTextCharFormat chars;
    chars.setFontWeight(QFont::Bold);
    chars.setFontPointSize(level == 1 ? 18 : 13);
    if (atStart)
        cursor.setBlockFormat(block);
    else
        cursor.insertBlock(block);
    cursor.setCharFormat(chars);
    cursor.insertText(text);
}

} // namespace

namespace {

QString localDay(EntryDate date, const char* format)
{
    return uiLocale().toString(QDate(date.year, date.month, date.day),
                               QCoreApplication::translate("DiaryDocument", format));
}

} // namespace

std::string localDateHeading(EntryDate date)
{
    if (uiLanguage() == QStringLiteral("en"))
        return dateHeading(date);
    return localDay(date, QT_TRANSLATE_NOOP("DiaryDocument", "dddd, d MMMM yyyy")).toStdString();
}

QString localDocumentTitle(EntryDate from, EntryDate to)
{
    if (uiLanguage() == QStringLiteral("en"))
        return QString::fromStdString(documentTitle(from, to));
    const char* format = QT_TRANSLATE_NOOP("DiaryDocument", "d MMMM yyyy");
    if (from == to)
        return QCoreApplication::translate("DiaryDocument", "Diary, %1")
            .arg(localDay(from, format));
    return QCoreApplication::translate("DiaryDocument", "Diary, %1 to %2")
        .arg(localDay(from, format), localDay(to, format));
}

namespace {

std::unique_ptr<QTextDocument> emptyDocument(const QString& title)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    // A book's reading size, whatever size the screen's font has.
    QFont font = document->defaultFont();
    font.setPointSize(11);
    document->setDefaultFont(font);
    document->setMetaInformation(QTextDocument::DocumentTitle, title);
    return document;
}

// The day's heading and its text at `cursor`; `first` and `atStart` as for
// insertHeading.
void insertDay(QTextCursor& cursor, const DatedText& entry, bool first, bool atStart)
{
    insertHeading(cursor, QString::fromStdString(localDateHeading(entry.date)), 2, first, atStart);
    // Every kind of break ends a paragraph; a paragraph per line keeps
    // empty lines as they were typed.
    QString text = QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QTextCharFormat plain;
    const QTextBlockFormat body;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        cursor.insertBlock(body, plain);
        cursor.insertText(text.mid(start, end < 0 ? -1 : end - start));
        if (end < 0)
            break;
        start = end + 1;
    }
}

} // namespace

std::unique_ptr<QTextDocument> diaryDocument(const std::vector<DatedText>& entries,
                                             const QString& title)
{
    auto document = emptyDocument(title);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    bool first = true;
    if (!title.isEmpty()) {
        insertHeading(cursor, title, 1, first, first);
        first = false;
    }
    for (const DatedText& entry : entries) {
        insertDay(cursor, entry, first, first);
        first = false;
    }
    cursor.endEditBlock();
    return document;
}

QPageSize::PageSizeId paperSize()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                      : QPageSize::A4;
}

// ---- pages ----

PageFlow::PageFlow(QPagedPaintDevice& device) : device_(device)
{
    // 2 cm on every side; the page number stands in the bottom margin.
    const qreal marginX = device.logicalDpiX() * 2 / 2.54;
    const qreal marginY = device.logicalDpiY() * 2 / 2.54;
    body_ = QRectF(marginX, marginY, device.width() - 2 * marginX, device.height() - 2 * marginY);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device))
        painter_.reset(); // nothing can be drawn: every call does nothing
}

PageFlow::~PageFlow()
{
    if (painter_ && !finished_)
        painter_->end();
}

void PageFlow::add(QTextDocument& part)
{
    if (!painter_ || finished_)
        return;
    part.documentLayout()->setPaintDevice(&device_);
    part.setDocumentMargin(0);
    part.setTextWidth(body_.width());
    // Lays the whole part out now, so that every line below has its place.
    (void)part.documentLayout()->documentSize();

    // Each line's top and bottom in the part, and the bottom that must fit
    // with it: a heading's last line needs the line after it on the same page.
    struct Line {
        qreal top;
        qreal bottom;
        qreal keepTo;
        QTextBlock block;
        int number; // in its block
    };
    std::vector<Line> lines;
    for (QTextBlock block = part.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const qreal y = layout->position().y();
        const bool heading = block.blockFormat().headingLevel() > 0;
        // The heading before this block keeps to its first line.
        if (!lines.empty() && lines.back().keepTo < 0 && layout->lineCount() > 0)
            lines.back().keepTo = y + layout->lineAt(0).y() + layout->lineAt(0).height();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = y + line.y();
            const qreal bottom = top + line.height();
            const bool keeps = heading && i == layout->lineCount() - 1;
            lines.push_back({top, bottom, keeps ? -1 : bottom, block, i});
        }
    }
    if (lines.empty())
        return;
    for (Line& line : lines) {
        if (line.keepTo < 0)
            line.keepTo = line.bottom;
    }

    // At the top of a page the gap above the first line is left out.
    qreal sliceStart = used_ == 0 ? lines.front().top : 0;
    std::size_t sliceFirst = 0;
    // Draws lines [sliceFirst, end) where the page's text has got to. Only
    // those lines are drawn, not whole paragraphs clipped to the page: a
    // paragraph across two pages must not hide its other part in each.
    auto drawSlice = [&](std::size_t end, qreal to) {
        painter_->save();
        painter_->setPen(Qt::black);
        painter_->translate(body_.left(), body_.top() + used_ - sliceStart);
        for (std::size_t i = sliceFirst; i < end; ++i) {
            const QTextLayout* layout = lines[i].block.layout();
            layout->lineAt(lines[i].number).draw(painter_.get(), layout->position());
        }
        painter_->restore();
        used_ += to - sliceStart;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const bool pageHasText = used_ > 0 || i > sliceFirst;
        if (used_ + (line.keepTo - sliceStart) > body_.height() && pageHasText) {
            drawSlice(i, line.top);
            endPage();
            device_.newPage();
            ++page_;
            used_ = 0;
            sliceStart = line.top;
            sliceFirst = i;
        }
    }
    drawSlice(lines.size(), lines.back().bottom);
}

void PageFlow::endPage()
{
    painter_->save();
    QFont font = painter_->font();
    font.setPointSize(11);
    painter_->setFont(font);
    const QRectF foot(body_.left(), body_.bottom(), body_.width(),
                      device_.height() - body_.bottom());
    painter_->drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QString::number(page_));
    painter_->restore();
}

void PageFlow::finish()
{
    if (!painter_ || finished_)
        return;
    endPage();
    painter_->end();
    finished_ = true;
}

namespace {

void setUpPdf(QPdfWriter& writer, const QString& title, const QPageSize& pageSize)
{
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Pagewren"));
    writer.setPageSize(pageSize);
    // The margins are PageFlow's.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Passes what is written on to a sink. A sink's exception cannot travel
// through the PDF writer: it is kept, the writing stops, and the maker
// throws it again.
class SinkDevice final : public QIODevice {
public:
    explicit SinkDevice(PieceSink out) : out_(std::move(out)) { open(QIODevice::WriteOnly); }
    void throwFailure() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (failure_)
            return -1;
        try {
            out_(std::string_view(data, std::size_t(size)));
        } catch (...) {
            failure_ = std::current_exception();
            return -1;
        }
        return size;
    }

private:
    PieceSink out_;
    std::exception_ptr failure_;
};

} // namespace

QByteArray pdfOf(QTextDocument& document, const QString& title, const std::atomic<bool>* cancel,
                 const QPageSize& pageSize)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setUpPdf(writer, title, pageSize);
        if (cancel && cancel->load())
            return {};
        PageFlow flow(writer);
        flow.add(document);
        flow.finish();
    }
    buffer.close();
    return bytes;
}

void printDocument(QTextDocument& document, QPagedPaintDevice& printer)
{
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    PageFlow flow(printer);
    flow.add(document);
    flow.finish();
}

struct PdfMaker::Output {
    SinkDevice device;
    QPdfWriter writer;
    std::unique_ptr<PageFlow> flow;

    Output(PieceSink out, const QString& title, const QPageSize& pageSize)
        : device(std::move(out)), writer(&device)
    {
        setUpPdf(writer, title, pageSize);
        flow = std::make_unique<PageFlow>(writer);
    }
};

PdfMaker::PdfMaker(PieceSink out, const QString& title, const QPageSize& pageSize)
    : output_(std::make_unique<Output>(std::move(out), title, pageSize)), title_(title)
{
}

PdfMaker::~PdfMaker()
{
    // The painting ends before the writer and its device go.
    output_->flow.reset();
}

void PdfMaker::add(const DatedText& entry)
{
    // Short days are laid out a few together, which costs far less than a
    // document each; a long one goes out on its own at once.
    bool atStart = false;
    if (!pending_) {
        pending_ = emptyDocument(QString());
        atStart = true;
    }
    QTextCursor cursor(pending_.get());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (first_ && !title_.isEmpty()) {
        insertHeading(cursor, title_, 1, true, atStart);
        first_ = false;
        atStart = false;
    }
    insertDay(cursor, entry, first_, atStart);
    cursor.endEditBlock();
    first_ = false;
    pendingBytes_ += entry.text.size();
    if (pendingBytes_ >= kPendingBytes)
        flushPending();
}

void PdfMaker::flushPending()
{
    if (!pending_)
        return;
    output_->flow->add(*pending_);
    pending_.reset();
    pendingBytes_ = 0;
    output_->device.throwFailure();
}

void PdfMaker::finish()
{
    flushPending();
    output_->flow->finish();
    output_->device.throwFailure();
}

} // namespace pagewren
