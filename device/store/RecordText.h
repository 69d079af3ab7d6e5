#pragma once

#include <QString>

#include <cstddef>

// Texts in the fixed-size fields of the printer records (Printer_struct,
// DeviceStatus_struct).

// The field's text: up to its first zero byte, or its whole `size` bytes when
// it has none, read as UTF-8.
QString recordText(const char *field, size_t size);

// Fills the field with the text's UTF-8 bytes, cut so that a terminating zero
// fits and never inside a character, and zeros after them.
void setRecordText(char *field, size_t size, const QString &text);

template <size_t N> QString recordText(const char (&field)[N])
{
    return recordText(field, N);
}
template <size_t N> void setRecordText(char (&field)[N], const QString &text)
{
    setRecordText(field, N, text);
}
