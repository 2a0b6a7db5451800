#pragma once

#include "storage/app_settings.h"
#include "storage/draft_store.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QWidget;

// When the user settles on a new diary folder in the settings window (a
// folder chosen with Choose..., or the window closed after typing one) while
// the folder before it holds entries, offers to move them there (see
// moveDiary), to start empty there, or to leave things as they were (the
// folder goes back). Keystrokes in the folder field ask nothing.
//
// Threading: UI thread only. `window` and `settings` must outlive it.
class FolderMoveOffer final : public QObject {
    Q_OBJECT

public:
    enum class Answer { Move, StartEmpty, LeaveAsIs };
    using Question = std::function<Answer(const QString& from, const QString& to)>;

    // `setFolder` puts a folder back into the window's field; the settings
    // record follows it there.
    FolderMoveOffer(QWidget& window, pagewren::AppSettings& settings,
                    std::function<void(const std::string&)> setFolder,
                    std::string draftFolder = pagewren::kDraftFolder);

    // The default asks in a message box; tests answer for themselves.
    void setQuestion(Question ask);
    // Runs just before a move: the unsaved text shown is kept as its day's
    // draft, so that it moves with the day. Throwing FileError stops the
    // move before it starts.
    void setBeforeMove(std::function<void()> beforeMove);

    // The folder the window shows now is the one in effect: nothing to offer.
    void folderShown();
    // The folder last settled on.
    const std::string& settledFolder() const { return settled_; }
    // The folder is settled: offers the move when it changed since and the
    // folder before holds entries. Returns whether entries were moved. A
    // move that fails moves nothing, puts the folder before back and throws
    // FileError saying why.
    bool settle();

private:
    Answer askInABox(const QString& from, const QString& to);
    void move(const std::string& from, const std::string& to);

    QWidget& window_;
    pagewren::AppSettings& settings_;
    std::function<void(const std::string&)> setFolder_;
    std::string draftFolder_;
    Question ask_;
    std::function<void()> beforeMove_;
    std::string settled_;
    bool shown_ = false;
};
