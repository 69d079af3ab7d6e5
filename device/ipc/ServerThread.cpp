#include "ipc/ServerThread.h"

#include <QFile>

#include <unistd.h>

ServerThread::ServerThread(const QString &socketPath, QObject *parent, int mode, int ioTimeoutMs)
    : QThread(parent)
    , trans(mode, ioTimeoutMs)
    , path(socketPath)
{
    trans.open(QFile::encodeName(path).constData());
}

ServerThread::~ServerThread()
{
    // Shutting the socket down wakes the blocked accept; the thread is never
    // terminated, so it cannot die holding a lock or a descriptor.
    stop = true;
    trans.shutdownListening();
    wait();
    ended.take();
    // The transport removes its own socket file (and no other) as it closes.
}

void ServerThread::run()
{
    while (!stop) {
        const int fd = trans.acceptClient();
        if (fd >= 0) {
            handedOver.give();
            emit client_connect(fd);
            continue;
        }
        // Without a socket there is nothing to wait for.
        if (stop || !trans.isListening())
            break;
        // A passing failure (out of descriptors, say) must not spin the loop.
        QThread::msleep(100);
    }
    stop = false;
    ended.give();
}
