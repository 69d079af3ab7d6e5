// The address-repair record as any local process may send it: whatever
// bytes arrived on the connection, at most one record of them read.
#include "AddressRepairRequest.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const AddressRepairRequest request = parseAddressRepairRequest(bytes);
    return request.printerName.size() > 128 || request.ip.size() > 64 ? 1 : 0;
}
