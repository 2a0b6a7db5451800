#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

// The entry editor. Qt's document forgets which line break ended each line;
// this editor remembers it, so a loaded entry is saved back with its own
// breaks, and every break the user types or pastes becomes CR LF.
class DiaryEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DiaryEditor(QWidget* parent = nullptr);

    // Replaces the whole text with a loaded entry (valid UTF-8); LF, CR LF and
    // lone CR each end a line and are remembered per line.
    void setEntryText(std::string_view utf8);

    // The whole text as UTF-8 with every line break in its kind.
    std::string entryText() const;
};
