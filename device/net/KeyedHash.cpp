/*
 * Computes keyed SHA-256 hashes as text, with computeSha256Hash fetching its key anew on each
 * call.
 */
#include "net/KeyedHash.h"

#include "files/DeviceSettings.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

QString computeHmacSha256(const QString &key, const QString &text)
{
    // HMAC of an empty text would otherwise look like any real hash.
    if (text.isEmpty())
        return QString();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

QString computeSha256Hash(const QString &text)
{
    return computeHmacSha256(QString::fromStdString(DeviceSettings::addressHashKey()), text);
}
