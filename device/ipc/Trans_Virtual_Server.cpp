/*
 * Zeroes the path, so a server not yet opened has none.
 */
#include "ipc/Trans_Virtual_Server.h"

#include <cstring>

Trans_Virtual_Server::Trans_Virtual_Server()
{
    std::memset(path, 0, sizeof path);
}

Trans_Virtual_Server::~Trans_Virtual_Server() = default;
