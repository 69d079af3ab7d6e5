/*
 * Owns a ServerThread and serves the connections it announces. The thread's client_connect signal
 * brings a descriptor to the slot of the same name, which reports it taken and lets the thread's
 * transport serve it with the handler, or closes it when there is no handler.
 */
#include "ipc/AppServer.h"

#include "ipc/ServerThread.h"

#include <QDebug>

#include <unistd.h>

AppServer::AppServer(const char *socketPath, RequestHandler requestHandler, QObject *parent,
    int socketMode, int ioTimeout)
    : QObject(parent)
    , path(QString::fromLocal8Bit(socketPath ? socketPath : ""))
    , handler(requestHandler)
    , mode(socketMode)
    , ioTimeoutMs(ioTimeout)
{
    startThread();
}

AppServer::~AppServer()
{
    delete thread;
}

bool AppServer::isListening() const
{
    return thread && thread->isListening();
}

void AppServer::startThread()
{
    thread = new ServerThread(path, mode, ioTimeoutMs);
    // Connected before start(), so that no early connection is signalled with nobody listening.
    connect(thread, &ServerThread::client_connect, this, &AppServer::client_connect);
    connect(thread, &ServerThread::client_cmd, this, &AppServer::client_cmd);
    thread->start();
}

void AppServer::client_cmd(QString, void *) { }

void AppServer::client_connect(int fd)
{
    if (!thread) {
        qDebug() << "[AppServer][client_connect] thread_server was nullpointer";
        ::close(fd);
        return;
    }
    thread->takeConnection();
    if (!handler) {
        ::close(fd);
        return;
    }
    thread->transport().serve(fd, handler, this);
}

void AppServer::restart_server()
{
    // The old thread goes first, since its successor is given the same path.
    delete thread;
    thread = nullptr;
    startThread();
}
