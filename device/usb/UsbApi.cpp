/*
 * Finds one USB printer, claims its interface and moves data to and from it through a UsbLibrary.
 * The open calls store what is wanted and walk the device list until match accepts a device, whose
 * handle then stays open in the object. After that, claim sets the configuration, records the bulk
 * endpoints and takes the interface; the bulk calls depend on those endpoints, and the control
 * requests on the interface number. close gives the interface and the handle back. The read and
 * bulk paths also record their outcome in lastError.
 */
#include "usb/UsbApi.h"

#include "usb/LibusbLibrary.h"

#include <QDebug>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// strncpy leaves no terminator when the text fills the space, so the last byte is set by hand: a
// 300-character text keeps its first 255 characters.
void copyText(char (&field)[256], const char *text)
{
    std::strncpy(field, text, sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

std::string lowerCase(std::string text)
{
    // tolower is undefined for negative values, which a plain char above 0x7F may be, hence the
    // cast to unsigned char.
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A string descriptor as text; false when the device would not give it.
bool readString(UsbLibrary &library, libusb_device_handle *handle, uint8_t index, char *buffer,
    int size, std::string *text)
{
    const int length = library.getStringDescriptorAscii(
        handle, index, reinterpret_cast<unsigned char *>(buffer), size - 1);
    if (length < 0)
        return false;
    text->assign(buffer, size_t(std::min(length, size - 1)));
    return true;
}

// The control transfer's length field is 16 bits wide.
bool fitsControlTransfer(int len)
{
    return len >= 0 && len <= 0xFFFF;
}

} // namespace

UsbApi::UsbApi()
    : library(LibusbLibrary::instance())
{ }

UsbApi::UsbApi(UsbLibrary &usbLibrary)
    : library(usbLibrary)
{ }

// Destruction neither closes the handle nor shuts the library down; the owner calls close and
// usbExit.
UsbApi::~UsbApi() = default;

int UsbApi::usbInit()
{
    return library.init();
}

int UsbApi::usbExit()
{
    library.exit();
    return 0;
}

// The result is 0 with the device held open, or a negative value when nothing matched or the list
// could not be read.
int UsbApi::openByName(const char *makeModel, const char *serial)
{
    if (makeModel && serial) {
        copyText(wantedMakeModel, makeModel);
        copyText(wantedSerial, serial);
    } else if (serial) {
        copyText(wantedSerial, serial);
    }
    return findDevice();
}

int UsbApi::openById(int vendorId, int productId, const char *serial)
{
    wantedVendorId = vendorId;
    wantedProductId = productId;
    if (serial)
        copyText(wantedSerial, serial);
    return findDevice();
}

int UsbApi::findDevice()
{
    return forEachUsbDevice(&UsbApi::matchDevice, this);
}

// Calls the callback for each device until one call returns 0. The result is that 0, else the last
// callback's result, -1 for an empty bus, or the library's negative error when the list cannot be
// read.
int UsbApi::forEachUsbDevice(int (*callback)(libusb_device *, void *), void *userData)
{
    libusb_device **list = nullptr;
    const ssize_t count = library.getDeviceList(&list);
    if (count < 0)
        return int(count);
    int result = -1;
    for (ssize_t i = 0; i < count; ++i) {
        result = callback(list[i], userData);
        if (result == 0)
            break;
    }
    // Dropping the list's references does not invalidate a matched device, because its open handle
    // holds another one.
    library.freeDeviceList(list, 1);
    return result;
}

int UsbApi::matchDevice(libusb_device *candidate, void *api)
{
    return api ? static_cast<UsbApi *>(api)->match(candidate) : -1;
}

// Accepts the candidate by returning 0 and keeping its handle, which ends the walk. A refusal
// closes the handle first, so no rejected device stays open. A device that cannot be opened is
// simply passed over.
int UsbApi::match(libusb_device *candidate)
{
    libusb_device_handle *candidateHandle = nullptr;
    if (library.open(candidate, &candidateHandle) != 0)
        return -1;
    libusb_device_descriptor descriptor {};
    if (library.getDeviceDescriptor(candidate, &descriptor) != 0) {
        library.close(candidateHandle);
        return -1;
    }

    char buffer[1024];
    std::string serial;
    // Index 0 means the device has no such string. A missing or unreadable serial leaves the text
    // empty, which rules the device out only when a serial is wanted.
    if (descriptor.iSerialNumber
        && !readString(
            library, candidateHandle, descriptor.iSerialNumber, buffer, sizeof buffer, &serial))
        serial.clear();

    // A printer names its maker and model; a device that does not is never ours.
    std::string manufacturer, product;
    const bool named = descriptor.iManufacturer && descriptor.iProduct
        && readString(library, candidateHandle, descriptor.iManufacturer, buffer, sizeof buffer,
            &manufacturer)
        && readString(
            library, candidateHandle, descriptor.iProduct, buffer, sizeof buffer, &product);

    // An empty wantedSerial accepts any serial. A wanted serial must match exactly, including
    // case, unlike the maker and model.
    bool matched = named;
    if (matched && wantedSerial[0])
        matched = serial == wantedSerial;
    // The URI's host comes lower-cased out of URL parsing, so case never counts here.
    if (matched)
        matched = lowerCase(manufacturer + "/" + product) == lowerCase(wantedMakeModel);
    // -1, not 1: the transport passes this on, and 1 means "queue printing" there.
    if (!matched) {
        library.close(candidateHandle);
        return -1;
    }
    device = candidate;
    handle = candidateHandle;
    return 0;
}

// The number is stored before the checks because requestIndex and close read it later. A negative
// number fails here and also makes close skip the release. The configuration comes before the
// claim, since libusb refuses to change it while an interface is claimed.
int UsbApi::claim(int number)
{
    interfaceNumber = number;
    if (number < 0)
        return -1;
    if (!handle)
        return LIBUSB_ERROR_NO_DEVICE;
    const int result = setupConfiguration(device, handle, number);
    if (result != 0)
        return result;
    return claimInterface(handle, number);
}

// Returns 0 when the interface can be claimed, 1 when the device is unconfigured or has no
// interface of that number, and otherwise the library's error. On the way it records the bulk
// endpoint addresses in bulkIn and bulkOut.
int UsbApi::setupConfiguration(libusb_device *dev, libusb_device_handle *devHandle, int number)
{
    int active = 0;
    int result = library.getConfiguration(devHandle, &active);
    if (result != 0)
        return result;
    if (active == 0)
        return 1; // unconfigured: nothing to claim

    libusb_device_descriptor descriptor {};
    result = library.getDeviceDescriptor(dev, &descriptor);
    if (result != 0)
        return result;
    libusb_config_descriptor *config = nullptr;
    // Index 0 is the device's first configuration, whichever one is active now. The descriptor is
    // allocated by the library, so each later return has to free it first.
    result = library.getConfigDescriptor(dev, 0, &config);
    if (result != 0)
        return result;

    // The result is kept until the end, so the endpoints are recorded even when the configuration
    // could not be set.
    const int setResult = library.setConfiguration(devHandle, config->bConfigurationValue);
    if (number < 0 || number >= config->bNumInterfaces) {
        library.freeConfigDescriptor(config);
        return 1;
    }
    const libusb_interface &usbInterface = config->interface[number];
    if (usbInterface.num_altsetting > 0) {
        // Only the first alternate setting is looked at. If it has several bulk endpoints in one
        // direction, the last one wins.
        const libusb_interface_descriptor &setting = usbInterface.altsetting[0];
        for (int i = 0; i < setting.bNumEndpoints; ++i) {
            const libusb_endpoint_descriptor &endpoint = setting.endpoint[i];
            // The low two bits of bmAttributes hold the transfer type, and the top bit of the
            // address holds the direction: a bulk endpoint 0x81 becomes bulkIn, 0x02 becomes
            // bulkOut.
            if ((endpoint.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK)
                continue;
            if (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN)
                bulkIn = endpoint.bEndpointAddress;
            else
                bulkOut = endpoint.bEndpointAddress;
        }
    }
    library.freeConfigDescriptor(config);
    // Busy: the kernel had set the configuration already.
    return setResult == LIBUSB_ERROR_BUSY ? 0 : setResult;
}

int UsbApi::claimInterface(libusb_device_handle *devHandle, int number)
{
    // A kernel driver on the interface would make the claim fail as busy. The detach result is not
    // looked at, because the claim that follows reports whether the interface could be had.
    if (library.kernelDriverActive(devHandle, number) == 1)
        library.detachKernelDriver(devHandle, number);
    return library.claimInterface(devHandle, number);
}

int UsbApi::releaseInterface(libusb_device_handle *devHandle, int number)
{
    // The order matters: the kernel driver cannot attach while the interface is still claimed.
    // Only the release result is returned, so a failed attach goes unreported.
    const int result = library.releaseInterface(devHandle, number);
    library.attachKernelDriver(devHandle, number);
    return result;
}

// Clearing both pointers makes a second close do nothing, and makes later transfers return an
// error instead of using a freed handle.
int UsbApi::close()
{
    if (!handle)
        return 0;
    if (interfaceNumber >= 0)
        releaseInterface(handle, interfaceNumber);
    library.close(handle);
    handle = nullptr;
    device = nullptr;
    return 0;
}

uint16_t UsbApi::requestIndex() const
{
    // The control requests carry the interface number in the high byte of their index: interface 1
    // gives 0x0100, and any other value gives 0.
    return interfaceNumber == 1 ? 0x0100 : 0x0000;
}

// Returns the number of bytes sent or a negative error. Unlike read, it leaves lastError
// untouched.
int UsbApi::write(const char *buf, int len)
{
    if (!buf) {
        qDebug() << "[UsbApi][write] buffer was nullpointer";
        return -1;
    }
    if (!handle)
        return LIBUSB_ERROR_NO_DEVICE;
    if (!fitsControlTransfer(len))
        return LIBUSB_ERROR_INVALID_PARAM;
    // libusb does not write to an OUT buffer; its signature just has no const.
    return library.controlTransfer(handle, vendorOutType, vendorOutRequest, vendorOutValue,
        requestIndex(), reinterpret_cast<unsigned char *>(const_cast<char *>(buf)), uint16_t(len),
        controlTimeoutMs);
}

// Returns the number of bytes received, which may be fewer than `len`, or a negative error. No
// terminator is added after the data.
int UsbApi::read(char *buf, int len)
{
    if (!buf) {
        qDebug() << "[UsbApi][read] buffer was nullpointer";
        return -1;
    }
    lastError = 0;
    int result = LIBUSB_ERROR_NO_DEVICE;
    if (!fitsControlTransfer(len))
        result = LIBUSB_ERROR_INVALID_PARAM;
    else if (handle)
        result = library.controlTransfer(handle, vendorInType, vendorInRequest, vendorInValue,
            requestIndex(), reinterpret_cast<unsigned char *>(buf), uint16_t(len),
            controlTimeoutMs);
    if (result < 0) {
        // On failure the buffer becomes an empty string, so old contents cannot be taken for a
        // reply. With a `len` of 0 there is no byte to write.
        if (len > 0)
            buf[0] = '\0';
        lastError = transferError;
    }
    return result;
}

// The reply starts with a two-byte length. Printers disagree on its byte
// order and on whether it counts itself, so it is taken big-endian, else
// little-endian, else as much as the buffer holds, and in every case no more
// than the device actually sent.
int UsbApi::getDeviceId(char *buf, int len)
{
    if (!buf) {
        qDebug() << "[UsbApi][getDeviceId] buffer was nullpointer";
        return -1;
    }
    if (len < 2)
        return -1;
    // The length field is 16 bits wide, so a larger buffer is used only up to 65535 bytes instead
    // of being refused as in read.
    const int transferLength = std::min(len, 0xFFFF);
    int received = LIBUSB_ERROR_NO_DEVICE;
    if (handle)
        received = library.controlTransfer(handle, classInType, getDeviceIdRequest,
            getDeviceIdValue, requestIndex(), reinterpret_cast<unsigned char *>(buf),
            uint16_t(transferLength), controlTimeoutMs);
    if (received < 2) {
        buf[0] = '\0';
        return -1;
    }
    const unsigned char *bytes = reinterpret_cast<unsigned char *>(buf);
    // With a 1024-byte buffer, the bytes 00 1A give 26 at once. The bytes 1A 00 first give 6656,
    // which does not fit, and then 26 when swapped.
    int length = bytes[0] << 8 | bytes[1];
    if (length >= len - 1)
        length = bytes[1] << 8 | bytes[0];
    if (length >= len - 1)
        length = len - 2;
    // Two received bytes were the prefix: 26 bytes received leave at most 24 of text, even if the
    // prefix says 26. The earlier limit of len - 2 leaves room for the terminator.
    length = std::min(length, received - 2);
    // Source and destination overlap when the text slides over its prefix, so memcpy would not do.
    std::memmove(buf, buf + 2, size_t(length));
    buf[length] = '\0';
    return 0;
}

// Works only between a successful open and close, while `device` is set. `bus` may be null when
// the caller does not need it.
int UsbApi::getDeviceAddress(int *address, int *bus)
{
    if (!address) {
        qDebug() << "[UsbApi][getDeviceAddress] address was nullpointer";
        return -1;
    }
    if (!device)
        return -1;
    *address = library.getDeviceAddress(device);
    if (bus)
        *bus = library.getBusNumber(device);
    return 0;
}

// The common path of the bulk calls: the number of bytes moved, or a negative error with lastError
// set to transferError. With `partialOnTimeout`, a time-out counts as success and gives what
// arrived so far, possibly 0, with lastError still 0; without it, that count is lost.
int UsbApi::bulk(unsigned char endpoint, unsigned char *data, int len, unsigned int timeoutMs,
    bool partialOnTimeout)
{
    lastError = 0;
    int transferred = 0;
    int result = LIBUSB_ERROR_NO_DEVICE;
    if (len < 0)
        result = LIBUSB_ERROR_INVALID_PARAM;
    else if (handle)
        result = library.bulkTransfer(handle, endpoint, data, len, &transferred, timeoutMs);
    if (partialOnTimeout && result == LIBUSB_ERROR_TIMEOUT)
        return transferred;
    if (result < 0) {
        lastError = transferError;
        return result;
    }
    return transferred;
}

int UsbApi::write_bulk(const char *buf, int len)
{
    if (!buf)
        return -1;
    return bulk(static_cast<unsigned char>(bulkOut),
        reinterpret_cast<unsigned char *>(const_cast<char *>(buf)), len, bulkOutTimeoutMs);
}

int UsbApi::read_bulk(char *buf, int len)
{
    if (!buf)
        return -1;
    return bulk(static_cast<unsigned char>(bulkIn), reinterpret_cast<unsigned char *>(buf), len,
        bulkInTimeoutMs);
}

// Polls for whatever arrives within `waitMs`, so 0 means nothing came in time and is not an error.
// A wait of 0 or less becomes 1 ms; a negative one would otherwise turn into a huge unsigned
// time-out.
int UsbApi::read_bulk_some(char *buf, int len, int waitMs)
{
    if (!buf)
        return -1;
    // libusb takes a time-out of 0 as none at all.
    return bulk(static_cast<unsigned char>(bulkIn), reinterpret_cast<unsigned char *>(buf), len,
        unsigned(std::max(1, waitMs)), true);
}
