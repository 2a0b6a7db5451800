#pragma once

#include "storage/entry_path.h"
#include "storage/entry_versions.h"
#include "ui/windows/side_window.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The "Earlier versions" window: the versions kept of one day, newest first,
// with when each was saved, its size and its first line; the chosen one shown
// read-only; Restore hands its text to the main window as unsaved text, so
// the entry file changes only when the user saves. Not modal; one instance.
//
// Threading: UI thread only. Listing and reading run on it: a day holds a
// bounded number of versions, each one entry's size.
class VersionsWindow final : public pagewren::SideWindow {
    Q_OBJECT
public:
    // What the window needs of the main window; all must outlive the window.
    struct MainWindow {
        std::function<std::string()> diaryFolder;
        // Puts the text into the editor of `day` as unsaved text and brings
        // the main window forward; may throw FileError.
        std::function<void(pagewren::EntryDate day, const std::string& text)> restore;
    };

    static constexpr int kClientWidth = 640;
    static constexpr int kClientHeight = 400;
    enum Column { SavedColumn, SizeColumn, FirstLineColumn };

    explicit VersionsWindow(MainWindow mainWindow, QWidget* parent = nullptr);

    // Lists the versions of `day`, selects the newest and shows the window
    // centred (or raises it).
    void openForDay(pagewren::EntryDate day);
    // Hands the chosen version to the main window; without one, does nothing.
    void restoreChosen();

    // "1 byte", "532 bytes", "12.4 KB", "3.1 MB".
    static QString sizeText(std::int64_t bytes);

private:
    void createControls();
    void applyDesignedGeometry();
    void connectHandlers();
    void layOut() override;
    void listVersions();
    void showChosen();

    // The controls carry these names as their objectNames too.
    QLabel* dayLabel = nullptr;
    QTreeWidget* versionList = nullptr;
    QPlainTextEdit* versionText = nullptr;
    QPushButton* restoreButton = nullptr;

    MainWindow mainWindow_;
    pagewren::EntryDate day_;
    std::vector<pagewren::EntryVersion> versions_;
    std::string shownText_;
};
