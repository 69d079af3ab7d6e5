/*
 * Answers address checks from a scripted table: a test places devices and printing queues, hands
 * the object to the code it checks, and afterwards takes the recorded calls and searches. Each
 * overridden query first goes through note, which runs the onCall hook and logs a line, and then
 * locks the mutex to answer from the scripted state. An address where nothing was placed answers
 * no ping and gives an empty MAC address and serial number.
 */
#pragma once

// The address watch's view of the network and CUPS, scripted: which
// addresses answer a ping, with which MAC address and serial number, whether
// queues print, and every LAN search asked for. Thread-safe.

#include "store/AddressProbe.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <mutex>
#include <utility>

class FakeAddressProbe : public AddressProbe
{
public:
    struct Device
    {
        QString mac;
        QString serial;
        bool answersPing = true;
    };
    struct Search
    {
        QString queue, snHash, macHash, model, currentAddress;
    };

    void place(const QString &address, const Device &device)
    {
        std::lock_guard<std::mutex> lock(mutex);
        devices[address] = device;
    }
    void remove(const QString &address)
    {
        std::lock_guard<std::mutex> lock(mutex);
        devices.remove(address);
    }
    void setPrinting(const QString &queue, bool printing)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (printing)
            printingQueues.insert(queue);
        else
            printingQueues.remove(queue);
    }
    QList<Search> takeSearches()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The exchange hands over the gathered list and leaves an empty one, so a second take
        // returns only searches asked for since the first.
        return std::exchange(searches, {});
    }
    QStringList takeCalls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(calls, {});
    }
    // Run at every call (for example to see whether a lock is free).
    std::function<void()> onCall;

    bool answersPing(const QString &address) override
    {
        note(QStringLiteral("ping ") + address);
        std::lock_guard<std::mutex> lock(mutex);
        // The contains test must come first: operator[] on a non-const QMap inserts a default
        // Device for a missing key, and a default Device answers pings.
        return devices.contains(address) && devices[address].answersPing;
    }
    QString macAddress(const QString &address) override
    {
        note(QStringLiteral("mac ") + address);
        std::lock_guard<std::mutex> lock(mutex);
        return devices.value(address).mac;
    }
    QString serialNumber(const QString &address) override
    {
        note(QStringLiteral("serial ") + address);
        std::lock_guard<std::mutex> lock(mutex);
        return devices.value(address).serial;
    }
    bool isPrinting(const QString &queue) override
    {
        note(QStringLiteral("printing ") + queue);
        std::lock_guard<std::mutex> lock(mutex);
        return printingQueues.contains(queue);
    }
    bool changeAddress(const QString &queue, const QString &snHash, const QString &macHash,
        const QString &model, const QString &currentAddress) override
    {
        note(QStringLiteral("search ") + queue);
        std::lock_guard<std::mutex> lock(mutex);
        searches.append({ queue, snHash, macHash, model, currentAddress });
        // Succeeds whatever was scripted; the search is only recorded and moves no device.
        return true;
    }

private:
    // The hook runs before the mutex is taken, so it may itself call place or takeCalls;
    // std::mutex is not recursive, and callers must not hold it here either.
    void note(const QString &call)
    {
        if (onCall)
            onCall();
        std::lock_guard<std::mutex> lock(mutex);
        calls.append(call);
    }

    std::mutex mutex;
    QMap<QString, Device> devices;
    QSet<QString> printingQueues;
    QList<Search> searches;
    QStringList calls;
};
