// Bytes from a host read by the simulated scanner as its commands, the scan
// information of "Si" among them; what it answers is taken, up to 4 MB.

#include "printer-sim/FaultScript.h"
#include "printer-sim/ScannerEngine.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    sim::FaultScript faults;
    sim::ScannerEngine scanner(faults);
    // Half the bytes at once, the rest one by one, as a stream may split them.
    const size_t half = bytes.size() / 2;
    scanner.receive(bytes.data(), half);
    for (size_t i = half; i < bytes.size(); ++i)
        scanner.receive(bytes.data() + i, 1);
    size_t taken = 0;
    while (scanner.hasOutput() && taken < (4u << 20))
        taken += scanner.take(65536).size() + 1;
    return 0;
}
