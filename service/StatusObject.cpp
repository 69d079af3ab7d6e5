#include "StatusObject.h"

#include "DeviceIO.h"
#include "DeviceManager.h"
#include "DeviceStatus.h"
#include "files/UIConfig.h"
#include "net/NetIO.h"
#include "net/SnmpBer.h"
#include "net/SnmpClient.h"
#include "store/StatusManager.h"

#include <QHostAddress>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// How long one round of the network status waits for replies. The query
// ends as soon as every printer has answered; a silent one must not hold
// the answers of all the others beyond the refresh period (the query's own
// budget grows by a second per printer asked).
constexpr int kNetReplyWaitMs = 5000;

// One form per address, so that "::0001" in a URI and "::1" as the sender
// of a reply are one printer.
QString canonicalAddress(const QString &text, bool *isIpv6 = nullptr)
{
    QHostAddress address;
    if (!address.setAddress(text))
        return QString();
    if (isIpv6)
        *isIpv6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    return address.toString();
}

void netStatusCallback(const char *sender, const char *deviceId, int, void *userData)
{
    auto *records = static_cast<QList<PrinterInfo_struct> *>(userData);
    const QString from = canonicalAddress(QString::fromLatin1(sender));
    if (from.isEmpty())
        return;
    const QByteArray fromText = from.toLatin1();
    DeviceStatus_struct parsed {};
    const bool hasStatus = parseDeviceStatus(deviceId, &parsed) == 0;
    for (PrinterInfo_struct &record : *records) {
        if (std::strncmp(
                record.printer.connectTo, fromText.constData(), sizeof record.printer.connectTo)
            != 0)
            continue;
        record.printer.isConnected = true;
        if (hasStatus) {
            convertDeviceStatus(&parsed, &record.status);
            record.printer.status = 0;
        }
    }
}

} // namespace

StatusObject::StatusObject(QObject *parent)
    : QObject(parent)
    , makeTransport(&DeviceManager::new_device)
{ }

void StatusObject::update_status(QList<Printer_struct> printers)
{
    if (printers.isEmpty())
        return;

    PrinterInfo_struct info {};
    info.printer = printers.first();
    DeviceIO *transport = makeTransport ? makeTransport(&info.printer) : nullptr;
    // The transport raises the process-wide "printing" flag when the queue
    // prints, and the status read then answers 0 with the last printer's
    // toner level, the panel's view of its own test page. Here that would
    // store one printer's level under another, and keep doing so for every
    // later read: the flag is ours alone (this worker is the service's only
    // USB reader), so a raised flag means "printing".
    gbprintTestPageStatus = false;
    int result = getPrinterInfoFromDevice(transport, &info);
    if (gbprintTestPageStatus.exchange(false))
        result = UIConfig::usb_error_printing;
    delete transport;
    // The queue is printing, so the device was left alone: the stored
    // records keep what they had.
    if (result == UIConfig::usb_error_printing)
        return;

    StatusManager store;
    for (const Printer_struct &printer : printers) {
        info.printer = printer;
        info.printer.status = result;
        info.printer.isConnected = result == 0 || result == UIConfig::usb_error_scanning;
        store.savePrinterInfoToFile(printer.name, &info);
    }
    QThread::usleep(1000);
}

void StatusObject::update_net_status(QList<QList<Printer_struct>> printers_list)
{
    QList<PrinterInfo_struct> records;
    // The address texts stay alive until both queries have returned.
    std::vector<QByteArray> v4Hosts;
    std::vector<QByteArray> v6Hosts;
    for (const PrinterGroup &group : printers_list) {
        if (group.isEmpty())
            continue;
        bool isIpv6 = false;
        const QString address
            = canonicalAddress(getDeviceUriAddress(group.first().deviceUri), &isIpv6);
        const QByteArray text = address.toLatin1();
        if (!text.isEmpty())
            (isIpv6 ? v6Hosts : v4Hosts).push_back(text);
        for (const Printer_struct &printer : group) {
            PrinterInfo_struct record {};
            record.printer = printer;
            record.printer.isConnected = false;
            record.printer.status = -1;
            std::snprintf(
                record.printer.connectTo, sizeof record.printer.connectTo, "%s", text.constData());
            records.append(record);
        }
    }
    if (records.isEmpty())
        return;

    const auto query = [&records](std::vector<QByteArray> &hosts, bool ipv6) {
        if (hosts.empty())
            return;
        std::vector<const char *> texts;
        for (const QByteArray &host : hosts)
            texts.push_back(host.constData());
        char buffer[kSnmpMaxDeviceId + 1]; // a whole device id and its terminator
        SnmpQueryContext context;
        context.buffer = buffer;
        context.bufferSize = int(sizeof buffer);
        context.callback = netStatusCallback;
        context.userData = &records;
        context.ipv6 = ipv6;
        context.budgetMs = kNetReplyWaitMs;
        snmpQueryHosts(&context, texts.data(), int(texts.size()));
    };
    query(v4Hosts, false);
    query(v6Hosts, true);

    StatusManager store;
    store.savePrinterInfoListToFile(records);
    store.syncPrinterInfoList(records);
}
