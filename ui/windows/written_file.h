#pragma once

#include <QString>

class QFontMetrics;

// How the diary ends a job that wrote a file for the user (an export, a print
// to a file): it says where the file went and offers to open its folder.
namespace pagewren {

// "<done> <file name>" and "in <folder>", each line shortened in its middle
// to `width` pixels where it is longer.
QString whereWrittenText(const QString& done, const QString& path, const QFontMetrics& metrics,
                         int width);

// The user's documents folder (XDG), or the home folder where it has none:
// where files made for the user are offered to go first.
QString documentsFolder();

// Asks the desktop to show the folder that holds `path` in its file manager.
void openFolderOf(const QString& path);

} // namespace pagewren
