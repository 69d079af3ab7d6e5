#pragma once

// Resolves a "dnssd://" URI through libcups's resolver into `resolved`;
// 0 on success, -1 on failure.
int resolveDnssdUri(const char *uri, char *resolved, int size);
