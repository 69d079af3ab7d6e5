/*
 * Moves the current printer to a new network address. A typed address passes checks in changeTo
 * that each end the attempt with 0, and only then reaches the device layer, which changes the
 * queue. The other path, fromService, puts questions through askService until one reports a
 * change, then has the printer list choose the printer again. Both take the queue name from the
 * shared printer list.
 */
#include "AddressRepair.h"

#include "PrinterAtAddress.h"
#include "PrinterList.h"
#include "SupportedModels.h"
#include "UIDeviceManager.h"
#include "ipc/Client.h"
#include "net/Ipv4Literal.h"
#include "net/Ping.h"

#include <QDebug>

namespace {

constexpr int serviceQuestions = 5;

} // namespace

AddressRepair::AddressRepair(UIDeviceManager *devices, PrinterList *printers, Service service)
    : m_devices(devices)
    , m_printers(printers)
    , m_service(std::move(service))
{ }

int AddressRepair::changeTo(const QString &typed)
{
    qDebug() << "changIpByPringterName ip: " << typed;
    if (!m_devices) {
        qDebug() << "[Worker][changIpByPrinterName] device_manager was nullpointer";
        return 0;
    }
    // Only an IPv4 literal goes on to ping and lpadmin, in its canonical form.
    const QString ip = canonicalIpv4(typed.trimmed());
    if (ip.isEmpty()) {
        qDebug() << "not an IPv4 address:" << typed;
        return 0;
    }
    if (!pingAnswers(ip)) {
        qDebug() << "ping_status ";
        return 0;
    }
    const QString name = m_printers->name();
    // One wrong digit must not send the queue's jobs to whatever answers
    // there: only the queue's own printer is taken.
    if (PrinterAtAddress::identify(name, ip) != PrinterAtAddress::Verdict::QueuePrinter) {
        qDebug() << "not the printer of" << name << "at" << ip;
        return 0;
    }
    const int index = m_printers->find(name);
    const QList<UIStruct_device> listed = m_printers->devices();
    // QList::value gives a default-constructed device for an index outside the list, so a name
    // that is not listed cannot read past its end.
    const QString model = serviceModelName(listed.value(index).model);
    qDebug() << "printerName : " << name;
    qDebug() << "modelName : " << model;
    qDebug() << "ip : " << ip;
    // The temporary byte arrays behind these pointers live until the whole expression ends, so
    // they stay valid for the call but not after it.
    const bool ok = m_devices->changIpByPrinterName(name.toUtf8().constData(),
                        ip.toLatin1().constData(), model.toUtf8().constData())
        != 0;
    if (ok)
        qDebug() << " current_device->url : " << listed.value(index).url;
    qDebug() << " changIpByPrinterName   flag: " << (ok ? "true" : "false");
    return ok ? 1 : 0;
}

bool AddressRepair::askService(const QString &name, int last)
{
    // Each question gets its own Client, destroyed on return.
    Client client(nullptr, m_service.server, m_service.connectMs, m_service.ioMs);
    return client.requestPrinterIp(name, last) != 0;
}

AddressRepair::ServiceRepair AddressRepair::fromService()
{
    // Starts as answered with result 0, which is also what a missing current printer returns.
    ServiceRepair repair { true, 0, {} };
    UIStruct_device current;
    if (!m_printers->current(&current)) {
        qDebug() << "[Worker][autoChangeIp] no current printer";
        return repair;
    }
    if (PrinterList::isUsbOrDnssd(current.url)) {
        repair.answered = false; // the service repairs network addresses only
        return repair;
    }
    const QString name = m_printers->name();
    for (int attempt = 0; attempt < serviceQuestions; ++attempt) {
        // Attempts 0 to 3 send 0 and attempt 4 sends 1, marking the final question.
        const int last = attempt == serviceQuestions - 1 ? 1 : 0;
        qDebug() << "i ： " << attempt;
        qDebug() << "lastFlag : " << last;
        repair.record.ischangeIPSuccess = askService(name, last);
        qDebug() << "ischangeIPSuccess ： " << (repair.record.ischangeIPSuccess ? "true" : "false");
        if (repair.record.ischangeIPSuccess) {
            // The result stays 0 when reselecting fails, although the record already says the
            // address changed.
            repair.result = m_printers->reselect(true) ? 1 : 0;
            break;
        }
    }
    return repair;
}
