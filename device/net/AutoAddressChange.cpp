#include "net/AutoAddressChange.h"

#include "cups/CupsQueueTools.h"
#include "files/Log.h"
#include "net/KeyedHash.h"
#include "net/MacAddressLookup.h"
#include "net/SnmpClient.h"

#include <QDebug>

#include <cstring>

namespace {

// Room for the serial number; what a reply holds is cut to fit.
constexpr int kSerialBuffer = 255;

} // namespace

QString printerSerialNumber(const QString &address)
{
    const QByteArray host = address.toLatin1();
    char serial[kSerialBuffer] = {};
    // A printer that is still waking up may miss the first question.
    if (snmp_get_deviceSN(host.constData(), serial, int(sizeof serial)) == 0)
        snmp_get_deviceSN(host.constData(), serial, int(sizeof serial));
    return QString::fromUtf8(serial, int(strnlen(serial, sizeof serial)));
}

namespace {

// An empty stored hash matches nothing: a printer whose MAC address or serial
// number cannot be read also hashes to the empty text.
bool sameHash(const QString &candidate, const QString &stored)
{
    return !stored.isEmpty() && candidate == stored;
}

void changeAddress(DiscoveredPrinter *found, const QString &queue, const QString &snHash,
    const QString &macHash, const QString &model, const QString &currentAddress)
{
    write_server_log("Auto_Change_NetWorkPrinter_IP\n");
    for (const DiscoveredPrinter *printer = found; printer; printer = printer->next) {
        // Discovery's model names are not make-and-model texts, so this
        // passes over nothing that callers hand in; kept for callers that do.
        if (QString::fromUtf8(printer->model) == model)
            continue;
        const QString address = QString::fromLatin1(printer->ip);
        if (address == currentAddress) {
            write_server_log("The find Ap is Same\n");
            break;
        }
        const QString macCandidate = computeSha256Hash(get_MacAddressforIP(address));
        const QString snCandidate = computeSha256Hash(printerSerialNumber(address));
        qDebug() << "strTepMac :" << macCandidate;
        qDebug() << "MacAddress :" << macHash;
        qDebug() << "strSN :" << snCandidate;
        qDebug() << "SN :" << snHash;
        if (sameHash(macCandidate, macHash) && sameHash(snCandidate, snHash)) {
            setPrinterSocketUri(queue.toUtf8().constData(), printer->ip, "", true);
            break;
        }
    }
}

} // namespace

bool changeNetworkPrinterAddressOn(const std::vector<Ipv4Interface> &interfaces,
    const QString &queue, const QString &snHash, const QString &macHash, const QString &model,
    const QString &currentAddress)
{
    if (queue.isEmpty() || model.isEmpty())
        return false;
    DiscoveredPrinter *found = nullptr;
    int count = 0;
    if (!discoverPrintersOn(interfaces, &found, &count)) {
        freeDiscoveredPrinters(found);
        return false;
    }
    changeAddress(found, queue, snHash, macHash, model, currentAddress);
    freeDiscoveredPrinters(found);
    return true;
}

bool Auto_Change_NetWorkPrinter_IP(const QString &queue, const QString &snHash,
    const QString &macHash, const QString &model, const QString &currentAddress)
{
    if (queue.isEmpty() || model.isEmpty())
        return false;
    std::vector<Ipv4Interface> interfaces;
    systemIpv4Interfaces(&interfaces);
    return changeNetworkPrinterAddressOn(interfaces, queue, snHash, macHash, model, currentAddress);
}
