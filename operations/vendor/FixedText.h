#pragma once

#include <QByteArray>
#include <QString>

// Texts in the printer's fixed-width byte fields.
class FixedText
{
public:
    // The text of a field: up to its first zero byte, or to its end when
    // it has none (the next field's bytes are never taken), decoded as UTF-8
    // and cut to maxChars characters.
    static QString read(const char *field, int width, int maxChars);

    // Fills a field from its start with bytes cut to its width and zeros
    // after them; a text exactly as long as the field has no terminator.
    static void write(char *field, int width, const QByteArray &bytes);

    // The first maxChars characters in Latin-1. False when one of them has
    // no Latin-1 form: sending '?' in its place would set a different name
    // or password than the user typed.
    static bool latin1(const QString &text, int maxChars, QByteArray *out);

    // UTF-8, cut to at most maxBytes without splitting a character.
    static QByteArray utf8(const QString &text, int maxBytes);

private:
    static QString leftChars(const QString &text, int maxChars);
};
