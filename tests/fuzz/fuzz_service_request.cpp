// A request on the status service's socket as any local process may send it:
// up to 1023 bytes in a zeroed 1024-byte buffer, split into command, printer
// name and device id; a device id's status field is decoded as the report
// handler decodes it.
#include "DeviceStatus.h"
#include "ServiceRequest.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char buffer[1024] = {};
    std::memcpy(buffer, data, size < 1023 ? size : 1023);
    const ServiceRequest request = parseServiceRequest(buffer, int(sizeof buffer));
    if (request.command == ServiceRequest::Command::DeviceId) {
        DeviceStatus_struct decoded {};
        PrinterStatus_struct converted {};
        if (parseDeviceStatus(request.deviceId.constData(), &decoded) == 0)
            convertDeviceStatus(&decoded, &converted);
    }
    return 0;
}
