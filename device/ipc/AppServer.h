#pragma once

#include "ipc/Trans_Virtual_Server.h"

#include <QObject>
#include <QString>

#include <sys/types.h>

class ServerThread;

// The program's request handler, one per program (the panel's answers
// "startexe", the service's its own commands); each program passes its own
// to its AppServer, so the device library names none.
int callback_Server(void *user, char *buffer, int size, uid_t peerUid);

// The Unix-socket server of a program: ServerThread accepts, and each request
// is served here by `handler` (with the AppServer as its user pointer), in
// the thread that owns the AppServer, one at a time.
class AppServer : public QObject
{
    Q_OBJECT

public:
    // Who may connect: the panel's socket is its user's alone; the service's
    // takes requests from every user's print path.
    enum SocketMode { OwnerOnly = 0600, AllUsers = 0666 };

    AppServer(const char *path, RequestHandler requestHandler, QObject *parent = nullptr,
        int socketMode = OwnerOnly, int ioTimeout = 2000);
    ~AppServer() override;

    QString socketPath() const { return path; }
    bool isListening() const;

signals:
    void signal_set_device_id(QString printer, QString device_id);
    void signal_startexe();

public slots:
    void client_cmd(QString s, void *para);
    void client_connect(int fd);
    void restart_server();

private:
    void startThread();

    ServerThread *thread = nullptr;
    QString path;
    RequestHandler handler;
    int mode;
    int ioTimeoutMs;
};
