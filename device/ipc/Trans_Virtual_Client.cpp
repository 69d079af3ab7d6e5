#include "ipc/Trans_Virtual_Client.h"

#include <cstring>

Trans_Virtual_Client::Trans_Virtual_Client(const char *socketPath)
{
    std::memset(path, 0, sizeof path);
    // A path that does not fit stays empty rather than naming another file.
    if (socketPath && std::strlen(socketPath) < sizeof path)
        std::strcpy(path, socketPath);
}

Trans_Virtual_Client::~Trans_Virtual_Client() = default;
