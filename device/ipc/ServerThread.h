#pragma once

#include "ipc/HandOff.h"
#include "ipc/Trans_Socket_Server.h"

#include <QString>
#include <QThread>

#include <atomic>

// Accepts connections on a Unix socket and hands each one, as a descriptor,
// to whoever listens to client_connect (AppServer, in its own thread), once
// its request has arrived. Until then a connection waits here, where a
// client that sends nothing costs only itself: at most maxWaiting wait at
// once (a new one pushes out the one that has waited longest), each for at
// most the transport's I/O time-out.
class ServerThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int maxWaiting = 32;

    // Opens the socket at once; the thread is started by the owner.
    ServerThread(
        const QString &path, QObject *parent = nullptr, int mode = 0600, int ioTimeoutMs = 2000);
    // Ends the accept loop, waits for the thread, and removes the socket file.
    ~ServerThread() override;

    Trans_Socket_Server &transport() { return trans; }
    // The serving thread calls this before it serves a descriptor that
    // client_connect handed it.
    void takeConnection() { handedOver.take(); }

signals:
    void client_connect(int fd);
    void client_cmd(QString s, void *para);

protected:
    void run() override;

private:
    Trans_Socket_Server trans;
    QString path;
    int ioTimeoutMs;
    std::atomic<bool> stop { false };
    HandOff ended;
    HandOff handedOver;
};
