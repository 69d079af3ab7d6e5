#include "SupportedModels.h"

#include <QDebug>
#include <QString>

namespace {

// The one supported model and its features: multi-function, duplex, Wi-Fi,
// network, security settings, dark theme.
const char supportedModel[] = "NORVEL Tessiro M3";
const int supportedFeatures = 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40;

} // namespace

int getModelSerial(const Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[getModelSerial] ps was nullpointer";
        return 0;
    }
    const QString model = QString::fromUtf8(printer->makeAndModel,
        static_cast<int>(qstrnlen(printer->makeAndModel, sizeof printer->makeAndModel)));
    if (model.startsWith(QLatin1String(supportedModel), Qt::CaseInsensitive))
        return supportedFeatures;
    return 0;
}

bool isDeviceSupported(const Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[isDeviceSupported] ps was nullpointer";
        return false;
    }
    const QByteArray uri(printer->deviceUri,
        static_cast<int>(qstrnlen(printer->deviceUri, sizeof printer->deviceUri)));
    // Printers reached over IPv6 link-local addresses are not shown.
    return getModelSerial(printer) != 0 && !uri.toLower().contains("://[fe80");
}
