/*
 * Words the message about a written file, picks the folder offered for new files, and opens a
 * file's folder on the desktop.
 */
#include "ui/windows/written_file.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStandardPaths>
#include <QUrl>

namespace pagewren {

// `done` must contain %1, where the file name goes: "Saved %1" with /home/u/a.txt gives "Saved
// a.txt" over "in /home/u".
QString whereWrittenText(const QString& done, const QString& path, const QFontMetrics& metrics,
                         int width)
{
    const QFileInfo file(path);
    const QString name = done.arg(file.fileName());
    const QString folder = QCoreApplication::translate("WrittenFile", "in %1")
                               .arg(QDir::toNativeSeparators(file.absolutePath()));
    return metrics.elidedText(name, Qt::ElideMiddle, width) + QLatin1Char('\n') +
           metrics.elidedText(folder, Qt::ElideMiddle, width);
}

QString documentsFolder()
{
    // Qt may name a folder that doesn't exist yet, hence the check on disk as well as for an empty
    // answer.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        return QDir::homePath();
    return folder;
}

void openFolderOf(const QString& path)
{
    // The desktop's file manager reports its own failures.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace pagewren
