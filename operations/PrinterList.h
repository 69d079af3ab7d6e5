#pragma once

#include "DeviceSearcher.h"
#include "UIStruct.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class UIDeviceManager;

// The printers of the last search and the current one among them: the
// search that fills the list, the probe that marks which printers answer,
// and the re-selection of the current printer after its queue changed.
//
// Threads: the command thread searches, probes and selects; the GUI thread
// reads the list and the name during an address change. m_mutex guards the
// list, the current index and the name, and is never held while CUPS or a
// printer is being talked to.
class PrinterList
{
public:
    // Selections and probes go through `devices` (borrowed). Each printer
    // the search finds goes to `found` with `userData`, at once: the
    // dispatcher appends it (append) and announces it to the screens.
    PrinterList(UIDeviceManager *devices, AddDeviceCallback found, void *userData);
    ~PrinterList();
    PrinterList(const PrinterList &) = delete;
    PrinterList &operator=(const PrinterList &) = delete;

    // A printer whose URI names no address to ping or to repair.
    static bool isUsbOrDnssd(const QString &url);

    // Empties the list (and with it the current printer), then fills it
    // from CUPS.
    void search();
    void append(const UIStruct_device &device);
    // Probes the printers in list order and marks those that answer as
    // online; stops after the first default printer that answers.
    void probe();
    // Makes the first printer of that name current; its index, or -1 and
    // no current printer.
    int find(const QString &name);
    // Searches again and makes the printer of the current name current in
    // the device layer; false when it is gone.
    bool reselect(bool logName);

    QList<UIStruct_device> devices() const;
    // The current printer's entry; false when there is none.
    bool current(UIStruct_device *out) const;
    // The queue name the screens chose last.
    QString name() const;
    void setName(const QString &queue);

private:
    UIDeviceManager *m_devices;
    AddDeviceCallback m_found;
    void *m_userData;
    std::unique_ptr<DeviceSearcher> m_searcher;

    mutable std::mutex m_mutex;
    QString m_name;
    int m_currentIndex = -1;
    QList<UIStruct_device> m_list;
};
