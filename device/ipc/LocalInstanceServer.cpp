#include "ipc/LocalInstanceServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

QLocalServer *m_localServer = nullptr;

namespace {

// The file Qt uses for a server name: the name itself when it is a path,
// else a file of that name in the temporary directory.
QString socketFileOf(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
}

// The owner of the socket file at the name; false when there is none.
bool ownerOf(const QString &file, uid_t *owner)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(file).constData(), &info) != 0)
        return false;
    *owner = info.st_uid;
    return true;
}

void sayTaken(const QString &file, uid_t owner)
{
    const QString text = QStringLiteral(
        "[startLocalInstanceServer] %1 is taken by another user (uid %2): cannot listen there");
    qWarning().noquote() << text.arg(file).arg(owner);
}

uid_t peerOf(const QLocalSocket &socket)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return uid_t(-1);
    return peer.uid;
}

} // namespace

LocalInstance checkLocalInstance(const QString &name, int connectTimeoutMs)
{
    const QString file = socketFileOf(name);
    const uid_t self = ::geteuid();
    // In a shared folder anybody may take the name first. Their listener
    // could keep us waiting for the whole connect time, and we could
    // neither remove their file nor listen in its place.
    uid_t owner = self;
    if (ownerOf(file, &owner) && owner != self) {
        sayTaken(file, owner);
        return LocalInstance::TakenByOtherUser;
    }
    {
        QLocalSocket probe;
        probe.connectToServer(name, QIODevice::ReadWrite);
        if (probe.waitForConnected(connectTimeoutMs)) {
            const uid_t peer = peerOf(probe);
            if (peer == self)
                return LocalInstance::Running;
            sayTaken(file, peer);
            return LocalInstance::TakenByOtherUser;
        }
    }
    QLocalServer::removeServer(name);
    if (!m_localServer)
        m_localServer = new QLocalServer(QCoreApplication::instance());
    // Every user's instance must be able to find this one. Qt gives the
    // socket its mode as it creates it, instead of changing it by path later.
    m_localServer->setSocketOptions(QLocalServer::WorldAccessOption);
    if (!m_localServer->listen(name)
        && m_localServer->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        m_localServer->listen(name);
    }
    if (!m_localServer->isListening()) {
        qWarning().noquote() << QStringLiteral("[startLocalInstanceServer] cannot listen on %1: %2")
                                    .arg(file, m_localServer->errorString());
        return LocalInstance::Failed;
    }
    return LocalInstance::Started;
}

bool startLocalInstanceServer(const QString &name, int connectTimeoutMs)
{
    return checkLocalInstance(name, connectTimeoutMs) != LocalInstance::Started;
}
