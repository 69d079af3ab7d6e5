#pragma once

#include "PrinterRecords.h"

// The feature bits of a supported model (0 for any other model).
int getModelSerial(const Printer_struct *printer);
// A supported model that is not reached over an IPv6 link-local address.
bool isDeviceSupported(const Printer_struct *printer);
