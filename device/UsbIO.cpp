/*
 * Points the USB transport at a device by storing its URI, without contacting the device.
 */
#include "UsbIO.h"

#include <QDebug>

int UsbIO::resolve(const char *newUri)
{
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
