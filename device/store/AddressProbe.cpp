/*
 * Answers the address watch's questions by handing each one to the function that does the work,
 * converting between Qt and C strings where that function needs it.
 */
#include "store/AddressProbe.h"

#include "cups/CupsQueueTools.h"
#include "net/AutoAddressChange.h"
#include "net/MacAddressLookup.h"
#include "net/Ping.h"
#include "net/SnmpClient.h"

#include <cstring>

namespace {

// Room for the serial number; a longer one is cut to fit.
constexpr int kSerialBuffer = 255;

class NetworkProbe : public AddressProbe
{
public:
    bool answersPing(const QString &address) override
    {
        return ping_status(address.toLatin1().constData());
    }
    QString macAddress(const QString &address) override { return get_MacAddressforIP(address); }
    QString serialNumber(const QString &address) override
    {
        char serial[kSerialBuffer] = {};
        // Only 1 means that a serial was written; both 0 (no serial) and -1 (not an address)
        // become the empty text.
        if (snmp_get_deviceSN(address.toLatin1().constData(), serial, int(sizeof serial)) != 1)
            return QString();
        return QString::fromUtf8(serial, int(strnlen(serial, sizeof serial)));
    }
    bool isPrinting(const QString &queue) override
    {
        return printer_is_printing(queue.toUtf8().constData());
    }
    bool changeAddress(const QString &queue, const QString &snHash, const QString &macHash,
        const QString &model, const QString &currentAddress) override
    {
        return Auto_Change_NetWorkPrinter_IP(queue, snHash, macHash, model, currentAddress);
    }
};

} // namespace

AddressProbe &AddressProbe::network()
{
    // Built on the first call and shared by all callers; it holds no data of its own.
    static NetworkProbe probe;
    return probe;
}
