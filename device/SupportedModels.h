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
// The name the status service knows the printer's model by: the family
// model ("NORVEL Tessiro M3", "NORVEL RK40A-GXR", "NORVEL Tessiro M7",
// "NORVEL RK40A-GVT") that the make and model begins with (case matters),
// else the make and model unchanged.
QString serviceModelName(const QString &makeAndModel);
