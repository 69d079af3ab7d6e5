/*
 * Converts between the panel's settings structures and the fixed-size byte blocks that vendor
 * commands carry. Each encoder zeroes its whole block first and then fills in the fields, so bytes
 * it does not set go out as 0. The decoders read at fixed offsets without a length check, so the
 * caller must pass a block of the full size for that layout. No state is kept between calls.
 */
#include "vendor/SettingsBlocks.h"

#include "net/Ipv4Literal.h"
#include "vendor/FixedText.h"

#include <cstring>

namespace {

// Shifting instead of copying memory gives the same byte order on any host: 0xC0A80114 is stored
// as 14 01 A8 C0.
void putLittle32(char *out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xff);
}

QString dotted(const char *wire)
{
    // Read as unsigned, so that byte C0 prints as 192 and not as -64.
    const auto *b = reinterpret_cast<const uchar *>(wire);
    return QString::asprintf("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

QString keyValue(const QString &id, const QString &key)
{
    const int at = id.indexOf(key);
    if (at < 0)
        return QString();
    const int start = at + key.size();
    const int end = id.indexOf(QLatin1Char(';'), start);
    // A length of -1 takes the rest of the string, so a last value without a closing ';' is still
    // found.
    return id.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

// Not the inverse of decodeIpv4: the addresses stored here are in the opposite byte order to the
// one it reads, so a block built here must not be passed to it.
void SettingsBlocks::encodeIpv4(const UIStruct_ipv4 &ipv4, char *block)
{
    memset(block, 0, ipv4Size);
    block[1] = char(ipv4.mode & 0xff);
    const QString *texts[] = { &ipv4.address, &ipv4.subnetMask, &ipv4.gatewayAddress, &ipv4.dns };
    // The step from 10 to 15 leaves byte 14 free for the dns mode.
    const int offsets[] = { 2, 6, 10, 15 };
    for (int i = 0; i < 4; ++i) {
        quint32 address = 0;
        // A text that does not parse is skipped, and the zeros from memset stay as its address.
        if (parseIpv4Literal(*texts[i], &address))
            putLittle32(block + offsets[i], address);
    }
    block[14] = ipv4.dnsMode ? 1 : 0;
}

void SettingsBlocks::decodeIpv4(const char *block, UIStruct_ipv4 *ipv4)
{
    ipv4->mode = uchar(block[1]);
    ipv4->dnsMode = block[1] != 0;
    ipv4->address = dotted(block + 2);
    ipv4->subnetMask = dotted(block + 6);
    ipv4->gatewayAddress = dotted(block + 10);
    ipv4->dns = dotted(block + 15);
}

// The name and password come from the byte arrays; the ssid and password held in the structure are
// not used.
void SettingsBlocks::encodeWifi(
    const UIStruct_wifi &wifi, const QByteArray &ssid, const QByteArray &password, char *block)
{
    memset(block, 0, wifiSize);
    block[0] = wifi.enable ? 7 : 6;
    block[4] = char(wifi.encryption & 0xff);
    block[5] = char(wifi.wepkeyid & 0xff);
    FixedText::write(block + 8, 32, ssid);
    FixedText::write(block + 40, 64, password);
}

void SettingsBlocks::decodeWifi(const char *block, UIStruct_wifi *wifi)
{
    wifi->enable = block[0] != 0;
    wifi->encryption = uchar(block[4]);
    wifi->wepkeyid = uchar(block[5]);
    wifi->ssid = FixedText::read(block + 8, 32, 32);
    wifi->password = FixedText::read(block + 40, 64, 64);
}

// Appends without clearing, so lists that already hold entries keep them. The tenth entry starts
// at 306 and its encryption byte is 339, the last of the block.
void SettingsBlocks::decodeApList(const char *block, UIStruct_wifi *wifi)
{
    for (int entry = 0; entry < 10; ++entry) {
        const char *at = block + entry * 34;
        if (at[0] == 0)
            continue;
        wifi->aplist << FixedText::read(at, 33, 33);
        wifi->aplist_encryption << int(uchar(at[33]));
    }
}

void SettingsBlocks::encodeSoftap(
    bool enable, const QByteArray &ssid, const QByteArray &password, char *block)
{
    memset(block, 0, softapSize);
    block[0] = enable ? 7 : 1;
    FixedText::write(block + 8, 32, ssid);
    FixedText::write(block + 40, 64, password);
}

void SettingsBlocks::decodeSoftap(const char *block, UIStruct_softap *softap)
{
    // Written 7 gives 7 & 6 = 6, enabled; written 1 gives 0, disabled.
    softap->enable = (uchar(block[0]) & 6) == 6;
    softap->ssid = FixedText::read(block + 8, 32, 32);
    softap->password = FixedText::read(block + 40, 64, 64);
}

void SettingsBlocks::encodeAdvanced(const UIStruct_advanced_settings &settings, char *block)
{
    memset(block, 0, advancedSize);
    block[0] = char(settings.leading_edge & 0xff);
    block[1] = char(settings.side_to_side & 0xff);
    block[2] = char(settings.image_density & 0xff);
    block[3] = char(settings.low_humidity_mode & 0xff);
}

void SettingsBlocks::decodeAdvanced(const char *block, UIStruct_advanced_settings *settings)
{
    // The signed cast restores negatives: -3 is sent as FD and reads back as -3.
    settings->leading_edge = qint8(block[0]);
    settings->side_to_side = qint8(block[1]);
    settings->image_density = qint8(block[2]);
    settings->low_humidity_mode = qint8(block[3]);
}

QString SettingsBlocks::serialNumber(const char *block)
{
    return FixedText::read(block + 32, 160, 32);
}

QString SettingsBlocks::firmwareVersion(const char *block)
{
    return FixedText::read(block + 192, 256, 32);
}

int SettingsBlocks::tonerStirSupport(const char *block)
{
    return uchar(block[448]);
}

void SettingsBlocks::encodeCopy(const UIStruct_copySettings &copy, char *block)
{
    memset(block, 0, copySize);
    // Darkness 50 gives code 2; 140 gives 7 % 7 = 0.
    block[0] = char((copy.darkness / 20 % 7) & 0xff);
    block[1] = char(qBound(1, copy.copies, 99));
    block[3] = char(copy.originalSize & 0xff);
    block[4] = char(copy.paperSize & 0xff);
    block[5] = char(copy.pagies & 0xff);
    block[6] = copy.quality != 0 ? 1 : 0;
    block[7] = char(copy.paperType & 0xff);
    // Bounded before the split so that it fits two bytes: 400 is 0x190, sent as 90 01.
    const int percent = qBound(25, copy.percent, 400);
    block[8] = char(percent & 0xff);
    block[9] = char(percent >> 8);
    block[10] = char(copy.duplex & 0xff);
}

void SettingsBlocks::decodeTonerInfo(const char *block, QString *first, int *page, QString *second)
{
    *first = FixedText::read(block, 20, 20);
    // Unsigned bytes keep a value of 80 or more from spreading its sign over the higher bytes; FF
    // FF FF FF becomes -1 only in the final cast.
    const auto *b = reinterpret_cast<const uchar *>(block + 20);
    *page = int(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
    *second = FixedText::read(block + 24, 16, 16);
}

QString SettingsBlocks::modelName(const QByteArray &deviceId)
{
    const QString id = QString::fromUtf8(deviceId);
    // The space is added even when a key is missing, so an id with neither key gives a single
    // space, not an empty string.
    return keyValue(id, QStringLiteral("MFG:")) + QLatin1Char(' ')
        + keyValue(id, QStringLiteral("MDL:"));
}
