#include "store/AddressWatch.h"

#include "files/Log.h"
#include "net/KeyedHash.h"
#include "net/NetIO.h"
#include "store/AddressProbe.h"
#include "store/PrinterIpFile.h"
#include "store/RecordText.h"
#include "store/StatusFile.h"

#include <QDebug>
#include <QUrl>

namespace {

// The make-and-model prefixes the LAN search is given in place of the
// queue's whole make and model.
const char *const searchModels[]
    = { "NORVEL Tessiro M3", "NORVEL RK40A-GXR", "NORVEL Tessiro M7", "NORVEL RK40A-GVT" };

QString searchModel(const QString &makeAndModel)
{
    for (const char *model : searchModels) {
        if (makeAndModel.startsWith(QLatin1String(model)))
            return QLatin1String(model);
    }
    return makeAndModel;
}

// The queue's address as its device URI names it (resolved, as text).
QString queueAddress(const QString &deviceUri)
{
    const QString host = QUrl(deviceUri, QUrl::TolerantMode).host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return QString();
    QString address;
    for (int attempt = 0; attempt < 3 && address.isEmpty(); ++attempt) {
        const QHostAddress resolved = resolveHostAddress(host);
        address = resolved.isNull() ? QString() : resolved.toString();
    }
    return address;
}

void serverLog(const char *name, const QString &value)
{
    write_server_log_str(name, value.toUtf8().constData());
}

} // namespace

AddressWatch::AddressWatch(AddressProbe &addressProbe)
    : probe(addressProbe)
{ }

bool AddressWatch::lookup(const QString &name, const QString &address, PrinterIpInfo *info)
{
    qDebug() << "printerName key: " << QLatin1String(printerIpKey) + name;
    PrinterIpFile file;
    if (file.entry(name, info))
        return true;
    // A queue deleted and added again under a new name keeps its printer's
    // entry, but only when the device that answers at the address now is
    // that printer: another device that took the address over must be
    // registered afresh, not inherit the old printer's hashes.
    PrinterIpInfo stale;
    if (!file.entryWithAddress(name, address, &stale))
        return false;
    const QString mac = probe.macAddress(address);
    if (stale.macStr.isEmpty() || computeSha256Hash(mac) != stale.macStr) {
        qDebug() << "another device answers at" << address << "than the entry of" << stale.name;
        return false;
    }
    stale.name = name;
    stale.flag = false;
    if (!file.store(name, stale, true))
        return false;
    if (info)
        *info = stale;
    return true;
}

bool AddressWatch::registerPrinter(
    const Printer_struct &printer, const QString &address, PrinterIpInfo *info)
{
    if (!probe.answersPing(address))
        return false;
    const QString mac = probe.macAddress(address);
    qDebug() << "macStr : " << mac << " macStr.contains(\":\")"
             << (mac.contains(QLatin1Char(':')) ? "true" : "false");
    if (mac.isEmpty() || !mac.contains(QLatin1Char(':')))
        return false;
    const QString serial = probe.serialNumber(address);
    qDebug() << "snmp_get_deviceSN :  ret " << (serial.isEmpty() ? 0 : 1);
    if (serial.isEmpty())
        return false;
    PrinterIpInfo entry;
    entry.name = recordText(printer.name);
    entry.ip = address;
    entry.deviceUri = recordText(printer.deviceUri);
    entry.makeAndModel = recordText(printer.makeAndModel);
    entry.snStr = computeSha256Hash(serial);
    entry.macStr = computeSha256Hash(mac);
    qDebug() << "ip : " << address << "printer->status : " << printer.status;
    if (!PrinterIpFile().store(entry.name, entry, false))
        return false;
    *info = entry;
    return true;
}

bool AddressWatch::isAtAddress(const QString &address, const PrinterIpInfo &info)
{
    if (!probe.answersPing(address))
        return false;
    const QString mac = probe.macAddress(address);
    serverLog("get_MacAddressforIP : ", mac);
    if (computeSha256Hash(mac) == info.macStr) {
        write_server_log_str("printerIpInfo.macStr == computeSha256Hash(macStr)1 : ", "1");
        return true;
    }
    write_server_log_str("printerIpInfo.macStr == computeSha256Hash(macStr)2 : ", "0");
    return false;
}

int AddressWatch::check(Printer_struct *printer, bool forced, bool last)
{
    if (!printer)
        return 0;
    const QString deviceUri = recordText(printer->deviceUri);
    if (deviceUri.startsWith(QLatin1String("usb://")))
        return 0;
    const QString name = recordText(printer->name);
    const QString address = queueAddress(deviceUri);
    if (address.isEmpty())
        return 0;

    PrinterIpInfo info;
    const bool found = lookup(name, address, &info);
    qDebug() << "printerIpInfo.name : " << info.name << "printerIpInfo.ip : " << info.ip
             << "printerIpInfo.deviceUri : " << info.deviceUri << "hasFile1 : " << found;
    // A printer that cannot be registered now is tried again at the next
    // check. Once registered, the watch below compares with the hashes just
    // stored, so a new printer is checked at its own address, not searched for.
    if ((!found || info.snStr.isEmpty() || info.macStr.isEmpty())
        && !registerPrinter(*printer, address, &info))
        return 0;

    qDebug() << "===printer->status: " << printer->status;
    if (forced || probe.isPrinting(name)) {
        serverLog("printer_is_printing(printer->name) printer->name :", name);
        if (!isAtAddress(address, info)) {
            // No answer, or another device answers: look for the printer.
            serverLog("printer->status", QString::number(printer->status));
            write_server_log_str("!ping_status((char *)ip.toLatin1().constData()) ",
                probe.answersPing(address) ? "0" : "1");
            write_server_log_str(
                "printer_is_printing(printer->name)) ", probe.isPrinting(name) ? "1" : "0");
            const QString model = searchModel(recordText(printer->makeAndModel));
            qDebug() << "start Auto_Change_NetWorkPrinter_IP "
                     << "printer->name : " << name << "ip :  " << address;
            probe.changeAddress(name, info.snStr, info.macStr, model, address);
            qDebug() << " stop Auto_Change_NetWorkPrinter_IP ";
        }
    }

    // The address the queue had before any re-pointing above; a changed
    // URI is seen by the next check.
    bool notice = false;
    const bool changed = PrinterIpFile().updateFlags(name, address, forced, &notice, last);
    return forced ? int(notice) : int(changed);
}
