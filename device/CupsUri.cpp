#include "CupsUri.h"

#include <cstddef>

// libcups exports its URI resolver but installs no header for it.
extern "C" const char *_httpResolveURI(const char *uri, char *resolved_uri, size_t resolved_len,
                                       int options, int (*cb)(void *context), void *context);

int resolveDnssdUri(const char *uri, char *resolved, int size)
{
    if (!uri || !resolved || size <= 0)
        return -1;
    resolved[0] = '\0';
    return _httpResolveURI(uri, resolved, size_t(size), 0, nullptr, nullptr) ? 0 : -1;
}
