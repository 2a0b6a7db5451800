#include "ui/diary_editor.h"

// Scaffolding: break kinds are not tracked yet.
DiaryEditor::DiaryEditor(QWidget* parent) : QPlainTextEdit(parent) {}

void DiaryEditor::setEntryText(std::string_view utf8)
{
    setPlainText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string DiaryEditor::entryText() const
{
    return toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}
