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
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QTextDocument;

namespace pagewren {

// The document of `entries`: `title` first as the document's heading when it
// is not empty, then each day's heading (dateHeading) and its text, one
// paragraph per line of the text.
std::unique_ptr<QTextDocument> diaryDocument(const std::vector<DatedText>& entries,
                                             const QString& title);

// The one paper size of the PDF export and of printing: Letter where the
// locale measures in US units, A4 everywhere else.
QPageSize::PageSizeId paperSize();

// The bytes of a PDF of `document` on `pageSize`, with page numbers. Returns
// an empty array when `cancel` was set before the pages were drawn.
QByteArray pdfOf(QTextDocument& document, const QString& title,
                 const std::atomic<bool>* cancel = nullptr,
                 const QPageSize& pageSize = QPageSize(paperSize()));

} // namespace pagewren
