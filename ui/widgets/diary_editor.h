#pragma once

#include "storage/entry_search.h"
#include "text/shared_text.h"

#include <QPlainTextEdit>

#include <functional>
#include <string>
#include <string_view>

class QTimer;

// The entry editor. Qt's document forgets which line break ended each line;
// this editor remembers it, so a loaded entry is saved back with its own
// breaks, and every break the user types or pastes becomes CR LF.
//
// Each block's userState holds the kind of the break that ends it (see
// BreakKind in the .cpp). Qt gives a block created by a split the state -1 and
// leaves the split block's state on the first part; after every change the
// editor moves that state to the last part of the split and marks the breaks
// in front of it as typed (CR LF). Only the blocks in the changed range are
// visited, so a keystroke costs the same in a short entry and a 10 MB one.
// Undo puts a deleted break back as CR LF: Qt recreates the line without
// any state, so its kind is not known any more.
//
// For keeping a large text often (drafts), the editor also keeps the UTF-8
// of each line: the loaded bytes as long as a line is untouched, and lines
// the user changed encoded again only when a snapshot is asked for. So a
// snapshot of a 10 MB entry after a one-line edit encodes that line and
// copies a list of pieces, instead of collecting the whole document.
//
// Lines wrap at word boundaries, but an entry with a very long run of
// characters without a blank (no-break spaces are none) wraps anywhere: Qt's
// word wrapping looks for the end of the word on every line it breaks inside
// that word, so laying out one unbroken line takes time in the square of its
// length (a 1 MB line would take minutes). The choice is made at each load
// and switches to "anywhere" when an edit brings such a run; it never changes
// the text.
class DiaryEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DiaryEditor(QWidget* parent = nullptr);

    // Replaces the whole text with a loaded entry (valid UTF-8); LF, CR LF and
    // lone CR each end a line and are remembered per line. Clears the undo
    // history: the load itself cannot be undone. Keeps the string as the
    // bytes of the lines the user has not changed.
    void setEntryText(std::string utf8);
    // Replaces the whole text with `utf8` (valid UTF-8) as one edit the user
    // can undo; each line keeps the break it ends with in `utf8`, as a load's
    // lines do.
    void replaceEntryText(const std::string& utf8);

    // The whole text as UTF-8 with every line break in its kind, collected
    // from the document itself.
    std::string entryText() const;
    // The same bytes as entryText(), as shared pieces that another thread may
    // join; costs the encoding of the lines changed since the last snapshot.
    pagewren::SharedText entrySnapshot();
    // The same bytes again, joined from those pieces: for a large entry the
    // cheaper way to its whole text (one copy of the kept bytes).
    std::string joinedText();

    // A one-line bar along the bottom edge, inside the frame: while it is
    // shown the text area ends above it, so it never covers a line. The
    // editor takes it as its child.
    void setFooter(QWidget* footer);
    // Actions listed after the usual ones in the context menu; not owned.
    void addContextAction(QAction* action);
    void addContextSeparator();
    // Lets one helper add entries for the place clicked (spelling) to the
    // context menu before it shows; `position` is in viewport coordinates.
    void setContextMenuHook(std::function<void(QMenu& menu, const QPoint& position)> hook);
    // Lets one helper draw over the text after it is painted (spelling
    // marks): `area` is what is being painted, `first` the first line in
    // view and `offset` its top left, in viewport coordinates.
    void setPaintHook(std::function<void(QPainter& painter, const QRect& area,
                                         const QTextBlock& first, QPointF offset)>
                          hook);

    // Selects the first match of `query` (as a search finds it) and scrolls
    // it to the middle of the view (as far as the text allows); false, with
    // the cursor left alone, when there is none.
    bool selectFirstMatch(const pagewren::TextQuery& query);

    // After a large text left the editor (another entry loaded over it, or
    // the user deleted it) or was loaded into it, the memory freed on the way
    // is handed back to the system once the editor has been left alone for a
    // moment: the C library would keep most of it for the rest of the
    // session. True from such a change until that happened.
    bool freedMemoryReturnPending() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recordBreaksOfNewBlocks(int position, int charsRemoved, int charsAdded);
    void wrapAnywhereIfLongRunIn(int position, int charsAdded);
    void setWrapAnywhere(bool anywhere);
    void layOutFooter();
    void markLinesChanged(int position, int charsAdded);
    bool encodeChangedLines();
    void forgetLineBytes();
    void compactLineBytes();
    void returnFreedMemorySoon(int position, int charsRemoved, int charsAdded);

    bool loading_ = false;
    // One span per block, in order: the block's bytes with the break that
    // ends it, or a stale span for a block changed since the last snapshot.
    pagewren::SharedText lines_;
    QTimer* freedMemoryReturn_ = nullptr;
    QWidget* footer_ = nullptr;
    QList<QAction*> contextActions_;
    std::function<void(QMenu&, const QPoint&)> contextMenuHook_;
    std::function<void(QPainter&, const QRect&, const QTextBlock&, QPointF)> paintHook_;
};
