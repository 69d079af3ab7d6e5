#include "net/Ipv4Literal.h"

#include <QStringList>

bool parseIpv4Literal(const QString &text, quint32 *address)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    // Built up apart from *address, which stays untouched when a part is refused.
    quint32 value = 0;
    for (const QString &part : parts) {
        // split keeps empty parts, so "1..2.3" does reach this check with four.
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        const int octet = part.toInt();
        if (octet > 255)
            return false;
        value = value << 8 | quint32(octet);
    }
    *address = value;
    return true;
}

QString ipv4Text(quint32 address)
{
    return QString::asprintf("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xff,
        (address >> 8) & 0xff, address & 0xff);
}

QString canonicalIpv4(const QString &text)
{
    quint32 address = 0;
    return parseIpv4Literal(text, &address) ? ipv4Text(address) : QString();
}
