#pragma once

#include "PrinterRecords.h"

#include <QString>

// Feature bits of a supported model.
enum ModelFeature {
    ModelMultiFunction = 0x02,
    ModelDuplex = 0x04,
    ModelWifi = 0x08,
    ModelNetwork = 0x10,
    ModelSecurity = 0x20,
    ModelDarkTheme = 0x40,
};

// The feature bits of the queue's model, 0 for a model the system does not serve.
int getModelSerial(const Printer_struct *printer);
// A supported model that is not an IPv6 link-local network printer.
bool isDeviceSupported(const Printer_struct *printer);
// USB ids for the "make/model" part of a usb:// URI; 0 when the model is known.
int getUsbIdsForModel(const QString &makeModel, int *productId, int *vendorId, int *idsKnown);
