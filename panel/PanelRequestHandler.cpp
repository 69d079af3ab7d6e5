// The panel's socket handler. The status service defines its own
// callback_Server, so this one is linked into the panel alone.
#include "ipc/AppServer.h"

#include <QDebug>

#include <cstring>
#include <unistd.h>

int callback_Server(void *user, char *buffer, int size, uid_t peerUid)
{
    AppServer *server = static_cast<AppServer *>(user);
    if (!server) {
        qDebug() << "[callback_Server] app_server was nullpointer";
        return 0;
    }
    // Only the panel's own user may talk to it; others get no answer.
    if (peerUid != ::geteuid())
        return 1;
    if (!buffer || size <= 0)
        return 1;
    // The command is the text before "://", or all of it.
    const char *end = std::strstr(buffer, "://");
    const size_t length
        = (end && end != buffer) ? static_cast<size_t>(end - buffer) : std::strlen(buffer);
    if (length == 8 && std::strncmp(buffer, "startexe", 8) == 0)
        emit server->signal_startexe();
    return 0;
}
