#include "store/RecordText.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

QString recordText(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

void setRecordText(char *field, size_t size, const QString &text)
{
    if (size == 0)
        return;
    const QByteArray bytes = text.toUtf8();
    size_t length = std::min(size_t(bytes.size()), size - 1);
    // Back over continuation bytes (10xxxxxx) to the start of the character
    // that does not fit whole.
    if (length < size_t(bytes.size())) {
        while (length > 0 && (uchar(bytes.at(int(length))) & 0xC0) == 0x80)
            --length;
    }
    memcpy(field, bytes.constData(), length);
    memset(field + length, 0, size - length);
}
