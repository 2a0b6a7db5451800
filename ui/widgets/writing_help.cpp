#include "ui/widgets/writing_help.h"

#include "storage/entry_export.h"
#include "storage/side_settings.h"
#include "ui/handler_guard.h"
#include "ui/widgets/diary_editor.h"
#include "ui/widgets/spell_checker.h"
#include "ui/windows/diary_document.h"
#include "ui/windows/written_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextDocument>

WritingHelp::WritingHelp(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts))
{
    // The language chosen in an earlier run, else the system's.
    auto* spelling = new pagewren::SpellChecker( // the editor's child
        *parts_.editor,
        QString::fromStdString(pagewren::readSideValue(pagewren::kSpellingLanguageFileName)));
    spelling->setLanguageChosenHook([](const QString& language) {
        pagewren::writeSideValue(pagewren::kSpellingLanguageFileName, language.toStdString());
    });

    printDialog_ = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, parts_.window);
        dialog.setWindowTitle(tr("Print"));
        return dialog.exec() == QDialog::Accepted;
    };
    printedToFileNotice_ = [this](const QString& path) { tellPrintedToFile(path); };

    // Counting a long entry on every key would slow typing down.
    wordCountPause_.setSingleShot(true);
    wordCountPause_.setInterval(500);
    connect(&wordCountPause_, &QTimer::timeout, this,
            pagewren::guarded(this, &WritingHelp::countInBackground));
}

void WritingHelp::textChanged()
{
    wordCountPause_.start();
}

void WritingHelp::updateWordCount()
{
    wordCountPause_.stop();
    counting_.cancel(); // a count of an earlier text would show after this one
    const pagewren::SharedText text = parts_.snapshot();
    showWordCount(pagewren::countWords(text.runs()));
}

// The UI thread only takes the snapshot (the lines changed since the last
// one are encoded, the list of pieces copied); the runner's thread counts.
void WritingHelp::countInBackground()
{
    const auto text = std::make_shared<const pagewren::SharedText>(parts_.snapshot());
    const bool started = counting_.start([this, text](pagewren::BackgroundRunner::Job& job) {
        const std::size_t words = pagewren::countWords(text->runs());
        job.deliver([this, words] { showWordCount(words); });
    });
    if (!started) // no thread to be had: counted here, as on a load
        showWordCount(pagewren::countWords(text->runs()));
}

void WritingHelp::showWordCount(std::size_t words)
{
    const QString count =
        words == 1 ? tr("1 word") : tr("%1 words").arg(QLocale().toString(qulonglong(words)));
    parts_.saveButton->setToolTip(tr("Save (Ctrl+S): %1").arg(count));
}

std::unique_ptr<QTextDocument> WritingHelp::dayDocument() const
{
    return pagewren::diaryDocument({{parts_.day(), parts_.text()}}, QString());
}

void WritingHelp::setPrintDialog(PrintDialog dialog)
{
    printDialog_ = std::move(dialog);
}

void WritingHelp::setPrintedToFileNotice(std::function<void(const QString&)> notice)
{
    printedToFileNotice_ = std::move(notice);
}

void WritingHelp::printDay()
{
    QPrinter printer;
    const QString title = QString::fromStdString(pagewren::localDateHeading(parts_.day()));
    printer.setDocName(title);
    printer.setPageSize(QPageSize(pagewren::paperSize()));
    // Printing to a file starts in the documents folder, not wherever the
    // diary happens to run. Naming the file makes the dialog offer the file
    // first, so a printer of the system's takes that place back.
    const QString fileName = QString::fromStdString(pagewren::entryFileName(parts_.day()));
    printer.setOutputFileName(
        QDir(pagewren::documentsFolder())
            .filePath(QFileInfo(fileName).completeBaseName() + QLatin1String(".pdf")));
    if (!QPrinterInfo::defaultPrinter().isNull())
        printer.setOutputFormat(QPrinter::NativeFormat);
    if (!printDialog_(printer))
        return;
    const QString target = printer.outputFileName();
    if (printer.outputFormat() == QPrinter::PdfFormat && !target.isEmpty()) {
        const QByteArray pdf =
            pagewren::pdfOf(*dayDocument(), title, nullptr, printer.pageLayout().pageSize());
        pagewren::writeDocument(QFile::encodeName(target).toStdString(),
                                std::string_view(pdf.constData(), std::size_t(pdf.size())));
        printedToFileNotice_(target);
        return;
    }
    dayDocument()->print(&printer);
}

void WritingHelp::tellPrintedToFile(const QString& path)
{
    QMessageBox box(
        QMessageBox::Information, tr("Print"),
        pagewren::whereWrittenText(tr("Printed to %1"), path, parts_.window->fontMetrics(), 480),
        QMessageBox::Ok, parts_.window);
    QPushButton* openFolder = box.addButton(tr("Open folder"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() == openFolder)
        pagewren::openFolderOf(path);
}
