#pragma once

#include "UIStruct.h"

#include <QByteArray>
#include <QString>

// The payloads of the vendor settings commands, byte by byte. Each layout
// is drawn next to its functions; the packet around it is VendorPacket's.
class SettingsBlocks
{
public:
    static constexpr int ipv4Size = 19;
    static constexpr int wifiSize = 180;
    static constexpr int apListSize = 340;
    static constexpr int softapSize = 104;
    static constexpr int advancedSize = 6;
    static constexpr int machineInfoSize = 480;
    static constexpr int passwordSize = 32;
    static constexpr int copySize = 12;
    static constexpr int tonerInfoSize = 40;

    // IPv4 block, 19 bytes:
    //   [0] 0   [1] mode   [2..5] address   [6..9] mask   [10..13] gateway
    //   [14] dns mode (1/0)   [15..18] dns
    // On the wire each address is in network order (C0 A8 01 14 for
    // 192.168.1.20). encodeIpv4 stores them as 32-bit numbers, least
    // significant byte first, which is what LShell::ipv4_set and
    // wifi_ipv4_set expect; a text that is not an IPv4 literal
    // (parseIpv4Literal) gives 0.
    static void encodeIpv4(const UIStruct_ipv4 &ipv4, char *block);
    // Reads a block as received, in network order.
    static void decodeIpv4(const char *block, UIStruct_ipv4 *ipv4);

    // Wi-Fi block, 180 bytes:
    //   [0] 7 enabled / 6 disabled   [1..3] 0   [4] encryption   [5] WEP key id
    //   [6..7] 0   [8..39] network name   [40..103] password   [104..179] 0
    static void encodeWifi(
        const UIStruct_wifi &wifi, const QByteArray &ssid, const QByteArray &password, char *block);
    static void decodeWifi(const char *block, UIStruct_wifi *wifi);

    // Access-point list, 340 bytes: 10 entries of 34 bytes, each a name in
    // 33 bytes (zero-terminated) and an encryption byte. Empty entries are
    // skipped; names and codes are appended index-aligned.
    static void decodeApList(const char *block, UIStruct_wifi *wifi);

    // Soft access point, 104 bytes:
    //   [0] 7 enabled / 1 disabled   [1..7] 0   [8..39] name   [40..103] password
    // Read back as enabled when bits 0x06 are both set.
    static void encodeSoftap(
        bool enable, const QByteArray &ssid, const QByteArray &password, char *block);
    static void decodeSoftap(const char *block, UIStruct_softap *softap);

    // Advanced settings, 6 bytes, signed:
    //   [0] leading edge   [1] side to side   [2] image density
    //   [3] low humidity mode   [4..5] 0
    static void encodeAdvanced(const UIStruct_advanced_settings &settings, char *block);
    static void decodeAdvanced(const char *block, UIStruct_advanced_settings *settings);

    // Machine information, 480 bytes; the panel reads three fields:
    //   [32..191] serial number   [192..447] firmware version   [448] toner-stir support
    static QString serialNumber(const char *block);
    static QString firmwareVersion(const char *block);
    static int tonerStirSupport(const char *block);

    // Copy block, 12 bytes:
    //   [0] darkness code (darkness / 20 % 7)   [1] copies 1..99   [2] 0
    //   [3] original size   [4] paper size   [5] pages per sheet   [6] quality 1/0
    //   [7] paper type   [8..9] percent 25..400, little-endian   [10] duplex   [11] 0
    static void encodeCopy(const UIStruct_copySettings &copy, char *block);

    // Toner information, 40 bytes:
    //   [0..19] first text   [20..23] page number, signed little-endian   [24..39] second text
    static void decodeTonerInfo(const char *block, QString *first, int *page, QString *second);

    // "Maker Model" from an IEEE-1284 device id: the values of MFG: and
    // MDL:, each up to its ';'. A missing key gives an empty part.
    static QString modelName(const QByteArray &deviceId);
};
