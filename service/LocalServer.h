#pragma once

#include "PrinterGroups.h"

#include <QHash>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QLocalSocket;

// Answers the panel's address-repair question on the local socket
// "/tmp/qnzelserver": one IpInfo request naming a printer, one answer byte,
// 1 when a change of that printer's address has been noticed.
//
// Lives in the main thread with the request socket. The address check may
// take tens of seconds of pings, SNMP and a LAN search, so it runs on a
// thread of its own; one check per printer at a time, and the clients that
// ask about a printer under check get that check's answer.
class LocalServer : public QObject
{
    Q_OBJECT

public:
    // The printers of the last refresh (which ones are network printers).
    using PrinterSource = std::function<QList<Printer_struct>()>;

    explicit LocalServer(PrinterSource printerSource, QObject *parent = nullptr,
        const QString &name = QString::fromLatin1(defaultName));
    // Waits for the checks under way.
    ~LocalServer() override;

    static const char *const defaultName;
    // How long a request split over several writes may take to arrive.
    static constexpr int requestWaitMs = 1000;

    bool isListening() const { return server.isListening(); }

public slots:
    void serverNewConnectionHandler();
    void receive();

private:
    void serve(QLocalSocket *socket);
    // Answers the clients of every check that has finished (main thread).
    Q_INVOKABLE void collectFinished();
    static void answer(QLocalSocket *socket, bool changed);

    PrinterSource printers;
    QLocalServer server;
    // The thread of each check under way, joined when its answer is in.
    std::map<QString, std::thread> checks;
    // Printer and result of each finished check not yet answered.
    std::mutex finishedMutex;
    std::vector<std::pair<QString, int>> finished;
    // The clients waiting for the check of each printer under way.
    QHash<QString, QList<QPointer<QLocalSocket>>> waiting;
};
