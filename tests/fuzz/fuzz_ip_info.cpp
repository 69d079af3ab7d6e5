// What a local client sends the status service's address-repair server, read
// as an IpInfo request.

#include "ipc/IpInfo.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    // An exactly sized copy: a read past what arrived is a sanitizer report.
    const std::vector<char> bytes(data, data + size);
    IpInfoRequest request;
    const bool read
        = readIpInfoRequest(bytes.empty() ? nullptr : bytes.data(), int(size), &request);
    if (read != (size >= 16) || request.ip.size() > 64 || request.printerName.size() > 128)
        __builtin_trap();
    return 0;
}
