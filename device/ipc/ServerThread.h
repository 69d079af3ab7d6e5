#pragma once

#include "ipc/BoundedHandOff.h"
#include "ipc/HandOff.h"
#include "ipc/Trans_Socket_Server.h"
#include "ipc/WaitingConnections.h"

#include <QString>
#include <QThread>

#include <atomic>

// Accepts connections on a Unix socket and hands each one, as a descriptor,
// to whoever listens to client_connect (AppServer, or the service's
// address-repair server, in its own thread), once its request has arrived.
// Until then a connection waits here, where a client that sends nothing
// costs only itself: at most maxWaiting wait at once, shared fairly between
// the users who connect (WaitingConnections), each for at most the I/O
// time-out. The socket is listened on for as long as the object lives,
// whatever accept answers: out of descriptors, a waiting connection makes
// room.
// At most maxHandedOver connections are on their way to the serving thread
// at once; past that the accept loop waits for it.
class ServerThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int maxWaiting = 32;
    static constexpr int maxHandedOver = 16;

    // Opens the socket at once; the thread is started by the owner. A
    // connection is handed over once `wholeRequest` bytes have arrived, its
    // client has stopped sending, or its time is up with some bytes there.
    ServerThread(const QString &socketPath, QObject *parent = nullptr, int mode = 0600,
        int ioTimeout = 2000, int wholeRequest = 1);
    // Ends the accept loop, waits for the thread, and removes the socket file.
    ~ServerThread() override;

    Trans_Socket_Server &transport() { return trans; }
    // The serving thread calls this for every descriptor that
    // client_connect handed it, before it serves or closes it.
    void takeConnection() { handedOver.take(); }
    bool isListening() const { return trans.isListening(); }

signals:
    void client_connect(int fd);
    void client_cmd(QString s, void *para);

protected:
    void run() override;

private:
    // Out of descriptors with nobody waiting: the next connection is taken
    // and closed at once, so that the queue moves on.
    void refuseOne();

    Trans_Socket_Server trans;
    QString path;
    int ioTimeoutMs;
    int requestSize;
    // Held in reserve for refuseOne.
    int spare = -1;
    std::atomic<bool> stop { false };
    HandOff ended;
    BoundedHandOff handedOver { maxHandedOver };
};
