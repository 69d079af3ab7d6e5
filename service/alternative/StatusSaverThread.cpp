/*
 * Polls the printers that the parent StatusSaver last published, through a transport made and
 * deleted for each read, and writes the results to the status file. Without a StatusSaver as
 * parent the loop does not start.
 */
#include "alternative/StatusSaverThread.h"

#include "DeviceIO.h"
#include "DeviceManager.h"
#include "DeviceStatus.h"
#include "StatusSaver.h"
#include "files/UIConfig.h"
#include "store/StatusManager.h"

namespace {

constexpr int kPeriodMs = 6000;

} // namespace

StatusSaverThread::StatusSaverThread(StatusSaver *parent)
    : QThread(parent)
{ }

StatusSaverThread::~StatusSaverThread()
{
    requestInterruption();
    sleeper.wake();
    wait();
}

void StatusSaverThread::run()
{
    auto *saver = qobject_cast<StatusSaver *>(parent());
    if (!saver)
        return;
    if (startDelay)
        sleeper.sleep(kPeriodMs);
    while (!isInterruptionRequested()) {
        for (const Printer_struct &printer : saver->currentPrinters()) {
            if (isInterruptionRequested())
                break;
            PrinterInfo_struct info {};
            info.printer = printer;
            DeviceIO *transport = DeviceManager::new_device(&info.printer);
            const int result = getPrinterInfoFromDevice(transport, &info);
            // Asked before the delete: the kind of transport decides below whether the result is
            // stored.
            const bool usb = transport && transport->getDeviceType() == 1;
            delete transport;
            // A USB printer with this result keeps its stored record; over the network the same
            // result is stored as not connected.
            if (result == UIConfig::usb_error_printing && usb)
                continue;
            info.printer.status = result;
            info.printer.isConnected = result == 0;
            StatusManager().savePrinterInfoToFile(printer.name, &info);
        }
        sleeper.sleep(kPeriodMs);
    }
    StatusManager().clearStatusFile();
}
