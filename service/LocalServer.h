#pragma once

#include "AddressNotices.h"
#include "PrinterGroups.h"
#include "ipc/WaitingConnections.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class ServerThread;

// Answers the panel's address-repair question on the local socket
// "/tmp/qnzelserver": one IpInfo request naming a printer, one answer byte,
// 1 when a change of that printer's address has been noticed.
//
// Connections are accepted, bounded and timed by a ServerThread, as those of
// the request socket are; each arrives here, in the main thread, once its
// request is in. The address check may take tens of seconds of pings, SNMP
// and a LAN search, so it runs on a thread of its own; one check per printer
// at a time. A check is one user's (SO_PEERCRED, a person counted as the
// waiting places count them, UidShares): that user's clients that
// ask about the printer meanwhile get its answer; another user's wait for a
// check of their own, which follows, so the panel's question never shares a
// check that another user's last flag began. The news each check reads goes
// to every user asking (AddressNotices). At most maxAwaiting clients wait for
// answers at once, sharing those places fairly between the users who ask
// (WaitingConnections): one user's questions push out only that user's own,
// so the panel is answered whatever another user sends.
class LocalServer : public QObject
{
    Q_OBJECT

public:
    // The printers of the last refresh (which ones are network printers).
    using PrinterSource = std::function<QList<Printer_struct>()>;

    explicit LocalServer(PrinterSource printerSource, QObject *parent = nullptr,
        const QString &name = QString::fromLatin1(defaultName));
    // Stops accepting and waits for the checks under way.
    ~LocalServer() override;

    static const char *const defaultName;
    // How long a request split over several writes may take to arrive.
    static constexpr int requestWaitMs = 1000;
    static constexpr int maxAwaiting = 16;

    bool isListening() const;

public slots:
    // A connection whose request has arrived (or whose time is up).
    void client_connect(int fd);

private:
    // A user's question about a printer: the clients that ask it share one check.
    using Asker = std::pair<QString, uid_t>;
    // A user's check that waits for the check of the printer under way.
    struct Queued
    {
        uid_t user;
        bool last;
        QByteArray printerName;
    };
    struct Running
    {
        AddressNotices::Check check;
        std::thread thread;
    };

    void startCheck(const QByteArray &printerName, uid_t user, bool last);
    // Starts the next waiting user's check of `printer` that a client still waits for.
    void startQueued(const QString &printer);
    // Answers the clients of every check that has finished (main thread).
    Q_INVOKABLE void collectFinished();
    void await(const Asker &asker, int fd);
    bool isAwaited(const Asker &asker) const;
    // Sends the answer byte and closes the connection.
    static void answer(int fd, bool changed);

    PrinterSource printers;
    ServerThread *thread;
    // The check under way of each printer, joined when its answer is in.
    std::map<QString, Running> checks;
    // Per printer, the users whose checks wait for it, in the order they asked.
    std::map<QString, std::deque<Queued>> queued;
    AddressNotices notices;
    // Printer and result of each finished check not yet answered.
    std::mutex finishedMutex;
    std::vector<std::pair<QString, int>> finished;
    // The clients waiting for a check, and the question each asked.
    WaitingConnections awaiting { maxAwaiting };
    std::map<int, Asker> askerOf;
};
