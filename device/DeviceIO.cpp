/*
 * Supplies the parts of a transport that do not depend on the connection. The printer-taking forms
 * resolve the record's device URI first and then hand over to the transport's own operation, so
 * they leave the object pointed at that printer. The URI last stored by setUri is what
 * is_the_same_device compares with. A null printer is logged and gets the call's failure value.
 */
#include "DeviceIO.h"

#include <QDebug>

#include <cstring>

DeviceIO::~DeviceIO() = default;

int DeviceIO::read_bulk_some(char *buf, int len, int /*waitMs*/)
{
    return read_bulk(buf, len);
}

int DeviceIO::setUri(const char *newUri)
{
    if (!newUri)
        return -1;
    strncpy(uri, newUri, sizeof uri - 1);
    // strncpy adds no zero byte when the text fills the count: a 300-character URI is kept as its
    // first 255 characters.
    uri[sizeof uri - 1] = '\0';
    return 0;
}

int DeviceIO::open(Printer_struct *printer, int mode)
{
    if (!printer) {
        qDebug() << "[DeviceIO][open] printer was nullpointer";
        return -1;
    }
    const int rc = resolve(printer);
    return rc != 0 ? rc : open(mode);
}

int DeviceIO::resolve(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[DeviceIO][resolve] printer was nullpointer";
        return -1;
    }
    return resolve(printer->deviceUri);
}

bool DeviceIO::isConnected(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[DeviceIO][isConnected] printer was nullpointer";
        return false;
    }
    return resolve(printer) == 0 && isConnected();
}

const char *DeviceIO::getDeviceAddress(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[DeviceIO][getDeviceAddress] printer was nullpointer";
        return "";
    }
    if (resolve(printer) != 0)
        return "";
    const char *address = getDeviceAddress();
    return address ? address : "";
}

int DeviceIO::getDeviceId(Printer_struct *printer, char *buf, int len)
{
    if (!printer) {
        qDebug() << "[DeviceIO][getDeviceId] printer was nullpointer";
        return -1;
    }
    if (resolve(printer) != 0)
        return -1;
    return getDeviceId(buf, len);
}

bool DeviceIO::is_the_same_device(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[DeviceIO][is_the_same_device] printer was nullpointer";
        return false;
    }
    // Compares without resolving, so the transport keeps its current target.
    return strncmp(printer->deviceUri, uri, sizeof uri) == 0;
}

int getUriKind(const char *uri)
{
    if (uri && strncmp(uri, "usb://", 6) == 0)
        return DeviceKindUsb;
    return DeviceKindNetwork;
}
