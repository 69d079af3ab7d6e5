// A JSON text from the screens, read as the payload of every command that
// takes one, and as the log shows it.

#include "RecordJson.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

namespace {

// Drops every Qt message, so inputs that make the parsers complain do not flood the run's output.
void silent(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The cap also keeps the casts of the size to int exact.
    if (size > 65536)
        return 0;
    // A static initialiser runs once per process, so the handler is installed by the first input
    // that passes the size check and stays for later ones.
    static const QtMessageHandler quiet = qInstallMessageHandler(silent);
    (void)quiet;
    // The explicit length keeps zero bytes inside the text instead of ending it there; malformed
    // UTF-8 reaches the parsers as replacement characters.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    // Each record is local, so no input sees what an earlier one left. Most results are dropped,
    // since refusing the text is as valid as reading it.
    UIStruct_scanSettings scan;
    RecordJson::parseScanSettings(text, &scan);
    UIStruct_copySettings copy;
    RecordJson::parseCopySettings(text, &copy);
    UIStruct_wifi wifi;
    RecordJson::parseWifi(text, &wifi);
    UIStruct_softap softap;
    RecordJson::parseSoftap(text, &softap);
    UIStruct_ipv4 ipv4;
    RecordJson::parseIpv4(text, &ipv4);
    UIStruct_commonSettings common;
    RecordJson::parseCommonSettings(text, &common);
    UIStruct_savetime savetime;
    RecordJson::parseSavetime(text, &savetime);
    UIStruct_password password;
    RecordJson::parsePassword(text, &password);
    UIStruct_changeip change;
    RecordJson::parseChangeIp(text, &change);
    UIStruct_advanced_settings advanced;
    RecordJson::parseAdvancedSettings(text, &advanced);
    int enable = 0;
    RecordJson::parseEnable(text, &enable);
    UIStruct_net net;
    if (RecordJson::parseNet(text, &net) == 0)
        RecordJson::netToJson(net); // what was read goes back to the screens
    UIStruct_pdf pdf;
    RecordJson::parsePdf(text, &pdf);
    UIStruct_image image;
    RecordJson::parseImage(text, &image);
    // Takes the raw text, whether or not the parsers above accepted it.
    RecordJson::maskedForLog(text);
    return 0;
}
