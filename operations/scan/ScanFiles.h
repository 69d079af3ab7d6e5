#pragma once

#include <QString>

#include <cstdio>

// The scan's own files (received data, page files) in the panel's private
// scan folder: never reached through a link and only as regular files.

// A new, empty file for writing and reading back, mode 0600; null when it
// cannot be made.
std::FILE *createScanFile(const QString &path);
// An existing file for reading; null when it is missing or no regular file.
std::FILE *openScanFile(const QString &path);
