/*
 * Picks a USB or network transport by the printer's device URI. getDevice lends one of two
 * long-lived transports and points it at the printer, so the next call for the same kind redirects
 * the one lent before. The status check works on a transport of its own and writes its findings
 * into the printer record.
 */
#include "DeviceManager.h"

#include "FieldText.h"
#include "net/NetIO.h"
#include "usb/UsbIO.h"

#include <QDebug>

#include <cstring>

DeviceManager::DeviceManager() : usb(new UsbIO), net(new NetIO) { }

DeviceManager::~DeviceManager()
{
    delete usb;
    delete net;
}

DeviceIO *DeviceManager::getDevice(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[DeviceManager][getDevice] printer was nullpointer";
        return nullptr;
    }
    // The cast gives both branches a common type; UsbIO and NetIO pointers do not convert to each
    // other.
    current = getUriKind(printer->deviceUri) == DeviceKindUsb ? static_cast<DeviceIO *>(usb) : net;
    uri = fieldText(printer->deviceUri, sizeof printer->deviceUri);
    // A bad URI shows at the caller's next open.
    current->resolve(printer);
    return current;
}

DeviceIO *DeviceManager::new_device(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[DeviceManager][new_device] printer was nullpointer";
        return nullptr;
    }
    if (getUriKind(printer->deviceUri) == DeviceKindUsb)
        return new UsbIO;
    return new NetIO;
}

int DeviceManager::get_device_connect_status(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[DeviceManager][get_device_connect_status] printer was nullpointer";
        return -1;
    }
    // A private transport keeps this check from redirecting one that a manager has lent out.
    DeviceIO *device = new_device(printer);
    if (!device) {
        qDebug() << "[DeviceManager][get_device_connect_status] device was nullpointer";
        return -1;
    }
    device->resolve(printer);
    printer->isConnected = device->isConnected(printer);
    const char *address = device->getDeviceAddress(printer);
    if (address) {
        strncpy(printer->connectTo, address, sizeof printer->connectTo - 1);
        printer->connectTo[sizeof printer->connectTo - 1] = '\0';
    }
    delete device;
    return 0;
}
