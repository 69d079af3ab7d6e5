#pragma once

#include <QString>
#include <QtGlobal>

// The one reading of an IPv4 address given as text, wherever one comes
// from (typed by the user, stored by the printer, read from CUPS): exactly
// four dot-separated decimal parts of one to three digits, each 0 to 255,
// and nothing else. No blanks, no sign, no zero byte, no hexadecimal, octal
// or shortened forms: text that a tool might read differently than the
// panel does is refused. A leading zero is a decimal digit ("010" is 10).
//
// The address is a number, first octet in the most significant byte.
bool parseIpv4Literal(const QString &text, quint32 *address);

// The canonical text of an address ("192.168.1.20"), the only form that
// reaches host tools and URIs.
QString ipv4Text(quint32 address);

// The canonical text of a literal, or an empty text for anything else.
QString canonicalIpv4(const QString &text);
