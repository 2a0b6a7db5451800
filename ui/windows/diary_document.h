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

// The bytes of a PDF of `document` on `pageSize`, with page numbers. Returns
// an empty array when `cancel` was set before the pages were drawn.
QByteArray pdfOf(QTextDocument& document, const QString& title,
                 const std::atomic<bool>* cancel = nullptr,
                 const QPageSize& pageSize = QPageSize(paperSize()));

} // namespace pagewren
