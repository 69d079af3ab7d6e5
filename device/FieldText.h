#pragma once

#include <QString>

#include <cstring>

// The text of a fixed-width field of a record or a packet: up to its first
// zero byte, or to the field's end when it has none (the next field's bytes
// are never taken), decoded as UTF-8.
inline QString fieldText(const char *field, size_t width)
{
    return QString::fromUtf8(field, int(strnlen(field, width)));
}
