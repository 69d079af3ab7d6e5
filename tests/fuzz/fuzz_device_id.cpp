// A printer's IEEE-1284 device id as it arrives over USB or SNMP: the
// status block after "STS:" decoded into the 108-byte record and converted
// for the screens, and the model name taken from MFG: and MDL:.

#include "DeviceStatus.h"
#include "vendor/SettingsBlocks.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65535)
        return 0;
    // The text as a transport hands it over: zero-terminated, in an exactly
    // sized block, so a read past its end is a sanitizer report.
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    DeviceStatus_struct block;
    std::memset(&block, 0xA5, sizeof block);
    parseDeviceStatus(text.data(), &block);
    PrinterStatus_struct converted {};
    convertDeviceStatus(&block, &converted);

    SettingsBlocks::modelName(QByteArray(text.data(), int(size)));
    return 0;
}
