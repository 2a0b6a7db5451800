#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <functional>

class QLocalSocket;

namespace pagewren {

// The name of the diary's socket for one user and one working directory.
// Two starts in the same folder (after symbolic links are resolved) by the
// same user share it; any other folder or user is another diary.
QString singleInstanceKey(const QString& workingDirectory, uid_t user);
// The key of this process: its effective user and current working directory.
QString singleInstanceKeyForThisProcess();

// One diary per working directory. The first start claims a local socket in
// the abstract namespace (no file appears anywhere) and answers later starts
// there; a later start asks it to show its window and then ends without
// touching any file. Only processes of the same user are listened to or
// believed. Lives on the user-interface thread; requests are answered from
// its event loop.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultAnswerWait{3000};

    explicit SingleInstance(QString key = singleInstanceKeyForThisProcess(),
                            std::chrono::milliseconds answerWait = kDefaultAnswerWait);

    // Listens on the key. False when another process already holds it (or
    // the socket cannot be made): this start is not the first.
    bool claim();

    // Asks the diary holding the key to bring its window to the front. True
    // once it confirmed; false when nobody of this user answered within the
    // answer wait (none runs, it hangs, or it died meanwhile). Blocks.
    bool askRunningToShow();

    // Runs for every request of a later start, inside the event loop, through
    // the handler guard. Until one is set, requests are confirmed and ignored.
    void setShowRequestHandler(std::function<void()> handler);

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString key_;
    std::chrono::milliseconds answerWait_;
    QLocalServer server_;
    std::function<void()> showRequested_;
};

} // namespace pagewren
