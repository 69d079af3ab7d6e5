/*
 * Plays libusb in memory. A plugged device's address serves as its libusb_device pointer, and
 * opening it makes a Handle that carries the claims and the last vendor request into later calls.
 * Control transfers reach the simulated printer's vendor engine or fetch the device id. Bulk
 * transfers need a claimed interface; they go to the scanner engine when interface 0 has one, and
 * otherwise to plain byte buffers on the device. Failures come back as libusb error codes, either
 * scripted by the test or earned by breaking the claim and kernel-driver rules.
 */
#include "support/FakeUsbLibrary.h"

#include "printer-sim/ScannerEngine.h"
#include "printer-sim/SimPrinter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

// State of one open. Claims and the pending vendor request belong to the handle, while
// kernel-driver bindings, the configuration and the scanner belong to the device and outlast it.
struct FakeUsbLibrary::Handle
{
    FakeUsbDevice *device;
    std::set<int> claimed;
    std::optional<sim::Bytes> lastRequest; // the last vendor OUT request
};

namespace {

// Numbering starts at 1 because index 0 in a USB descriptor means that there is no such string.
enum : uint8_t { manufacturerIndex = 1, productIndex = 2, serialIndex = 3 };

// Undoes the cast made in getDeviceList(): the pointer was a FakeUsbDevice all along.
FakeUsbDevice *deviceOf(libusb_device *device)
{
    return reinterpret_cast<FakeUsbDevice *>(device);
}

// A configuration descriptor with the arrays it points into, freed as one.
struct ConfigBlock
{
    // Has to stay the first member: freeConfigDescriptor() casts a pointer to it back to the whole
    // block.
    libusb_config_descriptor config {};
    std::vector<libusb_interface> interfaces;
    std::vector<libusb_interface_descriptor> settings;
    std::vector<std::vector<libusb_endpoint_descriptor>> endpoints;
};

libusb_endpoint_descriptor endpoint(uint8_t address, uint8_t attributes)
{
    libusb_endpoint_descriptor descriptor {};
    descriptor.bLength = LIBUSB_DT_ENDPOINT_SIZE;
    descriptor.bDescriptorType = LIBUSB_DT_ENDPOINT;
    descriptor.bEndpointAddress = address;
    descriptor.bmAttributes = attributes;
    descriptor.wMaxPacketSize = 512;
    return descriptor;
}

// Matches the two bulk endpoints only. Interface 1 has base 2 and so owns 0x03 (out) and 0x83
// (in); its interrupt endpoint 0x84 does not match.
bool endpointOfInterface(unsigned char address, int interfaceNumber)
{
    const int base = 2 * interfaceNumber;
    return address == 0x01 + base || address == 0x81 + base;
}

} // namespace

// Adds a device and returns the stored copy, so a test can script it further. Its address is
// handed out as a libusb_device and kept in handles, so the element must not move while either is
// in use.
FakeUsbDevice &FakeUsbLibrary::plug(FakeUsbDevice device)
{
    std::lock_guard<std::mutex> guard(mutex);
    devices.push_back(std::move(device));
    FakeUsbDevice &plugged = devices.back();
    // As on a Linux host with the printer driver loaded, claiming an interface is busy until the
    // driver has been detached from it.
    for (int i = 0; i < plugged.interfaces; ++i)
        plugged.kernelDriverBound.insert(i);
    return plugged;
}

// A value other than 0 makes getDeviceList() return it; 0 brings the list back.
void FakeUsbLibrary::setListError(int error)
{
    std::lock_guard<std::mutex> guard(mutex);
    listError = error;
}

// The number of init() calls less the exit() calls: 0 when they balance.
int FakeUsbLibrary::initDepth() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return depth;
}

int FakeUsbLibrary::openHandles() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return int(handles.size());
}

// Sums over the open handles, so closing a handle removes its claims from the count too.
int FakeUsbLibrary::claimedInterfaces() const
{
    std::lock_guard<std::mutex> guard(mutex);
    int count = 0;
    for (const Handle *handle : handles)
        count += int(handle->claimed.size());
    return count;
}

// Returns a copy, which stays unchanged while other threads go on transferring.
std::vector<FakeUsbTransfer> FakeUsbLibrary::transfers() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return log;
}

void FakeUsbLibrary::clearTransfers()
{
    std::lock_guard<std::mutex> guard(mutex);
    log.clear();
}

int FakeUsbLibrary::init()
{
    std::lock_guard<std::mutex> guard(mutex);
    ++depth;
    return 0;
}

void FakeUsbLibrary::exit()
{
    std::lock_guard<std::mutex> guard(mutex);
    --depth;
}

ssize_t FakeUsbLibrary::getDeviceList(libusb_device ***list)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (listError)
        return listError;
    // One slot more than there are devices, for the null pointer that ends the list.
    libusb_device **array = new libusb_device *[devices.size() + 1];
    size_t i = 0;
    for (FakeUsbDevice &device : devices)
        array[i++] = reinterpret_cast<libusb_device *>(&device);
    array[i] = nullptr;
    *list = array;
    return ssize_t(devices.size());
}

// Frees the array alone. The devices belong to the bus and are not reference-counted, so the
// second argument has no effect.
void FakeUsbLibrary::freeDeviceList(libusb_device **list, int)
{
    delete[] list;
}

int FakeUsbLibrary::getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor)
{
    const FakeUsbDevice *fake = deviceOf(device);
    *descriptor = {};
    descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
    descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
    descriptor->idVendor = 0x1d6b;
    descriptor->idProduct = 0x0001;
    // An unset string gets index 0. An unreadable product still gets its index here and fails only
    // when the string is read.
    descriptor->iManufacturer = fake->manufacturer ? manufacturerIndex : 0;
    descriptor->iProduct = fake->product ? productIndex : 0;
    descriptor->iSerialNumber = fake->serial ? serialIndex : 0;
    descriptor->bNumConfigurations = 1;
    return 0;
}

int FakeUsbLibrary::getConfigDescriptor(
    libusb_device *device, uint8_t index, libusb_config_descriptor **config)
{
    // The device descriptor announces a single configuration, so index 0 is the only one.
    if (index != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    const FakeUsbDevice *fake = deviceOf(device);
    auto *block = new ConfigBlock;
    const int count = fake->interfaces;
    // Sized in full before the loop, because the loop stores pointers into these arrays and a
    // later reallocation would leave them dangling.
    block->interfaces.resize(size_t(count));
    block->settings.resize(size_t(count));
    block->endpoints.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Endpoint numbers advance by two per interface: interface 0 gets 0x01, 0x81 and 0x82,
        // interface 1 gets 0x03, 0x83 and 0x84. endpointOfInterface() has to follow the same
        // scheme.
        const uint8_t base = uint8_t(2 * i);
        block->endpoints[size_t(i)] = { endpoint(uint8_t(0x01 + base), LIBUSB_TRANSFER_TYPE_BULK),
            endpoint(uint8_t(0x81 + base), LIBUSB_TRANSFER_TYPE_BULK),
            endpoint(uint8_t(0x82 + base), LIBUSB_TRANSFER_TYPE_INTERRUPT) };
        libusb_interface_descriptor &setting = block->settings[size_t(i)];
        setting.bInterfaceNumber = uint8_t(i);
        setting.bInterfaceClass = LIBUSB_CLASS_PRINTER;
        setting.bNumEndpoints = uint8_t(block->endpoints[size_t(i)].size());
        setting.endpoint = block->endpoints[size_t(i)].data();
        block->interfaces[size_t(i)].altsetting = &setting;
        block->interfaces[size_t(i)].num_altsetting = 1;
    }
    block->config.bConfigurationValue = 1;
    block->config.bNumInterfaces = uint8_t(count);
    block->config.interface = block->interfaces.data();
    *config = &block->config;
    return 0;
}

void FakeUsbLibrary::freeConfigDescriptor(libusb_config_descriptor *config)
{
    delete reinterpret_cast<ConfigBlock *>(config);
}

uint8_t FakeUsbLibrary::getBusNumber(libusb_device *device)
{
    return deviceOf(device)->bus;
}

uint8_t FakeUsbLibrary::getDeviceAddress(libusb_device *device)
{
    return deviceOf(device)->address;
}

int FakeUsbLibrary::open(libusb_device *device, libusb_device_handle **handle)
{
    FakeUsbDevice *fake = deviceOf(device);
    // A scripted failure leaves no handle behind, so openHandles() does not change.
    if (fake->openError)
        return fake->openError;
    std::lock_guard<std::mutex> guard(mutex);
    Handle *opened = new Handle { fake, {}, {} };
    handles.insert(opened);
    *handle = reinterpret_cast<libusb_device_handle *>(opened);
    return 0;
}

// Drops the handle's claims with it. The kernel driver is not bound again; that takes
// attachKernelDriver() before the close.
void FakeUsbLibrary::close(libusb_device_handle *handle)
{
    std::lock_guard<std::mutex> guard(mutex);
    Handle *closed = reinterpret_cast<Handle *>(handle);
    handles.erase(closed);
    delete closed;
}

int FakeUsbLibrary::getStringDescriptorAscii(
    libusb_device_handle *handle, uint8_t index, unsigned char *data, int length)
{
    const FakeUsbDevice *fake = reinterpret_cast<Handle *>(handle)->device;
    const std::optional<std::string> *text = index == manufacturerIndex ? &fake->manufacturer
        : index == productIndex                                         ? &fake->product
        : index == serialIndex                                          ? &fake->serial
                                                                        : nullptr;
    // A string that is unset, unreadable or at an unknown index ends as a stall.
    if (!text || !*text || (index == productIndex && fake->unreadableProduct))
        return LIBUSB_ERROR_PIPE;
    if (length < 1)
        return LIBUSB_ERROR_INVALID_PARAM;
    // Keeps one byte for the terminator, which the result does not count: "Model" read with length
    // 4 gives "Mod" and returns 3.
    const int count = std::min(int((*text)->size()), length - 1);
    std::memcpy(data, (*text)->data(), size_t(count));
    data[count] = 0;
    return count;
}

int FakeUsbLibrary::getConfiguration(libusb_device_handle *handle, int *configuration)
{
    *configuration = reinterpret_cast<Handle *>(handle)->device->activeConfiguration;
    return 0;
}

int FakeUsbLibrary::setConfiguration(libusb_device_handle *handle, int configuration)
{
    std::lock_guard<std::mutex> guard(mutex);
    FakeUsbDevice *fake = reinterpret_cast<Handle *>(handle)->device;
    // Linux refuses while a driver holds an interface, as it does for the printer driver.
    if (!fake->kernelDriverBound.empty())
        return LIBUSB_ERROR_BUSY;
    fake->activeConfiguration = configuration;
    return 0;
}

int FakeUsbLibrary::kernelDriverActive(libusb_device_handle *handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> guard(mutex);
    return reinterpret_cast<Handle *>(handle)->device->kernelDriverBound.count(interfaceNumber) ? 1
                                                                                                : 0;
}

int FakeUsbLibrary::detachKernelDriver(libusb_device_handle *handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> guard(mutex);
    // erase() returns how many entries it removed, so detaching a driver that is not bound reports
    // NOT_FOUND.
    return reinterpret_cast<Handle *>(handle)->device->kernelDriverBound.erase(interfaceNumber)
        ? 0
        : LIBUSB_ERROR_NOT_FOUND;
}

int FakeUsbLibrary::attachKernelDriver(libusb_device_handle *handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> guard(mutex);
    Handle *opened = reinterpret_cast<Handle *>(handle);
    if (interfaceNumber < 0 || interfaceNumber >= opened->device->interfaces)
        return LIBUSB_ERROR_NOT_FOUND;
    // The interface has to be released before the driver can take it back. Attaching a driver that
    // is already bound changes nothing and succeeds.
    if (opened->claimed.count(interfaceNumber))
        return LIBUSB_ERROR_BUSY;
    opened->device->kernelDriverBound.insert(interfaceNumber);
    return 0;
}

// Checks in order the scripted error, the interface range and the kernel driver, so a scripted
// error wins even for a number out of range.
int FakeUsbLibrary::claimInterface(libusb_device_handle *handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> guard(mutex);
    Handle *opened = reinterpret_cast<Handle *>(handle);
    if (opened->device->claimError)
        return opened->device->claimError;
    if (interfaceNumber < 0 || interfaceNumber >= opened->device->interfaces)
        return LIBUSB_ERROR_NOT_FOUND;
    if (opened->device->kernelDriverBound.count(interfaceNumber))
        return LIBUSB_ERROR_BUSY;
    opened->claimed.insert(interfaceNumber);
    FakeUsbDevice &device = *opened->device;
    // Claiming interface 0 of a device with a printer starts a fresh scanner session, even if an
    // earlier claim left one. Releasing the interface does not end the session.
    if (interfaceNumber == 0 && device.printer) {
        if (device.scanner)
            device.printer->scannerWatch().forget(device.scanner.get());
        device.scanner = std::make_shared<sim::ScannerEngine>(device.printer->faults());
    }
    return 0;
}

int FakeUsbLibrary::releaseInterface(libusb_device_handle *handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> guard(mutex);
    return reinterpret_cast<Handle *>(handle)->claimed.erase(interfaceNumber)
        ? 0
        : LIBUSB_ERROR_NOT_FOUND;
}

// Recognises three requests and stalls on the rest. A vendor exchange takes two of them: the OUT
// transfer only stores the bytes, and the IN transfer that follows has the printer handle them and
// returns the reply.
int FakeUsbLibrary::controlTransfer(libusb_device_handle *handle, uint8_t requestType,
    uint8_t request, uint16_t value, uint16_t index, unsigned char *data, uint16_t length,
    unsigned int timeoutMs)
{
    Handle *opened = reinterpret_cast<Handle *>(handle);
    {
        // Locked for the log entry alone, since vendorIn() may sleep and would hold up other
        // threads. Refused requests are logged too; the final 0 is the endpoint field, as for a
        // control transfer.
        std::lock_guard<std::mutex> guard(mutex);
        log.push_back({ requestType, request, value, index, length, timeoutMs, 0 });
    }
    if (requestType == 0x41 && request == 0x4D && value == 0x3C2B) {
        // Replaces an earlier request, even one whose reply was not read.
        opened->lastRequest = sim::Bytes(data, data + length);
        return length;
    }
    if (requestType == 0xC1 && request == 0x00 && value == 0x0000)
        return vendorIn(opened, data, length, timeoutMs);
    if (requestType == 0xA1 && request == 0x00 && value == 0x0001)
        return deviceId(*opened->device, data, length);
    return LIBUSB_ERROR_PIPE;
}

// A request the printer refuses or ignores ends as a stall or a time-out;
// the time-out is reported at once, so tests need not sit it out.
int FakeUsbLibrary::vendorIn(
    Handle *handle, unsigned char *data, int length, unsigned int timeoutMs)
{
    sim::SimPrinter *printer = handle->device->printer;
    // The stored request is not cleared by reading, so a second IN transfer without a new OUT runs
    // the same request again.
    if (!printer || !handle->lastRequest)
        return LIBUSB_ERROR_TIMEOUT;
    sim::JournalEntry entry;
    entry.time = std::chrono::steady_clock::now();
    entry.channel = "usb";
    entry.bytes = *handle->lastRequest;
    const sim::VendorOutcome outcome = printer->vendorEngine().handle(*handle->lastRequest);
    entry.note = outcome.note;
    // Recorded before the outcome is acted on, so requests that end in a stall or a time-out
    // appear in the journal as well.
    printer->journal().record(entry);
    if (outcome.action == sim::VendorOutcome::Action::Silence)
        return LIBUSB_ERROR_TIMEOUT;
    if (outcome.action == sim::VendorOutcome::Action::Close)
        return LIBUSB_ERROR_PIPE;
    if (outcome.delayMs > int(timeoutMs))
        return LIBUSB_ERROR_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(outcome.delayMs));
    // After the fixed delay, a held reply is polled every 10 ms until the hold is lifted or the
    // time is used up. With a delay of 20 and a limit of 50 it sleeps at 20, 30 and 40, then times
    // out at 50.
    for (int waited = outcome.delayMs;
         outcome.heldBy && printer->faults().isHeld(outcome.heldBy->first, outcome.heldBy->second);
         waited += 10) {
        if (waited >= int(timeoutMs))
            return LIBUSB_ERROR_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A reply longer than the buffer is cut, and the rest is not kept for a later read.
    const int count = std::min(length, int(outcome.reply.size()));
    if (count > 0)
        std::memcpy(data, outcome.reply.data(), size_t(count));
    return count;
}

// Prefers the raw reply scripted by the test, which can be malformed at will, over the id built
// from the printer's status. A device with neither stalls.
int FakeUsbLibrary::deviceId(FakeUsbDevice &device, unsigned char *data, int length)
{
    std::vector<uint8_t> reply;
    if (device.deviceIdReply) {
        reply = *device.deviceIdReply;
    } else if (device.printer) {
        const std::string text = device.printer->status().deviceId();
        // The big-endian length counts its own two bytes: 300 characters give 302, sent as 0x01
        // 0x2E. It keeps the full length even when the copy below is cut.
        const size_t total = text.size() + 2;
        reply.push_back(uint8_t(total >> 8));
        reply.push_back(uint8_t(total & 0xff));
        reply.insert(reply.end(), text.begin(), text.end());
    } else {
        return LIBUSB_ERROR_PIPE;
    }
    const int count = std::min(length, int(reply.size()));
    if (count > 0)
        std::memcpy(data, reply.data(), size_t(count));
    return count;
}

int FakeUsbLibrary::bulkTransfer(libusb_device_handle *handle, unsigned char endpoint,
    unsigned char *data, int length, int *transferred, unsigned int timeoutMs)
{
    std::lock_guard<std::mutex> guard(mutex);
    // Logged before the claim check, so attempts on an unclaimed interface are seen too.
    log.push_back({ 0, 0, 0, 0, length, timeoutMs, endpoint });
    *transferred = 0;
    Handle *opened = reinterpret_cast<Handle *>(handle);
    const bool claimed = std::any_of(opened->claimed.begin(), opened->claimed.end(),
        [endpoint](int number) { return endpointOfInterface(endpoint, number); });
    if (!claimed)
        return LIBUSB_ERROR_NOT_FOUND;
    FakeUsbDevice &device = *opened->device;
    // claimInterface() makes a scanner only for a device with a printer, which scannerTransfer()
    // relies on when it writes to the journal.
    if (device.scanner && endpointOfInterface(endpoint, 0))
        return scannerTransfer(device, endpoint, data, length, transferred);
    if (!(endpoint & LIBUSB_ENDPOINT_IN)) {
        if (length > 0)
            device.bulkReceived.insert(device.bulkReceived.end(), data, data + length);
        *transferred = length;
        return 0;
    }
    // Nothing queued counts as a time-out, reported without waiting.
    if (device.bulkToSend.empty())
        return LIBUSB_ERROR_TIMEOUT;
    // Takes from the front and leaves the rest for the next read: of 10 queued bytes, a read of 4
    // leaves 6.
    const int count = std::min(length, int(device.bulkToSend.size()));
    std::memcpy(data, device.bulkToSend.data(), size_t(count));
    device.bulkToSend.erase(device.bulkToSend.begin(), device.bulkToSend.begin() + count);
    *transferred = count;
    return 0;
}

// Runs with the mutex held by bulkTransfer(). A closing scanner refuses writes at once, but reads
// fail only after the bytes still queued have been taken.
int FakeUsbLibrary::scannerTransfer(FakeUsbDevice &device, unsigned char endpoint,
    unsigned char *data, int length, int *transferred)
{
    sim::ScannerEngine &scanner = *device.scanner;
    if (!(endpoint & LIBUSB_ENDPOINT_IN)) {
        if (scanner.wantsClose())
            return LIBUSB_ERROR_IO;
        // One write may complete several requests or none; each completed one gets its own journal
        // entry. A negative length is taken as 0, as it would become huge in size_t.
        for (sim::ScannerRequest &request : scanner.receive(data, size_t(std::max(0, length)))) {
            sim::JournalEntry entry;
            entry.time = std::chrono::steady_clock::now();
            entry.channel = "scanner";
            entry.bytes = std::move(request.bytes);
            entry.note = std::move(request.note);
            device.printer->journal().record(std::move(entry));
        }
        *transferred = length;
        return 0;
    }
    const sim::Bytes out = scanner.take(size_t(std::max(0, length)));
    // What a bulk read takes has reached the host.
    device.printer->scannerWatch().report(
        &scanner, { scanner.takenTotal(), scanner.firstDataEnd(), scanner.silent() });
    // The watch has been told by now, so a read that finds nothing still updates it.
    if (out.empty())
        return scanner.wantsClose() ? LIBUSB_ERROR_IO : LIBUSB_ERROR_TIMEOUT;
    std::memcpy(data, out.data(), out.size());
    *transferred = int(out.size());
    return 0;
}
