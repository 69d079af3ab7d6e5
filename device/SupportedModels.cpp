#include "SupportedModels.h"

#include <QDebug>

#include <cstring>

namespace {

// USB ids of the brand's devices. Matching itself is by string descriptors;
// the ids are only recorded, so they are configuration rather than logic.
constexpr int brandVendorId = 0xF1A7;
constexpr int fallbackVendorId = 0xF1A8;
constexpr int brandProductIds[] = { 0x0101, 0x0102, 0x0103, 0x0104 };

struct UsbModel {
    const char *text;
    int productIndex;
};

// Searched in this order; the first text the make/model contains wins.
constexpr UsbModel usbModels[] = {
    { "NORVEL/RK40-HXR", 0 },   { "NORVEL/Tessiro M7", 0 }, { "NORVEL/Tessiro M3", 1 },
    { "NORVEL/RK40A-HXR", 1 },  { "NORVEL/RK40A-GXR", 2 },  { "NORVEL/RK40A-GVT", 3 },
};

constexpr int allFeatures = ModelMultiFunction | ModelDuplex | ModelWifi | ModelNetwork
        | ModelSecurity | ModelDarkTheme;

QString fieldText(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

} // namespace

int getModelSerial(const Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[getModelSerial] ps was nullpointer";
        return 0;
    }
    const QString model = fieldText(printer->makeAndModel, sizeof printer->makeAndModel);
    return model.startsWith(QLatin1String("NORVEL Tessiro M3"), Qt::CaseInsensitive) ? allFeatures : 0;
}

bool isDeviceSupported(const Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[isDeviceSupported] ps was nullpointer";
        return false;
    }
    if (getModelSerial(printer) == 0)
        return false;
    const QString uri = fieldText(printer->deviceUri, sizeof printer->deviceUri).toLower();
    return !uri.contains(QLatin1String("://[fe80"));
}

int getUsbIdsForModel(const QString &makeModel, int *productId, int *vendorId, int *idsKnown)
{
    if (!productId || !vendorId || !idsKnown)
        return -1;
    *vendorId = fallbackVendorId;
    *productId = -1;
    for (const UsbModel &model : usbModels) {
        if (makeModel.contains(QLatin1String(model.text), Qt::CaseInsensitive)) {
            *vendorId = brandVendorId;
            *productId = brandProductIds[model.productIndex];
            *idsKnown = 1;
            return 0;
        }
    }
    return -1;
}
