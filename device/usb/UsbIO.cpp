/*
 * Opens a USB printer for one user at a time and passes transfers on to UsbApi while it is open.
 * resolve() has to come first, as it turns a device URI into the model and serial that
 * open_device() searches for. open() then takes this object's lock, the USB lock file and, if
 * free, the scan lock; close() or a failed open gives them back. Transfers return -1 while the
 * transport is closed. getDeviceId, isConnected and getDeviceAddress do a whole open and close of
 * their own, so they fail on a thread that already has this transport open.
 */
#include "usb/UsbIO.h"

#include "cups/CupsPrinters.h"
#include "DeviceStatus.h"
#include "files/IniStateFile.h"
#include "SupportedModels.h"
#include "files/UIConfig.h"
#include "usb/UsbApi.h"

#include <QDebug>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The same key serves both the command users' info file and the scan component's.
const QString deviceUriKey = QStringLiteral("Device_Uri");

} // namespace

UsbIO::UsbIO()
    : usbApi(new UsbApi)
{ }

UsbIO::UsbIO(UsbLibrary &library)
    : usbApi(new UsbApi(library))
{ }

UsbIO::UsbIO(UsbLibrary &library, const Arbitration &arbitrationFiles)
    : usbApi(new UsbApi(library))
    , arbitration(arbitrationFiles)
{ }

UsbIO::~UsbIO()
{
    // A transport dropped while open must not leave the shared locks behind.
    close();
}

int UsbIO::resolve(const char *newUri)
{
    if (!newUri)
        return -1;
    // A repeat of the stored URI costs nothing once its product id is known. While productId is
    // still -1 the whole lookup runs again.
    if (productId != -1 && uri[0] && std::strcmp(uri, newUri) == 0)
        return 0;

    const QUrl url(QString::fromUtf8(newUri), QUrl::TolerantMode);
    const QString serialText
        = QUrlQuery(url).queryItemValue(QStringLiteral("serial"), QUrl::FullyDecoded);
    makeModel = url.host(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded);
    if (!makeModel.isEmpty()) {
        int known = int(idsKnown);
        getUsbIdsForModel(makeModel, &productId, &vendorId, &known);
        idsKnown = uint32_t(known);
    }

    if (serialText.isEmpty()) {
        // An earlier printer's serial must not narrow the search for this one. Without a serial
        // the model has to be enough, so a URI with neither is refused.
        serial[0] = '\0';
        if (makeModel.isEmpty())
            return -1;
        return setUri(newUri);
    }
    const QByteArray serialBytes = serialText.toUtf8();
    // Zeroing first and copying at most 255 bytes keeps the text terminated; a longer serial is
    // cut.
    std::memset(serial, 0, sizeof serial);
    std::memcpy(
        serial, serialBytes.constData(), std::min(size_t(serialBytes.size()), sizeof serial - 1));
    return setUri(newUri);
}

int UsbIO::resolve(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[UsbIO][resolve] printer was nullpointer";
        return -1;
    }
    return resolve(printer->deviceUri);
}

// A command user's claim is good only while the USB lock is held: a file
// left behind by a program that died with the printer open names it for ever.
bool UsbIO::heldForCommandUse() const
{
    if (!uri[0])
        return false;
    if (IniStateFile(UIConfig::lock_vopscan_info_file).value(deviceUriKey) != QString::fromUtf8(uri))
        return false;
    // If the probe gets the lock, nobody has a printer open and the entry is stale. The answer can
    // be out of date at once, so it only spares a status reader the wait; takeUsbLock() decides.
    FileLocker probe;
    if (probe.tryLock(UIConfig::lock_stm_file) != 0)
        return true;
    probe.unlock();
    return false;
}

void UsbIO::tellWaiting()
{
    // Calling an empty std::function would throw.
    if (arbitration.waiting)
        arbitration.waiting();
}

// Another thread on this transport holds the printer: wait for its close.
TransportLock::Result UsbIO::takeTransportLock()
{
    // The first try does not wait, so tellWaiting() is called only when another thread really
    // holds the lock.
    const TransportLock::Result atOnce = mutex.acquire(0);
    if (atOnce != TransportLock::Result::TimedOut)
        return atOnce;
    tellWaiting();
    return mutex.acquire(arbitration.lockWaitMs);
}

// Any local user can create and hold the lock file, so the wait is bounded.
bool UsbIO::takeUsbLock()
{
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the limit true when the system time is changed.
    const Clock::time_point deadline
        = Clock::now() + std::chrono::milliseconds(arbitration.lockWaitMs);
    std::chrono::milliseconds pause(1);
    for (bool told = false;; told = true) {
        if (stmLock.tryLock(UIConfig::lock_stm_file) == 0)
            return true;
        if (!told)
            tellWaiting();
        // The deadline is looked at after the try, so even a wait of 0 ms gets one attempt.
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms. The last is cut to end at the
        // deadline, and one more try follows it.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

// The info file is emptied while the USB lock is still ours: once it is
// released, the next command user may already have written its own entry.
void UsbIO::releaseSharedLocks()
{
    // The scan lock may not be ours here: open_device() can fail before trying for it, or go on
    // without it.
    scanLock.unlock();
    IniStateFile(UIConfig::lock_vopscan_info_file).clear();
    stmLock.unlock();
}

// On success the transport lock and the USB lock stay held until close(). On failure whatever this
// call took is given back.
int UsbIO::open(int mode)
{
    if (!usbApi) {
        qDebug() << "[UsbIO][open_device] usb was nullpointer";
        return -1;
    }
    // A second open on the same thread would wait for itself.
    if (mutex.heldByThisThread())
        return -1;
    // Asked before any lock is taken, so a printing queue is reported at once and not after a
    // wait.
    const bool queueBusy = arbitration.queueBusy ? arbitration.queueBusy(uri) : isPrinterBusy(uri);
    if (queueBusy) {
        gbprintTestPageStatus = true;
        return UIConfig::usb_error_printing;
    }
    // A status reader gives up at once when a command has the printer; a command waits its turn
    // instead.
    const bool statusUse = mode < 0;
    if (statusUse && heldForCommandUse())
        return UIConfig::usb_error_scanning;

    switch (takeTransportLock()) {
    case TransportLock::Result::HeldByThisThread:
        return -1;
    case TransportLock::Result::TimedOut:
        return UIConfig::usb_error_usb_locked;
    case TransportLock::Result::Taken:
        break;
    }
    if (!takeUsbLock()) {
        mutex.release();
        return UIConfig::usb_error_usb_locked;
    }
    // Written only under the USB lock, because heldForCommandUse() believes the entry only while
    // that lock is held.
    if (!statusUse)
        IniStateFile(UIConfig::lock_vopscan_info_file)
            .write({ { deviceUriKey, QString::fromUtf8(uri) } });

    const int result = open_device(statusUse ? 0 : mode);
    if (result == 0) {
        opened = 1;
        found = 1;
        return 0;
    }
    opened = 0;
    // A printer that was found but could not be claimed, or is being scanned, still counts as
    // found.
    found = gbOpenDevice ? 1 : 0;
    releaseSharedLocks();
    mutex.release();
    return result;
}

// Each failure after usbInit() undoes its own USB steps here, since open() then releases only the
// locks.
int UsbIO::open_device(int interfaceNumber)
{
    const int initResult = usbApi->usbInit();
    if (initResult != 0) {
        gbOpenDevice = false;
        return initResult;
    }
    const int search = usbApi->openByName(makeModel.toLatin1().constData(), serial);
    gbOpenDevice = search == 0;
    if (search != 0) {
        usbApi->usbExit();
        return search;
    }
    if (usbApi->getDeviceAddress(&address, &bus) != 0)
        address = -1;

    // A scan in progress stops us only if it names this very bus and address. With another device,
    // or no usable numbers in the file, the open goes on without the scan lock.
    if (scanLock.tryLock(UIConfig::lock_scan_file) != 0) {
        int scanAddress = 0;
        int scanBus = 0;
        if (getScanUsedDevice(&scanAddress, &scanBus) && scanAddress == address && scanBus == bus) {
            gbBusytatus = true;
            usbApi->close();
            usbApi->usbExit();
            return UIConfig::usb_error_scanning;
        }
    }

    const int claimed = usbApi->claim(interfaceNumber);
    if (claimed != 0) {
        usbApi->close();
        usbApi->usbExit();
    }
    return claimed;
}

int UsbIO::close()
{
    if (!usbApi) {
        qDebug() << "[UsbIO][close] usb was nullpointer";
        return -1;
    }
    // A second close, or one after a failed open, must not release locks that others may hold by
    // now.
    if (!opened)
        return 0;
    opened = 0;
    // The device is let go before the locks, so that the next holder finds it free.
    usbApi->close();
    usbApi->usbExit();
    releaseSharedLocks();
    mutex.release();
    return 0;
}

int UsbIO::write(const char *buf, int len)
{
    if (!usbApi) {
        qDebug() << "[UsbIO][write] usb was nullpointer";
        return -1;
    }
    return opened ? usbApi->write(buf, len) : -1;
}

int UsbIO::read(char *buf, int len)
{
    if (!usbApi) {
        qDebug() << "[UsbIO][read] usb was nullpointer";
        return -1;
    }
    return opened ? usbApi->read(buf, len) : -1;
}

int UsbIO::write_bulk(const char *buf, int len)
{
    if (!usbApi) {
        qDebug() << "[UsbIO][write_bulk] usb was nullpointer";
        return -1;
    }
    return opened ? usbApi->write_bulk(buf, len) : -1;
}

int UsbIO::read_bulk(char *buf, int len)
{
    if (!usbApi) {
        qDebug() << "[UsbIO][read_bulk] usb was nullpointer";
        return -1;
    }
    return opened ? usbApi->read_bulk(buf, len) : -1;
}

int UsbIO::read_bulk_some(char *buf, int len, int waitMs)
{
    if (!usbApi) {
        qDebug() << "[UsbIO][read_bulk_some] usb was nullpointer";
        return -1;
    }
    return opened ? usbApi->read_bulk_some(buf, len, waitMs) : -1;
}

// Asks over the connection that is already open; getDeviceId() is the one that opens for itself.
int UsbIO::getDeviceId_without_open(char *buf, int len)
{
    if (!usbApi) {
        qDebug() << "[UsbIO][getDeviceId_without_open] usb was nullpointer";
        return -1;
    }
    return opened ? usbApi->getDeviceId(buf, len) : -1;
}

int UsbIO::getDeviceId(char *buf, int len)
{
    if (!usbApi) {
        qDebug() << "[UsbIO][getDeviceId] usb was nullpointer";
        return -1;
    }
    // The code of a failed open is passed on, so the caller can tell a busy printer from other
    // failures.
    const int opening = open(-1);
    if (opening != 0)
        return opening;
    const int result = usbApi->getDeviceId(buf, len);
    close();
    return result;
}

// Also false for a printer that is present but printing, being scanned or locked by another user,
// since a full open is needed.
bool UsbIO::isConnected()
{
    if (open(-1) != 0)
        return false;
    close();
    return true;
}

// The text belongs to this object and lasts until the next call changes it. A failed open gives an
// empty string, not null.
const char *UsbIO::getDeviceAddress()
{
    if (!usbApi) {
        qDebug() << "[UsbIO][getDeviceAddress] usb was nullpointer";
        return "";
    }
    if (open(-1) != 0) {
        address = -1;
        addressText.clear();
        return addressText.constData();
    }
    if (usbApi->getDeviceAddress(&address, &bus) != 0)
        address = -1;
    close();
    // Address 7 becomes "USB007".
    addressText = QByteArray("USB") + QByteArray::number(address).rightJustified(3, '0');
    return addressText.constData();
}

int UsbIO::getDeviceLinkStatus()
{
    if (!usbApi) {
        qDebug() << "[UsbIO][getDeviceLinkStatus] usb was nullpointer";
        return -1;
    }
    // Reports the last recorded error without contacting the printer.
    return usbApi->getLastError();
}

bool UsbIO::getScanUsedDevice(int *scanAddress, int *scanBus)
{
    if (!scanAddress || !scanBus)
        return false;
    // Missing or non-numeric entries become 0, which counts as not named. Both outputs are written
    // even when the result is false.
    const IniStateFile::Values values = IniStateFile(UIConfig::lock_scan_info_file).read();
    bool ok = false;
    *scanBus = values.value(QStringLiteral("Bus_Number")).trimmed().toInt(&ok);
    if (!ok)
        *scanBus = 0;
    *scanAddress = values.value(QStringLiteral("Device_Address")).trimmed().toInt(&ok);
    if (!ok)
        *scanAddress = 0;
    return *scanAddress != 0 && *scanBus != 0;
}

bool UsbIO::getScanUsedUri(QString *scanUri)
{
    if (!scanUri)
        return false;
    FileLocker probe;
    // Getting the lock means that no scan is running, so whatever the file names is left over from
    // an earlier one.
    if (probe.tryLock(UIConfig::lock_scan_file) == 0) {
        probe.unlock();
        return false;
    }
    *scanUri = IniStateFile(UIConfig::lock_scan_info_file).value(deviceUriKey);
    return !scanUri->isEmpty();
}
