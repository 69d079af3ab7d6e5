/*
 * Keeps the printers of one CUPS search, the index of the current one and the queue name the
 * screens chose. A search empties the list and hands each hit to the callback, which brings it
 * back through append. The name outlives a search while the index does not, so reselect can find
 * the same queue again in the new list.
 */
#include "PrinterList.h"

#include "UIDeviceManager.h"
#include "net/NetIO.h"
#include "net/Ping.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QUrl>

PrinterList::PrinterList(UIDeviceManager *devices, AddDeviceCallback found, void *userData)
    : m_devices(devices)
    , m_found(found)
    , m_userData(userData)
    , m_searcher(std::make_unique<DeviceSearcher>())
{ }

PrinterList::~PrinterList() = default;

bool PrinterList::isUsbOrDnssd(const QString &url)
{
    return url.startsWith(QLatin1String("usb://")) || url.startsWith(QLatin1String("dnssd://"));
}

void PrinterList::search()
{
    {
        // The inner block ends the lock before the search starts: the callback leads to append on
        // this same thread, and locking a std::mutex twice there would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_list.clear();
        m_currentIndex = -1;
    }
    m_searcher->searchPrinters(m_found, m_userData);
}

void PrinterList::append(const UIStruct_device &device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_list.append(device);
}

void PrinterList::probe()
{
    QElapsedTimer clock;
    clock.start();
    // A copy, so the lock is free during pings and status reads that can take seconds.
    const QList<UIStruct_device> listed = devices();
    for (int i = 0; i < listed.size(); ++i) {
        const UIStruct_device &device = listed.at(i);
        qDebug() << "===========================device.url :" << device.url;
        bool online = false;
        if (isUsbOrDnssd(device.url)) {
            // No address to ping: the status read through the printer's own
            // transport says whether it answers.
            m_devices->setDevice(&device);
            UIStruct_status read;
            m_devices->getStatus(&read);
            online = read.status != UIStruct::Offline;
        } else {
            const QString host = QUrl(device.url).host(QUrl::FullyDecoded);
            const QHostAddress address = resolveHostAddress(host);
            online = !address.isNull() && pingAnswers(address.toString());
        }
        qDebug() << "===========================timedebug :" << clock.elapsed() / 1000.0;
        if (online) {
            // The list may have been emptied or refilled since the copy was taken, so the index is
            // checked again under the lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (i < m_list.size())
                m_list[i].online = true;
        }
        if (online && device.is_default)
            break;
    }
}

int PrinterList::find(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared first, so an unknown name leaves no current printer instead of the previous one.
    m_currentIndex = -1;
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).name == name) {
            m_currentIndex = i;
            break;
        }
    }
    return m_currentIndex;
}

bool PrinterList::reselect(bool logName)
{
    search();
    const QString wanted = name();
    const int index = find(wanted);
    if (index < 0)
        return false;
    if (logName)
        qDebug() << "current_printer : " << wanted;
    // The lock was released after find, so the list can have shrunk; value() then yields a default
    // entry where at() would be out of range.
    const UIStruct_device device = devices().value(index);
    m_devices->setDevice(&device);
    qDebug() << "current_device url" << device.url;
    return true;
}

QList<UIStruct_device> PrinterList::devices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_list;
}

bool PrinterList::current(UIStruct_device *out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_currentIndex < 0 || m_currentIndex >= m_list.size())
        return false;
    *out = m_list.at(m_currentIndex);
    return true;
}

QString PrinterList::name() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

void PrinterList::setName(const QString &queue)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_name = queue;
}
