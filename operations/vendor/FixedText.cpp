/*
 * Converts between QString and the bytes of fixed-width fields, cutting by whole characters in
 * leftChars and utf8 so that no cut leaves half of one.
 */
#include "vendor/FixedText.h"

#include "FieldText.h"

#include <cstring>

QString FixedText::leftChars(const QString &text, int maxChars)
{
    // Characters, not UTF-16 units: never keep half a surrogate pair.
    int units = 0;
    // A surrogate pair advances two units but counts as one character: a letter followed by an
    // emoji, cut to 2 characters, keeps 3 units.
    for (int chars = 0; chars < maxChars && units < text.size(); ++chars)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}

QString FixedText::read(const char *field, int width, int maxChars)
{
    return leftChars(fieldText(field, size_t(width)), maxChars);
}

void FixedText::write(char *field, int width, const QByteArray &bytes)
{
    const int length = qMin(width, bytes.size());
    memcpy(field, bytes.constData(), size_t(length));
    memset(field + length, 0, size_t(width - length));
}

bool FixedText::latin1(const QString &text, int maxChars, QByteArray *out)
{
    // Cutting comes first, so a character beyond maxChars cannot cause a refusal.
    const QString sent = leftChars(text, maxChars);
    for (const QChar c : sent) {
        if (c.unicode() > 0xff)
            return false;
    }
    *out = sent.toLatin1();
    return true;
}

QByteArray FixedText::utf8(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // The byte at cut is the first one dropped. For 61 C3 A9 with maxBytes 2 it is A9, a
    // continuation byte, so cut steps back to 1 and only 61 stays.
    int cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to a character's start.
    while (cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}
