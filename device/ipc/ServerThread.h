#pragma once

#include "ipc/BoundedHandOff.h"
#include "ipc/HandOff.h"
#include "ipc/Trans_Socket_Server.h"
#include "ipc/WaitingConnections.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <vector>

struct pollfd;

// Accepts connections on a Unix socket and hands each one, as a descriptor,
// to whoever listens to client_connect (AppServer, or the service's
// address-repair server, in its own thread), once its request has arrived.
// Until then a connection waits here, where a client that sends nothing
// costs only itself: at most maxWaiting wait at once, shared fairly between
// the users who connect (WaitingConnections), each for at most the I/O
// time-out. The socket is listened on for as long as the object lives,
// whatever accept answers: out of descriptors, a waiting connection makes
// room.
class ServerThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int maxWaiting = 32;
    static constexpr int maxHandedOver = 16;

    // Opens the socket at once; the thread is started by the owner. A
    // connection is handed over once `wholeRequest` bytes have arrived, its
    // client has stopped sending, or its time is up with some bytes there.
    explicit ServerThread(
        const QString &socketPath, int mode = 0600, int ioTimeout = 2000, int wholeRequest = 1);
    // Ends the accept loop, waits for the thread, and removes the socket file.
    ~ServerThread() override;

    Trans_Socket_Server &transport() { return trans; }
    // The serving thread calls this for every descriptor that client_connect
    // handed it, before it serves or closes it. (After AppServer's
    // restart_server the old thread's last connections are taken from the
    // new one, which never counts below nothing.)
    void takeConnection() { handedOver.take(); }
    bool isListening() const { return trans.isListening(); }

signals:
    void client_connect(int fd);
    // Part of the server's interface, which AppServer connects; nothing emits it.
    void client_cmd(QString s, void *para);

protected:
    void run() override;

private:
    // Fills `fds` with the listening socket and then the waiting connections
    // in their order; the time to wait, in milliseconds (-1: until an event).
    int pollSet(const WaitingConnections &waiting, std::vector<pollfd> &fds) const;
    // After a wait on pollSet's `fds`, ending at `now`: hands over each
    // connection whose request is in and closes each whose time is up empty.
    void passOn(WaitingConnections &waiting, const std::vector<pollfd> &fds,
        WaitingConnections::Clock::time_point now);
    // Takes the next connection off the listen queue into `waiting`.
    void acceptOne(WaitingConnections &waiting, WaitingConnections::Clock::time_point now);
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
    // The connections handed over and not yet taken. Each holds a descriptor
    // while it sits in the serving thread's event queue: a serving thread
    // that is busy for a while must not let a flood of clients fill the
    // process's descriptor table through that queue. Past maxHandedOver the
    // accept loop waits, and new clients wait in the kernel's listen queue,
    // where they cost the process nothing.
    BoundedHandOff handedOver { maxHandedOver };
};
