#include "PrinterAtAddress.h"

#include "PrinterRecords.h"
#include "SupportedModels.h"
#include "net/AutoAddressChange.h"
#include "net/KeyedHash.h"
#include "net/SnmpBer.h"
#include "net/SnmpClient.h"
#include "store/PrinterIpFile.h"
#include "vendor/SettingsBlocks.h"

#include <QDebug>

#include <cstring>

namespace {

bool isSupportedModel(const QByteArray &deviceId)
{
    Printer_struct candidate {};
    const QByteArray model = SettingsBlocks::modelName(deviceId).toUtf8();
    std::strncpy(candidate.makeAndModel, model.constData(), sizeof candidate.makeAndModel - 1);
    return isDeviceSupported(&candidate);
}

} // namespace

PrinterAtAddress::Verdict PrinterAtAddress::identify(const QString &queue, const QString &address)
{
    const QByteArray host = address.toLatin1();
    char deviceId[kSnmpMaxDeviceId + 1] = {};
    if (snmpGetDeviceIdV4(host.constData(), deviceId, int(sizeof deviceId)) != 0) {
        qDebug() << "no device id from" << address;
        return Verdict::NoPrinter;
    }
    if (!isSupportedModel(QByteArray(deviceId, int(strnlen(deviceId, sizeof deviceId))))) {
        qDebug() << "not a supported model at" << address;
        return Verdict::UnsupportedModel;
    }
    // Without the service's record of the queue's printer there is nothing
    // that tells two printers of the family apart.
    PrinterIpInfo stored;
    if (!PrinterIpFile().entry(queue, &stored) || stored.snStr.isEmpty())
        return Verdict::QueuePrinter;
    // A printer whose serial cannot be read hashes to the empty text and
    // matches no stored hash.
    if (computeSha256Hash(printerSerialNumber(address)) != stored.snStr) {
        qDebug() << "another printer than the queue's at" << address;
        return Verdict::OtherPrinter;
    }
    return Verdict::QueuePrinter;
}
