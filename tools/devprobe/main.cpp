// devprobe: reads one printer through the device layer and prints what it
// reports, for people diagnosing a printer and for the demo.
//
//   devprobe socket://127.0.0.5:9100
//
// Prints the IEEE-1284 device id, the decoded status fields as name=value
// lines and, for a network printer, the serial number. Exits 1 when the
// printer cannot be read, 2 on a usage error.
#include "DeviceManager.h"
#include "DeviceIO.h"
#include "DeviceStatus.h"
#include "net/SnmpClient.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

void printStatus(const PrinterStatus_struct &s)
{
    const struct {
        const char *name;
        int value;
    } fields[] = {
        { "PrinterStatus", s.PrinterStatus },
        { "trayPaperTrayStatus", s.trayPaperTrayStatus },
        { "TonelStatusLevelC", s.TonelStatusLevelC },
        { "TonelStatusLevelM", s.TonelStatusLevelM },
        { "TonelStatusLevelY", s.TonelStatusLevelY },
        { "TonelStatusLevelK", s.TonelStatusLevelK },
        { "ErrorCodeGroup", s.ErrorCodeGroup },
        { "ErrorCodeID", s.ErrorCodeID },
        { "PaperSize", s.PaperSize },
        { "PaperType", s.PaperType },
        { "NonVornTonerMode", s.NonVornTonerMode },
        { "LowTonerAlert", s.LowTonerAlert },
        { "spare", s.spare },
        { "job", s.job },
        { "drum", s.drum },
    };
    for (const auto &field : fields)
        printf("%s=%d\n", field.name, field.value);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2 || strlen(argv[1]) >= sizeof(Printer_struct::deviceUri)) {
        fprintf(stderr, "usage: devprobe DEVICE-URI\n");
        return 2;
    }

    Printer_struct printer {};
    strncpy(printer.deviceUri, argv[1], sizeof printer.deviceUri - 1);
    DeviceManager manager;
    DeviceIO *device = manager.getDevice(&printer);

    char deviceId[1024] = {};
    const int idResult = device->getDeviceId(&printer, deviceId, sizeof deviceId - 1);
    if (idResult != 0) {
        fprintf(stderr, "devprobe: cannot read the device id of %s (result %d)\n", argv[1], idResult);
        return 1;
    }
    printf("deviceId=%s\n", deviceId);

    DeviceStatus_struct block {};
    PrinterStatus_struct decoded {};
    if (parseDeviceStatus(deviceId, &block) != 0) {
        fprintf(stderr, "devprobe: the device id carries no status block\n");
        return 1;
    }
    convertDeviceStatus(&block, &decoded);
    printStatus(decoded);

    if (device->getDeviceType() == DeviceKindNetwork) {
        char serial[65] = {};
        const QByteArray address = QByteArray(device->getDeviceAddress());
        if (snmp_get_deviceSN(address.constData(), serial, sizeof serial) == 1)
            printf("serial=%s\n", serial);
        else
            printf("serial=\n");
    }
    return 0;
}
