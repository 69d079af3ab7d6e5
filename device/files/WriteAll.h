#pragma once

#include <cstddef>

// Writes all `size` bytes of `data` to `fd` (a file or a socket), going on
// after a short write or an interrupted one. A socket is written without
// SIGPIPE: a peer that has hung up gives false instead of ending the
// program. False when the descriptor takes no more.
bool writeAll(int fd, const char *data, size_t size);
