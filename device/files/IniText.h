#pragma once

#include <QByteArray>
#include <QString>

#include <string>

class QVariant;

// Keys and values in the INI form of Qt's settings class, for the state files
// that we read and write ourselves (so that nothing in them is ever taken for
// a serialised variant, and a file is read with a size cap). Qt's settings
// class reads what these functions write, and they read what it writes.
namespace IniText {

// How characters beyond ASCII are stored in values: as \x escapes (Qt's
// default), or as raw UTF-8 (a settings object with the INI codec "UTF8").
enum class Codec { Latin1, Utf8 };

// A value: quoted when it holds ';', ',' or '=' or starts or ends with a
// blank; '"', '\\' and control characters escaped; a leading '@' doubled
// (a single one marks a serialised variant).
QByteArray escapedValue(const QString &value, Codec codec = Codec::Latin1);
// The text of a value as written above or by Qt. A serialised variant
// ("@Variant(...)", "@ByteArray(...)") reads as the empty text.
QString unescapedValue(const QByteArray &text, Codec codec = Codec::Latin1);

// One section or key: '/' becomes '\\', letters, digits, '_', '-' and '.'
// stay, any other character becomes %XX or %UXXXX.
QByteArray escapedKey(const QString &key);
QString unescapedKey(const QByteArray &text);

// The text of a value read by Qt's settings class itself: an unquoted value
// with commas comes back from it as a list, joined here again.
std::string settingsValueText(const QVariant &value);

} // namespace IniText
