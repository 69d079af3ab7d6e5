/*
 * Turns text into the INI form of Qt's settings and back: values through quotes and backslash
 * escapes, keys through percent escapes with a backslash for the slash. Each writer has a reader
 * that undoes it, so a change to an escape on one side needs its match on the other.
 * IniStateFile::format and parse pass their values through the value pair. No state is kept
 * between calls, and malformed input is read leniently instead of being reported.
 */
#include "files/IniText.h"

#include <QStringList>
#include <QVariant>

#include <cctype>

namespace IniText {

namespace {

    const char hexDigits[] = "0123456789ABCDEF";

    // Takes the whole UTF-16 unit, since isxdigit is undefined for values beyond an unsigned char.
    bool isHexDigit(ushort ch)
    {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    }

    // What the reader has taken so far: raw bytes wait in `pending` until an
    // escaped character or the end decodes them with the file's codec.
    class Decoded
    {
    public:
        explicit Decoded(Codec fileCodec)
            : codec(fileCodec)
        { }

        void addByte(char c) { pending += c; }
        void addChar(QChar c)
        {
            // Bytes taken earlier stand before this character, so they must reach the text first.
            flush();
            text += c;
        }
        const QString &result()
        {
            flush();
            return text;
        }

    private:
        void flush()
        {
            if (pending.isEmpty())
                return;
            // Decoded as one run: the bytes of a multi-byte UTF-8 character make no sense singly.
            text
                += codec == Codec::Utf8 ? QString::fromUtf8(pending) : QString::fromLatin1(pending);
            pending.clear();
        }

        Codec codec;
        QByteArray pending;
        QString text;
    };

} // namespace

QByteArray escapedValue(const QString &value, Codec codec)
{
    QByteArray out;
    bool quote = false;
    bool hexBefore = false;
    for (int i = 0; i < value.size(); ++i) {
        const ushort ch = value.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            quote = true;
        // \x takes every hex digit that follows it.
        if (hexBefore && isHexDigit(ch)) {
            // U+0001 followed by 'A' becomes \x1\x41, as a plain A would be read back as part of
            // \x1A. hexBefore stays true, so a further hex digit is escaped too.
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        hexBefore = false;
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch <= 0x1F || ch == 0x7F || (ch >= 0x80 && codec == Codec::Latin1)) {
            // A newline becomes \xa, which keeps the value on one line. With Latin1 the output is
            // pure ASCII.
            out += "\\x" + QByteArray::number(ch, 16);
            hexBefore = true;
        } else if (ch >= 0x80) {
            // Both halves of a surrogate pair are converted together, since neither has a UTF-8
            // form alone.
            const bool pair = value.at(i).isHighSurrogate() && i + 1 < value.size()
                && value.at(i + 1).isLowSurrogate();
            out += value.mid(i, pair ? 2 : 1).toUtf8();
            i += pair ? 1 : 0;
        } else {
            out += char(ch);
        }
    }
    // Done before quoting, because the reader checks for '@' after it has removed the quotes.
    if (out.startsWith('@'))
        out.prepend('@');
    // Unquoted, a ';' would start a comment and outer blanks would be trimmed. Quotes inside the
    // value are already escaped, so they cannot end it early.
    if (quote || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

QString unescapedValue(const QByteArray &text, Codec codec)
{
    const QByteArray raw = text.trimmed();
    Decoded out(codec);
    bool inQuotes = false;
    int quotedEnd = 0; // blanks up to here were quoted and stay
    const int size = raw.size();
    for (int i = 0; i < size; ++i) {
        const char c = raw.at(i);
        if (c == '"') {
            inQuotes = !inQuotes;
            // result() decodes the pending bytes first, so this counts characters, as the trimming
            // at the end does.
            quotedEnd = out.result().size();
            continue;
        }
        if (!inQuotes && c == ';')
            break; // a comment
        // A backslash at the very end has nothing to escape and is kept.
        if (c != '\\' || i + 1 >= size) {
            out.addByte(c);
            continue;
        }
        const char next = raw.at(++i);
        switch (next) {
        case 'a':
            out.addChar(QLatin1Char('\a'));
            break;
        case 'b':
            out.addChar(QLatin1Char('\b'));
            break;
        case 'f':
            out.addChar(QLatin1Char('\f'));
            break;
        case 'n':
            out.addChar(QLatin1Char('\n'));
            break;
        case 'r':
            out.addChar(QLatin1Char('\r'));
            break;
        case 't':
            out.addChar(QLatin1Char('\t'));
            break;
        case 'v':
            out.addChar(QLatin1Char('\v'));
            break;
        case 'x': {
            int j = i + 1;
            ushort code = 0;
            // At most four digits are taken, so the code fits 16 bits; with none it is zero.
            while (j < size && j < i + 5 && isxdigit(static_cast<unsigned char>(raw.at(j)))) {
                code = ushort(code * 16 + QByteArray(1, raw.at(j)).toUShort(nullptr, 16));
                ++j;
            }
            out.addChar(QChar(code));
            i = j - 1;
            break;
        }
        case '\n':
            break; // a continued line
        // Covers the escaped quote and backslash; an unknown escape loses only its backslash.
        default:
            out.addChar(QLatin1Char(next));
            break;
        }
    }
    QString trimmed = out.result();
    // For "a "  ;note (quotes included) the text is a and three blanks with quotedEnd 2, so only
    // the two unquoted blanks go.
    while (!inQuotes && trimmed.size() > quotedEnd && trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    // "@@" stands for a literal '@'; any other '@' form is a serialised
    // variant, which a plain value never is.
    if (trimmed.startsWith(QLatin1String("@@")))
        return trimmed.mid(1);
    if (trimmed.startsWith(QLatin1Char('@')))
        return QString();
    return trimmed;
}

// A literal backslash or percent sign becomes %5C or %25, so neither is mistaken for a slash or an
// escape. U+20AC becomes %U20AC.
QByteArray escapedKey(const QString &key)
{
    QByteArray out;
    for (const QChar c : key) {
        const ushort ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
            || ch == '_' || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hexDigits[ch / 16];
            out += hexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexDigits[(ch >> shift) & 0xF];
        }
    }
    return out;
}

QString unescapedKey(const QByteArray &text)
{
    QString out;
    const int size = text.size();
    int i = 0;
    while (i < size) {
        const char c = text.at(i);
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        // U is no hex digit, so it safely tells the four-digit form from the two-digit one.
        const int digits = c == '%' && i + 1 < size && text.at(i + 1) == 'U' ? 4 : 2;
        const int first = i + 1 + (digits == 4 ? 1 : 0);
        bool ok = false;
        const ushort code
            = c == '%' && first + digits <= size ? text.mid(first, digits).toUShort(&ok, 16) : 0;
        // A percent sign without enough valid digits stays literal, and reading resumes right
        // after it.
        if (!ok) {
            out += QLatin1Char(c);
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// QSettings reads an unquoted value with commas as a list, for which toString gives nothing once
// it has several items; joining restores the commas.
std::string settingsValueText(const QVariant &value)
{
    const QString text = value.type() == QVariant::StringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    return text.toStdString();
}

} // namespace IniText
