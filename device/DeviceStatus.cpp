#include "DeviceStatus.h"

#include "DeviceIO.h"
#include "DeviceManager.h"

#include <cstring>
#include <string>

DeviceStatus_struct status {};
std::atomic<unsigned char> gbToner { 100 };
std::atomic<unsigned char> gbLowTonerAlert { 0 };
std::atomic<bool> gbprintTestPageStatus { false };
std::atomic<bool> gbOpenDevice { true };
std::atomic<bool> gbBusytatus { false };

std::mutex &deviceStatusMutex()
{
    static std::mutex mutex;
    return mutex;
}

namespace {

constexpr int deviceIdBufferSize = 1024;

int levelOrNone(uint8_t level)
{
    return level >= 128 ? -1 : level;
}

// Applies the outcome of a device-id read to `out`; the caller holds
// deviceStatusMutex(). `readResult` is the transport's result.
int applyDeviceIdRead(int readResult, const char *deviceId, DeviceStatus_struct *out)
{
    if (readResult == 0) {
        const int rc = parseDeviceStatus(deviceId, out);
        gbLowTonerAlert = out->LowTonerAlert;
        // 101 to 255 mean "no level": the remembered level stays the last real one.
        if (out->TonelStatusLevelK <= 100)
            gbToner = out->TonelStatusLevelK;
        gbprintTestPageStatus = false;
        return rc;
    }
    if (gbprintTestPageStatus) {
        // A printer busy with the test page does not answer; show it printing.
        out->PrinterStatus = 1;
        out->TonelStatusLevelK = gbToner;
        out->LowTonerAlert = gbLowTonerAlert;
        return 0;
    }
    return readResult;
}

int fetchDeviceId(DeviceIO *io, Printer_struct *printer, char (&buffer)[deviceIdBufferSize])
{
    memset(buffer, 0, sizeof buffer);
    // One byte is kept back so the text always ends inside the buffer.
    return io->getDeviceId(printer, buffer, deviceIdBufferSize - 1);
}

} // namespace

int base64CharValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int parseDeviceStatus(const char *deviceId, DeviceStatus_struct *out)
{
    if (!deviceId || !out)
        return -1;
    const char *field = strstr(deviceId, "STS:");
    if (!field)
        return -1;

    // The block is not cut at the field's ';': characters outside the
    // alphabet are skipped, and the appended pads always end the decoding.
    const std::string text = std::string(field + 4) + "====";
    auto *bytes = reinterpret_cast<uint8_t *>(out);
    int written = 0;
    int capacity = int(sizeof(DeviceStatus_struct));
    size_t pos = 0;

    for (;;) {
        char group[4];
        int collected = 0;
        while (collected < 4 && pos < text.size()) {
            const char c = text[pos++];
            if (c == '=' || base64CharValue(c) >= 0)
                group[collected++] = c;
        }
        if (collected < 4)
            return 0;

        int count = 3;
        bool padsOnly = true;
        for (int i = 3; i >= 0; --i) {
            if (group[i] != '=') {
                padsOnly = false;
                continue;
            }
            if (!padsOnly)
                return 0; // a '=' inside the group
            --count;
        }
        if (count < 0)
            count = 0;

        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 6) | uint32_t(group[i] == '=' ? 0 : base64CharValue(group[i]));
        if (count > capacity)
            return 0;
        for (int i = 0; i < count; ++i)
            bytes[written++] = uint8_t(value >> (16 - 8 * i));
        capacity -= count;
        if (count != 3)
            return 0;
    }
}

int convertDeviceStatus(const DeviceStatus_struct *in, PrinterStatus_struct *out)
{
    if (!in || !out)
        return -1;
    out->PrinterStatus = in->PrinterStatus;
    out->trayPaperTrayStatus = in->PaperTrayStatus == 254 ? 2 : in->PaperTrayStatus == 255 ? 1 : 0;
    out->TonelStatusLevelC = levelOrNone(in->TonelStatusLevelC);
    out->TonelStatusLevelM = levelOrNone(in->TonelStatusLevelM);
    out->TonelStatusLevelY = levelOrNone(in->TonelStatusLevelY);
    out->TonelStatusLevelK = levelOrNone(in->TonelStatusLevelK);
    out->ErrorCodeGroup = in->ErrorCodeGroup;
    out->ErrorCodeID = in->ErrorCodeID;
    out->PaperSize = in->PaperSize;
    out->PaperType = in->PaperType;
    out->NonVornTonerMode = in->NonVornTonerMode;
    out->LowTonerAlert = in->LowTonerAlert;
    out->spare = in->reserved2[0];
    out->job = in->bPhyPrinterStatus;
    out->drum = levelOrNone(in->DrumStatusLifeRemain);
    return 0;
}

int readDeviceStatus(DeviceIO *io, Printer_struct *printer, DeviceStatus_struct *out)
{
    if (!io || !printer || !out)
        return -1;
    char deviceId[deviceIdBufferSize];
    const int readResult = fetchDeviceId(io, printer, deviceId);
    std::lock_guard<std::mutex> lock(deviceStatusMutex());
    return applyDeviceIdRead(readResult, deviceId, out);
}

int getPrinterStatusFromDevice(DeviceIO *io, Printer_struct *printer, PrinterStatus_struct *out)
{
    if (!io || !printer || !out)
        return -1;
    char deviceId[deviceIdBufferSize];
    const int readResult = fetchDeviceId(io, printer, deviceId);

    // The read itself runs unlocked; decoding into the shared record and
    // converting from it is one step, so no other read interleaves.
    std::lock_guard<std::mutex> lock(deviceStatusMutex());
    const int rc = applyDeviceIdRead(readResult, deviceId, &status);
    if (rc != 0 && !gbOpenDevice)
        memset(&status, 0xff, sizeof status); // the device is gone: no levels, no state
    convertDeviceStatus(&status, out);
    return rc;
}

int getPrinterInfoFromDevice(DeviceIO *io, PrinterInfo_struct *info)
{
    if (!info)
        return -1;
    return getPrinterStatusFromDevice(io, &info->printer, &info->status);
}

int readDeviceStatusByManager(DeviceIOManager *manager, Printer_struct *printer,
                              DeviceStatus_struct *out)
{
    if (!manager || !printer || !out)
        return -1;
    return readDeviceStatus(manager->getDevice(printer), printer, out);
}

int getPrinterStatusByManager(DeviceIOManager *manager, Printer_struct *printer,
                              PrinterStatus_struct *out)
{
    if (!manager || !printer || !out)
        return -1;
    return getPrinterStatusFromDevice(manager->getDevice(printer), printer, out);
}
