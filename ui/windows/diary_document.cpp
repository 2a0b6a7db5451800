/*
 * Builds a diary as a QTextDocument and turns such a document into PDF bytes. The title and the
 * day headings go through one helper, which has to know whether it writes the document's first
 * block. Dates take storage's wording under English and otherwise a translated format put through
 * uiLocale. Drawing is a separate step on a finished document, so the layout does not depend on
 * the PDF writer.
 */
#include "ui/windows/diary_document.h"

#include "day/translated.h"

#include <QCoreApplication>
#include <QDate>

#include <QBuffer>
#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace pagewren {

namespace {

// A new QTextDocument already holds one empty block. The `first` heading formats that block and a
// later one adds its own; otherwise the page would begin with an empty line.
void insertHeading(QTextCursor& cursor, const QString& text, int level, bool first)
{
    QTextBlockFormat block;
    block.setHeadingLevel(level);
    // Only a day's heading with something before it gets the 18 of space above.
    block.setTopMargin(first ? 0 : (level == 1 ? 0 : 18));
    block.setBottomMargin(6);
    // A day's heading never stands alone at the foot of a page.
    block.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    QTextCharFormat chars;
    chars.setFontWeight(QFont::Bold);
    chars.setFontPointSize(level == 1 ? 18 : 13);
    if (first)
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
    // QT_TRANSLATE_NOOP only marks the literal for extraction; localDay looks it up at run time,
    // so both must name the same context.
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

std::unique_ptr<QTextDocument> diaryDocument(const std::vector<DatedText>& entries,
                                             const QString& title)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    // A book's reading size, whatever size the screen's font has.
    QFont font = document->defaultFont();
    font.setPointSize(11);
    document->setDefaultFont(font);
    document->setMetaInformation(QTextDocument::DocumentTitle, title);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    bool first = true;
    if (!title.isEmpty()) {
        insertHeading(cursor, title, 1, first);
        first = false;
    }
    // Both formats are empty and go with each new text block; without them the text would take
    // over the heading's level and bold type.
    const QTextCharFormat plain;
    const QTextBlockFormat body;
    for (const DatedText& entry : entries) {
        insertHeading(cursor, QString::fromStdString(localDateHeading(entry.date)), 2, first);
        first = false;
        // Every kind of break ends a paragraph; a paragraph per line keeps
        // empty lines as they were typed.
        QString text = QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size()));
        // The pair goes first: "a\r\nb" then gives two lines, while replacing a lone \r first
        // would give "a", "" and "b".
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        // An empty text still splits into one empty line, so its day keeps one empty paragraph.
        const QStringList lines = text.split(u'\n');
        for (const QString& line : lines) {
            cursor.insertBlock(body, plain);
            cursor.insertText(line);
        }
    }
    cursor.endEditBlock();
    return document;
}

QPageSize::PageSizeId paperSize()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                      : QPageSize::A4;
}

QByteArray pdfOf(QTextDocument& document, const QString& title, const std::atomic<bool>* cancel,
                 const QPageSize& pageSize)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is closed, while its device is
        // still open.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Pagewren"));
        writer.setPageSize(pageSize);
        // QTextDocument::print puts its own margin of 2 cm inside the page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        if (cancel && cancel->load())
            return {};
        document.print(&writer);
    }
    buffer.close();
    return bytes;
}

} // namespace pagewren
