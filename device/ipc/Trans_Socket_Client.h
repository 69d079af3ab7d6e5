#pragma once

#include "ipc/Trans_Virtual_Client.h"

// Sends one request over a fresh connection to a Trans_Socket_Server.
class Trans_Socket_Client : public Trans_Virtual_Client
{
public:
    // `timeoutMs` bounds the wait for the reply (0: no limit).
    explicit Trans_Socket_Client(const char *path, int ioTimeout = 0);

    // Sends the zero-terminated text in `buffer` and reads the reply into it.
    // 0 when a reply arrived; -1 no usable path or no socket; -2 no server;
    // -3 the request could not be written; otherwise the number of request
    // bytes written (the server closed without a reply).
    int send(char *buffer, int length) override;
    // 0 when a server accepts a connection; -1 or -2 as for send.
    int probe() override;

private:
    int connectToServer(int *fd);

    int timeoutMs;
};

// Adds O_NONBLOCK to the descriptor; 0, or -1 when fcntl fails.
int setNonBlocking(int fd);
