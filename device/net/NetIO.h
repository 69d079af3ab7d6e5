#pragma once

#include "DeviceIO.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QString>

class QTcpSocket;

// The transport to a printer on the LAN: TCP to a port the caller chooses
// (9100 for vendor commands, 53010 for the scanner) and SNMP for the device id.
class NetIO : public DeviceIO
{
public:
    // How long each blocking step may wait. Tests shorten them.
    struct Timeouts {
        int connectMs = 5000;
        int writeMs = 15000;
        int readMs = 30000;
        int pingMs = 30000;
    };

    NetIO();
    explicit NetIO(const Timeouts &waits);
    ~NetIO() override;

    using DeviceIO::getDeviceAddress;
    using DeviceIO::getDeviceId;
    using DeviceIO::isConnected;
    using DeviceIO::open;
    using DeviceIO::resolve;

    int getDeviceType() override { return DeviceKindNetwork; }
    int close() override;
    int write(const char *buf, int len) override;
    int read(char *buf, int len) override;
    int getDeviceId_without_open(char *buf, int len) override;
    int write_bulk(const char *buf, int len) override { return write(buf, len); }
    int read_bulk(char *buf, int len) override { return read(buf, len); }
    int read_bulk_some(char *buf, int len, int waitMs) override;
    int open(int port) override;
    int resolve(const char *uri) override;
    bool isConnected() override;
    int getDeviceId(char *buf, int len) override;
    const char *getDeviceAddress() override;
    int getDeviceLinkStatus() override { return lastError; }
    void beginExchange() override;
    void endExchange() override;

private:
    bool isLinkLocal() const;

    QTcpSocket *socket = nullptr;
    QHostAddress address;
    QString socketUri;
    int lastError = LinkOk; // a DeviceLinkStatus
    Timeouts timeouts;
    QByteArray addressText; // what getDeviceAddress hands out
    bool inExchange = false;
    QDeadlineTimer replyDeadline; // of the exchange's reply; forever until its first read
};

// One address for a host text: a literal as it is, otherwise the first IPv4
// result of a lookup, else the first IPv6 one; the null address when none.
QHostAddress resolveHostAddress(const QString &host);

// The address text that NetIO::resolve would find for a device URI.
QString getDeviceUriAddress(const char *uri);

// Turns a "dnssd://" URI into the URI of the service it names, as CUPS's
// resolver (resolveDnssdUri) does by default. setDnssdResolver puts another
// in place (tests, which have no mDNS) and returns the one it replaces.
using DnssdResolver = int (*)(const char *uri, char *resolved, int size);
DnssdResolver setDnssdResolver(DnssdResolver resolver);
