#pragma once

#include "storage/entry_path.h"
#include "text/shared_text.h"
#include "ui/background_runner.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class DiaryEditor;
class QPrinter;
class QPushButton;
class QTextDocument;
class QWidget;

// The help beside the writing itself: printing the day, spelling, and the
// word count in the Save button's tooltip, brought up to date after a pause
// in typing. Every call runs on the UI thread; the parts must outlive it.
// After a pause the words are counted on a thread of its own, from the
// editor's pieces (a 50 MB entry takes tens of milliseconds to count).
class WritingHelp final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget* window = nullptr;
        DiaryEditor* editor = nullptr;
        QPushButton* saveButton = nullptr;
        // The selected day and the editor's text, as a save writes it.
        std::function<pagewren::EntryDate()> day;
        std::function<std::string()> text;
        // The same text as shared pieces, which another thread may read.
        std::function<pagewren::SharedText()> snapshot;
    };

    explicit WritingHelp(Parts parts, QObject* parent = nullptr);

    // The text changed: the count follows after a pause, counted off the UI
    // thread.
    void textChanged();
    // Counts now, on this thread (a loaded text, whose count shows with it);
    // a count still running for an earlier text is dropped.
    void updateWordCount();
    // The selected day as the editor shows it: its date as the heading, then the text.
    std::unique_ptr<QTextDocument> dayDocument() const;
    // Through the print dialog. Printing to a file writes the PDF as the
    // export does (atomically, for the user alone) and then says where it
    // went, with a way to open its folder.
    void printDay();

    // The print dialog: fills in `printer` and says whether to print. The
    // default is Qt's dialog; tests answer themselves.
    using PrintDialog = std::function<bool(QPrinter& printer)>;
    void setPrintDialog(PrintDialog dialog);
    // Where a print to a file went; the default is a message box with "Open
    // folder". Tests look for themselves.
    void setPrintedToFileNotice(std::function<void(const QString& path)> notice);

private:
    void tellPrintedToFile(const QString& path);
    void countInBackground();
    void showWordCount(std::size_t words);

    Parts parts_;
    QTimer wordCountPause_;
    // The count after a pause; a newer text's count drops an older one's.
    pagewren::BackgroundRunner counting_;
    PrintDialog printDialog_;
    std::function<void(const QString&)> printedToFileNotice_;
};
