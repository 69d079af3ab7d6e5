// Bytes from the scanner read as its replies to one scan: the answers to the
// lock and the start, the data headers and their blocks, the status that
// ends the page, then what follows an abort and a feeder request.

#include "DeviceIO.h"
#include "DeviceManager.h"
#include "scan/ScanJob.h"
#include "scan/ScanParameters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A transport that answers every read from the fuzzer's bytes, the way TCP
// does (a read gets all it asked for, or fails), and takes every write.
class ReplayDevice : public DeviceIO
{
public:
    using DeviceIO::open;

    const uint8_t *data = nullptr;
    size_t size = 0;

    int getDeviceType() override { return 2; }
    int close() override { return 0; }
    int write(const char *, int len) override { return len; }
    int read(char *buf, int len) override { return read_bulk(buf, len); }
    int getDeviceId_without_open(char *, int) override { return -1; }
    int write_bulk(const char *, int len) override { return len; }
    int read_bulk(char *buf, int len) override
    {
        if (len < 0 || size_t(len) > size)
            return -1;
        std::memcpy(buf, data, size_t(len));
        data += len;
        size -= size_t(len);
        return len;
    }
    int open(int) override { return 0; }
    int resolve(const char *) override { return 0; }
    bool isConnected() override { return true; }
    int getDeviceId(char *, int) override { return -1; }
    const char *getDeviceAddress() override { return ""; }
    int getDeviceLinkStatus() override { return 0; }
};

class ReplayDevices : public DeviceIOManager
{
public:
    DeviceIO *getDevice(Printer_struct *) override { return &device; }
    ReplayDevice device;
};

// Keeps nothing but a count, and stops a page that would not end.
class CountingPages : public ScanPageHandler
{
public:
    int beginPage(ScanParameters &) override { return 0; }
    int pageData(ScanParameters &block, const char *, int length) override
    {
        block.bytesReceived += length;
        return block.bytesReceived > (int64_t(1) << 24) ? 102 : 0;
    }
    void endPage(ScanParameters &) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exactly sized copy: a read past the scanner's bytes is a report.
    const std::vector<uint8_t> bytes(data, data + size);
    ReplayDevices devices;
    devices.device.data = bytes.data();
    devices.device.size = bytes.size();

    CountingPages pages;
    ScanJob job(&devices, &pages, [](int) {});
    ScanParameters block;
    block.geometry = PageGeometry::compute(2, ScanColour::Grey, 4, false);
    block.receiveBuffer.assign(65536, 0);
    Printer_struct printer {};
    job.scanPage(&printer, block);

    ScannerChannel channel(&devices, [](int) {});
    channel.open(&printer);
    int value = 0;
    channel.finish(&value);
    channel.abort(1 << 20);
    channel.close();
    return 0;
}
