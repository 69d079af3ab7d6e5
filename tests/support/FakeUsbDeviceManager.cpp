/*
 * Sets up one UsbIO on the fake bus, under rules where no queue is ever busy, and resolves it to
 * the requested printer each time it is lent.
 */
#include "support/FakeUsbDeviceManager.h"

#include "support/FakeUsbLibrary.h"

namespace {

bool noQueuePrinting(const char *)
{
    return false;
}

} // namespace

UsbIO::Arbitration FakeUsbDeviceManager::arbitration(int lockWaitMs)
{
    UsbIO::Arbitration rules;
    rules.lockWaitMs = lockWaitMs;
    rules.queueBusy = noQueuePrinting;
    return rules;
}

FakeUsbDeviceManager::FakeUsbDeviceManager(FakeUsbLibrary &bus, int lockWaitMs)
    : usb(bus, arbitration(lockWaitMs))
{ }

DeviceIO *FakeUsbDeviceManager::getDevice(Printer_struct *printer)
{
    usb.resolve(printer);
    return &usb;
}
