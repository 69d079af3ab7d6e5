#pragma once

#include <sys/types.h>

// A request handler: gets the request text in `buffer` (`size` bytes, zero-
// terminated) and the user id of the process that sent it, may put its reply
// text in the buffer, and returns 0 to have the buffer's text sent back or any
// other value to send nothing.
typedef int (*RequestHandler)(void *user, char *buffer, int size, uid_t peerUid);

// The listening end of a one-request-per-connection text transport.
class Trans_Virtual_Server
{
public:
    Trans_Virtual_Server();
    virtual ~Trans_Virtual_Server();

    virtual int open(const char *path) = 0;
    virtual int serve(int fd, RequestHandler handler, void *user) = 0;
    virtual int acceptClient() = 0;

protected:
    char path[256];
};
