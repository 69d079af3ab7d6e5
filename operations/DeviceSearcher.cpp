/*
 * Turns enumerated printers into device records for the panel. searchPrinters packs the caller's
 * callback and user data into a handler, and callback_getPrinters unpacks it for each printer,
 * dropping those that do not qualify. Skipped and reported printers alike return 1.
 */
#include "DeviceSearcher.h"

#include "FieldText.h"
#include "SupportedModels.h"
#include "cups/CupsPrinters.h"

#include <QDebug>

#include <cstring>

int callback_getPrinters(void *handler, Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[callback_getPrinters] Printer_struct was nullpointer";
        return 1;
    }
    // An IPv6 link-local address names no printer the panel can reach.
    if (strstr(printer->deviceUri, "://[fe80"))
        return 1;
    // The bits describe what the model supports; zero drops the printer before a record is built.
    const int bits = getModelSerial(printer);
    if (bits == 0)
        return 1;
    auto *search = static_cast<SearchHandler *>(handler);
    if (!search) {
        qDebug() << "[callback_getPrinters] uipara was nullpointer";
        return 1;
    }
    UIStruct_device device;
    device.online = false;
    device.is_default = printer->isDefault;
    device.name = fieldText(printer->name, sizeof printer->name);
    device.url = fieldText(printer->deviceUri, sizeof printer->deviceUri);
    device.model = fieldText(printer->makeAndModel, sizeof printer->makeAndModel);
    device.mfp = bits & ModelMultiFunction;
    device.support_duplex = bits & ModelDuplex;
    device.support_wifi = bits & ModelWifi;
    device.support_net = bits & ModelNetwork;
    device.support_safe = bits & ModelSecurity;
    device.is_dark = bits & ModelDarkTheme;
    // The device is a local, so the receiver must copy what it wants to keep.
    if (search->callback)
        search->callback(&device, search->userData);
    return 1;
}

int DeviceSearcher::searchPrinters(AddDeviceCallback callback, void *userData)
{
    m_printers.clear();
    // Lives on this stack frame, so the pointer is good only until searchPrinters returns.
    SearchHandler handler { userData, callback };
    enumAllPrinters(callback_getPrinters, &handler);
    return 0;
}

int DeviceSearcher::copyList(QList<UIStruct_device> &list)
{
    // Skips the assignment when both lists already share the same data.
    if (!list.isSharedWith(m_printers))
        list = m_printers;
    return 0;
}
