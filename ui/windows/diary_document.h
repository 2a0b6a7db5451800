#pragma once

// Days laid out as pages: what the PDF export writes and what printing
// prints. Each day stands under its date as a heading, in date order.
//
// Threading: these build their own QTextDocument and paint device and touch
// no widget, so the export runs them on its worker thread; each call uses
// only what it is given.

#include "storage/entry_export.h"

#include <QByteArray>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace pagewren {

// A day's heading in the language of the windows: storage's own
// dateHeading under English ("Monday, 5 October 2026"), else the day and
// month names of the locale in the order its translators chose.
std::string localDateHeading(EntryDate date);

// The document's title, likewise ("Diary, 5 October 2026 to 9 October 2026").
QString localDocumentTitle(EntryDate from, EntryDate to);

// The document of `entries`: `title` first as the document's heading when it
// is not empty, then each day's heading (localDateHeading) and its text, one
// paragraph per line of the text.
std::unique_ptr<QTextDocument> diaryDocument(const std::vector<DatedText>& entries,
                                             const QString& title);

// The one paper size of the PDF export and of printing: Letter where the
// locale measures in US units, A4 everywhere else.
QPageSize::PageSizeId paperSize();

// Lays documents out one after another on the pages of a printer or PDF
// writer, as they come: each goes on below the one before, a line that does
// not fit starts a new page, and a heading never stands alone at the foot of
// a page. The pages have a margin of 2 cm and their numbers at the foot. Only
// the page being drawn is held, so a long run of days is laid out a day at a
// time. `device` must stay open until finish().
class PageFlow {
public:
    explicit PageFlow(QPagedPaintDevice& device);
    ~PageFlow();
    PageFlow(const PageFlow&) = delete;
    PageFlow& operator=(const PageFlow&) = delete;

    // Lays out `part` (its page size and paint device change) and draws it.
    void add(QTextDocument& part);
    // Numbers the last page and ends the painting.
    void finish();
    int pages() const { return page_; }

private:
    void endPage();

    QPagedPaintDevice& device_;
    std::unique_ptr<QPainter> painter_;
    QRectF body_;
    qreal used_ = 0; // of the current page's body
    int page_ = 1;
    bool finished_ = false;
};

// The bytes of a PDF of `document` on `pageSize`, laid out by PageFlow.
// Returns an empty array when `cancel` was set before the pages were drawn.
QByteArray pdfOf(QTextDocument& document, const QString& title,
                 const std::atomic<bool>* cancel = nullptr,
                 const QPageSize& pageSize = QPageSize(paperSize()));

// Prints `document` on `printer` as the PDF export lays it out.
void printDocument(QTextDocument& document, QPagedPaintDevice& printer);

// The PDF export's maker: days as they come, laid out and drawn on the
// pages that follow the day before, the PDF's bytes passed on to `out` page
// by page. Days are held only until kPendingBytes of text are waiting (short
// days are laid out together), so it holds at most the largest day and that
// much more. `title` heads the first page.
class PdfMaker final : public DocumentMaker {
public:
    PdfMaker(PieceSink out, const QString& title,
             const QPageSize& pageSize = QPageSize(paperSize()));
    ~PdfMaker() override;
    void add(const DatedText& entry) override;
    void finish() override;

    static constexpr std::size_t kPendingBytes = 16 * 1024;

private:
    void flushPending();

    struct Output;
    std::unique_ptr<Output> output_;
    QString title_;
    bool first_ = true;
    std::unique_ptr<QTextDocument> pending_; // the days not laid out yet
    std::size_t pendingBytes_ = 0;
};

} // namespace pagewren
