#include "AddressCheckThread.h"

#include "store/StatusManager.h"

AddressCheckThread::AddressCheckThread(QObject *parent)
    : QThread(parent)
{ }

AddressCheckThread::~AddressCheckThread()
{
    {
        QMutexLocker guard(&mutex);
        requestInterruption();
        posted.wakeAll();
    }
    wait();
}

void AddressCheckThread::post(const QList<Printer_struct> &printers)
{
    QMutexLocker guard(&mutex);
    waiting = printers;
    posted.wakeAll();
}

void AddressCheckThread::run()
{
    StatusManager store;
    while (true) {
        QList<Printer_struct> printers;
        {
            QMutexLocker guard(&mutex);
            while (!waiting && !isInterruptionRequested())
                posted.wait(&mutex);
            if (isInterruptionRequested())
                return;
            printers = *waiting;
            waiting.reset();
        }
        for (Printer_struct printer : printers) {
            if (isInterruptionRequested())
                return;
            store.checkPrinterIp(&printer, false, false);
        }
    }
}
