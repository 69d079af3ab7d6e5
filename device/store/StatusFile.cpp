/*
 * Stores printer records in the status file as readable keys and rebuilds the records from them.
 * Three groups share the file: a printer with its short status, the full device status block, and
 * the list of printers. Each saving function reads all keys, changes those of its own group and
 * writes everything back, so the other groups survive; if the file cannot be read whole, it writes
 * nothing and returns -1. No lock is taken here, so callers must keep two saves from overlapping,
 * or the later one undoes the earlier.
 */
#include "store/StatusFile.h"

#include "files/UIConfig.h"
#include "store/RecordText.h"
#include "store/SettingsFile.h"

#include <QDebug>

#include <cstring>

const char *const printerinfoKey = "printer/info/";
const char *const statusKey = "printer/status/";
const char *const printersKey = "printer/mdl/";
// Unlike the three prefixes above, this one is not used on the status file: PrinterIpFile puts it
// before its keys in the address file.
const char *const printerIpKey = "printer/ipv4/";

namespace {

using Keys = SettingsFile::Keys;

// clang-format off
struct StatusField { const char *key; int PrinterStatus_struct::*field; };
// Saving and loading both walk this table, so a new row takes effect in both. The key texts are
// the file format: after a rename, values stored under the old key are no longer found and read as
// 0.
const StatusField statusFields[] = {
    { "PrinterStatus", &PrinterStatus_struct::PrinterStatus },
    { "trayPaperTrayStatus", &PrinterStatus_struct::trayPaperTrayStatus },
    { "TonelStatusLevelC", &PrinterStatus_struct::TonelStatusLevelC },
    { "TonelStatusLevelM", &PrinterStatus_struct::TonelStatusLevelM },
    { "TonelStatusLevelY", &PrinterStatus_struct::TonelStatusLevelY },
    { "TonelStatusLevelK", &PrinterStatus_struct::TonelStatusLevelK },
    { "ErrorCodeID", &PrinterStatus_struct::ErrorCodeID },
    { "PaperSize", &PrinterStatus_struct::PaperSize },
    { "PaperType", &PrinterStatus_struct::PaperType },
    { "NonVornTonerMode", &PrinterStatus_struct::NonVornTonerMode },
    { "LowTonerAlert", &PrinterStatus_struct::LowTonerAlert },
    { "job", &PrinterStatus_struct::job },
    { "drum", &PrinterStatus_struct::drum },
};

// The one-byte fields of the status block; the texts and the wider
// counters have their own keys.
struct ByteField { const char *key; uint8_t DeviceStatus_struct::*field; };
// Several key names also occur in statusFields. They do not clash, because these lie under
// printer/status/<name>/ and those under printer/info/<name>/status/.
const ByteField byteFields[] = {
    { "TonelStatusLevelK", &DeviceStatus_struct::TonelStatusLevelK },
    { "TonelStatusLevelC", &DeviceStatus_struct::TonelStatusLevelC },
    { "TonelStatusLevelM", &DeviceStatus_struct::TonelStatusLevelM },
    { "TonelStatusLevelY", &DeviceStatus_struct::TonelStatusLevelY },
    { "DrumStatusLifeRemain", &DeviceStatus_struct::DrumStatusLifeRemain },
    { "CoverStatusFlags", &DeviceStatus_struct::CoverStatusFlags },
    { "PaperTrayStatus", &DeviceStatus_struct::PaperTrayStatus },
    { "PaperSize", &DeviceStatus_struct::PaperSize },
    { "OutputTrayLevel", &DeviceStatus_struct::OutputTrayLevel },
    { "PrinterStatus", &DeviceStatus_struct::PrinterStatus },
    { "ErrorCodeGroup", &DeviceStatus_struct::ErrorCodeGroup },
    { "ErrorCodeID", &DeviceStatus_struct::ErrorCodeID },
    { "PaperType", &DeviceStatus_struct::PaperType },
    { "NonVornTonerMode", &DeviceStatus_struct::NonVornTonerMode },
    { "AioStatus", &DeviceStatus_struct::AioStatus },
    { "bPhyPrinterStatus", &DeviceStatus_struct::bPhyPrinterStatus },
    { "LowTonerAlert", &DeviceStatus_struct::LowTonerAlert },
};
// clang-format on

SettingsFile statusFile()
{
    // Uses the default codec, Latin1, where the address file is UTF-8. Changing it here changes it
    // for reading and writing alike.
    return SettingsFile(UIConfig::status_file);
}

QString group(const char *prefix, const QString &name, const char *rest)
{
    // The caller supplies the slashes around the name: statusKey, "Office" and "/" give
    // "printer/status/Office/".
    return QString::fromLatin1(prefix) + name + QLatin1String(rest);
}

QString group(const char *prefix, const char *name, const char *rest)
{
    // Decodes the name as UTF-8, as recordText does for the record fields, so both ways to a name
    // end at the same key.
    return group(prefix, QString::fromUtf8(name), rest);
}

QString number(qlonglong value)
{
    // The wide parameter takes a uint32_t counter without loss and prints a one-byte field as a
    // number.
    return QString::number(value);
}

// Changes the map only; the caller decides when to write. The prefix must end in a slash, as the
// key names are appended directly.
void putPrinter(Keys &keys, const QString &prefix, const Printer_struct &printer)
{
    keys[prefix + QLatin1String("name")] = recordText(printer.name);
    keys[prefix + QLatin1String("makeAndModel")] = recordText(printer.makeAndModel);
    keys[prefix + QLatin1String("deviceUri")] = recordText(printer.deviceUri);
    keys[prefix + QLatin1String("connectTo")] = recordText(printer.connectTo);
    keys[prefix + QLatin1String("isDefault")] = SettingsFile::text(printer.isDefault);
    keys[prefix + QLatin1String("isConnected")] = SettingsFile::text(printer.isConnected);
    keys[prefix + QLatin1String("status")] = number(printer.status);
}

// The reverse of putPrinter, with the same keys. An absent key empties its text field, or gives
// false or 0, so nothing of the record's earlier content remains in these fields. Texts too long
// for their field are cut.
void takePrinter(const Keys &keys, const QString &prefix, Printer_struct *printer)
{
    setRecordText(printer->name, keys.value(prefix + QLatin1String("name")));
    setRecordText(printer->makeAndModel, keys.value(prefix + QLatin1String("makeAndModel")));
    setRecordText(printer->deviceUri, keys.value(prefix + QLatin1String("deviceUri")));
    setRecordText(printer->connectTo, keys.value(prefix + QLatin1String("connectTo")));
    printer->isDefault = SettingsFile::flag(keys.value(prefix + QLatin1String("isDefault")));
    printer->isConnected = SettingsFile::flag(keys.value(prefix + QLatin1String("isConnected")));
    printer->status = int(SettingsFile::number(keys.value(prefix + QLatin1String("status"))));
}

// The file as a read-modify-write starts from; false when it could not be
// read whole, and then nothing may be written back.
bool readForUpdate(Keys *keys)
{
    if (statusFile().readForUpdate(keys))
        return true;
    qDebug() << "[StatusFile] the status file cannot be read whole: not saved";
    return false;
}

int writeBack(const Keys &keys)
{
    // Turns the result into the 0 or -1 that the saving functions return.
    return statusFile().write(keys) ? 0 : -1;
}

void putPrinterinfo(Keys &keys, const char *name, const PrinterInfo_struct &info)
{
    // The printer part is written whatever its status. With a status of -1, for example, the seven
    // printer keys change and the stored status keys stay. If none were stored yet, getPrinterinfo
    // later reads them as 0.
    putPrinter(keys, group(printerinfoKey, name, "/printer/"), info.printer);
    // A printer that could not be read keeps the status it last showed.
    if (info.printer.status == 0) {
        const QString prefix = group(printerinfoKey, name, "/status/");
        for (const StatusField &field : statusFields)
            keys[prefix + QLatin1String(field.key)] = number(info.status.*field.field);
    }
}

} // namespace

int savePrinterinfo(const char *name, PrinterInfo_struct *info)
{
    // A null info counts as nothing to save and returns 0, while a null name is an error.
    if (!info) {
        qDebug() << "[savePrinterinfo] printerinfo was nullpointer";
        return 0;
    }
    if (!name)
        return -1;
    Keys keys;
    if (!readForUpdate(&keys))
        return -1;
    // The record is filed under the name argument, which need not equal the name inside the
    // record.
    putPrinterinfo(keys, name, *info);
    return writeBack(keys);
}

int savePrinterinfoList(const QList<PrinterInfo_struct> &list)
{
    // One read and one write for the whole list: a refresh of many printers
    // holds the status lock for one file write, not one per printer.
    Keys keys;
    if (!readForUpdate(&keys))
        return -1;
    for (const PrinterInfo_struct &info : list) {
        // A name may fill its field without a terminating zero. The buffer is one byte longer and
        // starts out zeroed, so the copy ends in a zero in that case too.
        char name[sizeof info.printer.name + 1] = {};
        std::memcpy(name, info.printer.name, sizeof info.printer.name);
        putPrinterinfo(keys, name, info);
    }
    // An empty list still rewrites the file, with its keys unchanged. If two records share a name,
    // the later one replaces the values it writes.
    return writeBack(keys);
}

int getPrinterinfo(const char *name, PrinterInfo_struct *info)
{
    if (!name || !info)
        return -1;
    const Keys keys = statusFile().read();
    const QString printer = group(printerinfoKey, name, "/printer/");
    // Without the name key there is no record, and *info is left untouched.
    if (!keys.contains(printer + QLatin1String("name")))
        return -1;
    takePrinter(keys, printer, &info->printer);
    const QString status = group(printerinfoKey, name, "/status/");
    for (const StatusField &field : statusFields)
        info->status.*field.field = int(SettingsFile::number(keys.value(status + field.key)));
    // The service stores a USB printer that a scan holds with the code
    // instead of a status: it is there, only busy.
    if (info->printer.status == UIConfig::usb_error_scanning) {
        // Must come after the loop above, which would overwrite PrinterStatus with the stored
        // value. The caller sees a connected printer with status 0 and the code in PrinterStatus;
        // the file keeps the code as the printer's status.
        info->printer.status = 0;
        info->printer.isConnected = true;
        info->status.PrinterStatus = UIConfig::usb_error_scanning;
    }
    return 0;
}

int saveStatus(const char *name, DeviceStatus_struct *status)
{
    if (!name || !status)
        return -1;
    Keys keys;
    if (!readForUpdate(&keys))
        return -1;
    // This group is separate from the one savePrinterinfo fills, so saving the block does not
    // alter what getPrinterinfo returns.
    const QString prefix = group(statusKey, name, "/");
    for (const ByteField &field : byteFields)
        keys[prefix + QLatin1String(field.key)] = number(status->*field.field);
    keys[prefix + QLatin1String("OwnerName")] = recordText(status->OwnerName);
    keys[prefix + QLatin1String("DocuName")] = recordText(status->DocuName);
    keys[prefix + QLatin1String("PrintingPage")] = number(status->PrintingPage);
    keys[prefix + QLatin1String("Copies")] = number(status->Copies);
    keys[prefix + QLatin1String("TotalCounter")] = number(status->TotalCounter);
    return writeBack(keys);
}

int readStatus(const char *name, DeviceStatus_struct *status)
{
    if (!name || !status)
        return -1;
    const Keys keys = statusFile().read();
    const QString prefix = group(statusKey, name, "/");
    // saveStatus writes this key with each block, so its absence means that none was saved for the
    // name. *status is then left as it was.
    if (!keys.contains(prefix + QLatin1String("PrinterStatus")))
        return -1;
    // Gives 0 for a key that is absent or holds no number, so an incomplete block still loads.
    const auto value = [&](const char *key) {
        return SettingsFile::number(keys.value(prefix + QLatin1String(key)));
    };
    // Numbers are cut to the width of their field.
    for (const ByteField &field : byteFields)
        status->*field.field = uint8_t(value(field.key));
    setRecordText(status->OwnerName, keys.value(prefix + QLatin1String("OwnerName")));
    setRecordText(status->DocuName, keys.value(prefix + QLatin1String("DocuName")));
    // A stored 70000 would come back as 4464, which is 70000 less 65536.
    status->PrintingPage = uint16_t(value("PrintingPage"));
    status->Copies = uint16_t(value("Copies"));
    status->TotalCounter = uint32_t(value("TotalCounter"));
    return 0;
}

int removePrinters()
{
    Keys keys;
    if (!readForUpdate(&keys))
        return -1;
    // Empties the list of printers only; what is stored under printer/info and printer/status
    // stays. The name has no closing slash because removeGroup adds it.
    SettingsFile::removeGroup(keys, QStringLiteral("printer/mdl"));
    return writeBack(keys);
}

int savePrinter(Printer_struct *printer)
{
    if (!printer)
        return 0;
    Keys keys;
    if (!readForUpdate(&keys))
        return -1;
    // Adds the printer or overwrites the one of the same name. The name must not be empty, or
    // getPrinters will not list the record.
    putPrinter(keys, group(printersKey, recordText(printer->name), "/"), *printer);
    return writeBack(keys);
}

int replacePrinterList(const QList<Printer_struct> &printers)
{
    // One read and one write, however many printers: the status lock is
    // held for one file write per refresh.
    Keys keys;
    if (!readForUpdate(&keys))
        return -1;
    // The old list goes first, so printers absent from the new one disappear. Both steps happen in
    // the map before the single write, so a reader does not find the list empty in between.
    SettingsFile::removeGroup(keys, QStringLiteral("printer/mdl"));
    for (const Printer_struct &printer : printers)
        putPrinter(keys, group(printersKey, recordText(printer.name), "/"), printer);
    return writeBack(keys);
}

// Hands over the listed printers in name order and returns 0 even when the file is missing or
// holds none, so the result does not tell whether a printer was found.
int getPrinters(PrinterCallback callback, void *userData)
{
    // The keys are a snapshot: a callback that saves to the status file does not disturb this
    // loop, and its changes show up in the next call.
    const Keys keys = statusFile().read();
    const QString prefix = QLatin1String(printersKey);
    for (const QString &name : SettingsFile::childGroups(keys, prefix)) {
        // The record lives for one round of the loop. A callback that needs it longer must copy
        // it, not keep the pointer.
        Printer_struct printer {};
        takePrinter(keys, prefix + name + QLatin1Char('/'), &printer);
        if (callback)
            callback(userData, &printer);
    }
    return 0;
}
