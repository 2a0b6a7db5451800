#pragma once

#include "storage/entry_path.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class DiaryEditor;
class QPushButton;
class QTextDocument;
class QWidget;

// The help beside the writing itself: Export and Print in the editor's
// context menu (listed with their keys; the keys reach the main window's own
// key handling), spelling, and the word count in the Save button's tooltip,
// brought up to date after a pause in typing. Every call runs on the UI
// thread; the parts must outlive it.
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
        // What the Export and Print entries run.
        std::function<void()> openExport;
        std::function<void()> print;
    };

    explicit WritingHelp(Parts parts, QObject* parent = nullptr);

    // The text changed: the count follows after a pause.
    void textChanged();
    void updateWordCount();
    // The selected day as the editor shows it: its date as the heading, then the text.
    std::unique_ptr<QTextDocument> dayDocument() const;
    // Through the print dialog.
    void printDay();

private:
    void exportClicked();
    void printClicked();

    Parts parts_;
    QTimer wordCountPause_;
};
