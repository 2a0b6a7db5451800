#include "app/single_instance.h"

#include "ui/handler_guard.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace pagewren {

namespace {

// One request and one answer, each a single line.
constexpr char kShowRequest[] = "show\n";
constexpr char kShownAnswer[] = "shown\n";
constexpr qint64 kLongestLine = 16;

// Abstract sockets have no file and so no permission bits: anyone on the
// machine can connect to one, or claim a name first. The kernel's record of
// the other end's user is what tells a diary of our own from a stranger.
bool peerIsThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (descriptor < 0 ||
        ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == ::geteuid();
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return static_cast<int>(deadline.remainingTime());
}

} // namespace

QString singleInstanceKey(const QString& workingDirectory, uid_t user)
{
    // A folder reached through a link is the same diary; a folder that no
    // longer resolves still gets a stable name from its spelling.
    QString folder = QFileInfo(workingDirectory).canonicalFilePath();
    if (folder.isEmpty())
        folder = workingDirectory;
    // Hashed: a path can be far longer than a socket name may be.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256);
    return QStringLiteral("pagewren-%1-%2")
        .arg(user)
        .arg(QString::fromLatin1(digest.toHex().left(32)));
}

QString singleInstanceKeyForThisProcess()
{
    return singleInstanceKey(QDir::currentPath(), ::geteuid());
}

SingleInstance::SingleInstance(QString key, std::chrono::milliseconds answerWait)
    : key_(std::move(key)), answerWait_(answerWait)
{
    server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

bool SingleInstance::claim()
{
    // Binding a name is atomic: of two starts racing here, exactly one wins.
    return server_.isListening() || server_.listen(key_);
}

bool SingleInstance::askRunningToShow()
{
    const QDeadlineTimer deadline(answerWait_.count());
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(key_);
    if (!socket.waitForConnected(remainingMs(deadline)) ||
        !peerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(remainingMs(deadline)))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < kLongestLine) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(remainingMs(deadline)))
            break;
        answer += socket.read(kLongestLine - answer.size());
    }
    return answer == kShownAnswer;
}

void SingleInstance::setShowRequestHandler(std::function<void()> handler)
{
    showRequested_ = std::move(handler);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The request may have arrived together with the connection.
        if (socket->bytesAvailable())
            readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kLongestLine)
            socket->abort(); // no request of ours is this long
        return;
    }
    const QByteArray request = socket->readLine(kLongestLine);
    if (request != kShowRequest) {
        socket->abort();
        return;
    }
    if (showRequested_)
        guarded(showRequested_);
    // Confirmed even when showing failed: the error went to the report of
    // this diary, and a second one would only compete with it.
    socket->write(kShownAnswer);
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace pagewren
