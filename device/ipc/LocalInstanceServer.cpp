#include "ipc/LocalInstanceServer.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

QLocalServer *m_localServer = nullptr;

bool startLocalInstanceServer(const QString &name, int connectTimeoutMs)
{
    {
        QLocalSocket probe;
        probe.connectToServer(name, QIODevice::ReadWrite);
        if (probe.waitForConnected(connectTimeoutMs))
            return true;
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
    return false;
}
