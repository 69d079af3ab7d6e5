#include "SupportedModels.h"

#include "FieldText.h"

#include <QDebug>

#include <cstring>

namespace {

// USB ids of the brand's devices. Matching itself is by string descriptors;
// the ids are only recorded, so they are configuration rather than logic.
constexpr int brandVendorId = 0xF1A7;
constexpr int fallbackVendorId = 0xF1A8;
constexpr int brandProductIds[] = { 0x0101, 0x0102, 0x0103, 0x0104 };

constexpr char maker[] = "NORVEL";

struct FamilyModel
{
    const char *model;
    int usbProductIndex; // into brandProductIds
    bool knownToService; // the status service knows it by its plain name
};

// Every model of the family the panel names. A usb:// URI's "make/model"
// is searched for "NORVEL/<model>" in this order, the first one contained
// wins; the service's names are "NORVEL <model>".
constexpr FamilyModel familyModels[] = {
    { "RK40-HXR", 0, false },
    { "Tessiro M7", 0, true },
    { "Tessiro M3", 1, true },
    { "RK40A-HXR", 1, false },
    { "RK40A-GXR", 2, true },
    { "RK40A-GVT", 3, true },
};

QString familyName(const FamilyModel &model, char separator)
{
    return QLatin1String(maker) + QLatin1Char(separator) + QLatin1String(model.model);
}

constexpr int allFeatures
    = ModelMultiFunction | ModelDuplex | ModelWifi | ModelNetwork | ModelSecurity | ModelDarkTheme;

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
    for (const FamilyModel &model : familyModels) {
        if (makeModel.contains(familyName(model, '/'), Qt::CaseInsensitive)) {
            *vendorId = brandVendorId;
            *productId = brandProductIds[model.usbProductIndex];
            *idsKnown = 1;
            return 0;
        }
    }
    return -1;
}

QString serviceModelName(const QString &makeAndModel)
{
    for (const FamilyModel &model : familyModels) {
        QString name = familyName(model, ' ');
        if (model.knownToService && makeAndModel.startsWith(name))
            return name;
    }
    return makeAndModel;
}
