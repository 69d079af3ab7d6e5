#pragma once

#include "ipc/Trans_Virtual_Server.h"

#include <sys/stat.h>

// A Unix stream socket that takes one text request of at most 1023 bytes per
// connection and sends at most one reply.
class Trans_Socket_Server : public Trans_Virtual_Server
{
public:
    enum { RequestSize = 1024 };

    // `mode`: the socket file's permission bits (who may connect).
    // `ioTimeoutMs`: how long an accepted connection may keep us waiting
    // for its request or for room for the reply.
    explicit Trans_Socket_Server(int socketMode = 0600, int ioTimeout = 2000);
    ~Trans_Socket_Server() override;

    // Listens on `path` (replacing a stale socket file); the descriptor or -1.
    int open(const char *path) override;
    // Reads one request, runs the handler, replies when it returns 0, closes
    // the connection; 0, or -1 for a negative descriptor.
    int serve(int fd, RequestHandler handler, void *user) override;
    // The next connection (close-on-exec, with the I/O time-outs set), or -1.
    int acceptClient() override;

    bool isListening() const { return sock >= 0; }
    // The listening descriptor (for a wait on it), or -1.
    int listeningSocket() const { return sock; }
    // Wakes a thread blocked in acceptClient (it then returns -1) or waiting
    // on the listening descriptor.
    void shutdownListening();
    // The user at the other end of a connection (SO_PEERCRED), or
    // uid_t(-1) when that cannot be known: never root then.
    static uid_t peerUser(int fd);

private:
    void closeListening();

    int sock;
    int mode;
    int ioTimeoutMs;
    struct stat bound;
};
