#pragma once

#include <QString>

// The printer-address file never holds a MAC address or a serial number in
// the clear, only their keyed hashes; both sides of every comparison are
// hashed the same way.

// HMAC-SHA256 of the UTF-8 bytes of `text` under the UTF-8 bytes of `key`,
// as 64 lower-case hexadecimal digits; the empty text for an empty `text`.
QString computeHmacSha256(const QString &key, const QString &text);

// computeHmacSha256 under the address hash key of DeviceSettings.
QString computeSha256Hash(const QString &text);
